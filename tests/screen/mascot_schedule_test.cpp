// The mascot's holds, idle chain, wake-up, reactions and taps on virtual time.
#include "screen_fixture.h"

#include "screens/main/main_screen_tables.h"

namespace {
// The requested length is what the caller passes; the other is how long the state is expected to
// stay on virtual time.
struct HoldCase {
  const char* name;
  qint64 requestedMs;
  qint64 lastsMs;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

// ScreenTest is a fixture of its own, so the parameter comes in through WithParamInterface rather
// than TestWithParam, which would bring a second Test base.
class HoldTest : public ScreenTest, public ::testing::WithParamInterface<HoldCase> {};
}  // namespace

// Checks both sides of the end: the state still stands one millisecond before it and is idle on
// the exact millisecond. A hold that ended early or late by 1 ms would fail one of the two.
TEST_P(HoldTest, HoldShorterThan8_5sLasts9s) {
  startScreen();
  // Lets the welcome hold run out first, so that the only hold measured is the one set next.
  timers->advance(9500);
  state->_setTemporaryMascotState(MascotState::downloading, GetParam().requestedMs);
  timers->advance(GetParam().lastsMs - 1);
  EXPECT_EQ(state->mascotState(), MascotState::downloading);
  timers->advance(1);
  EXPECT_EQ(state->mascotState(), MascotState::idle);
}

// The pair 8499 and 8500 pins the threshold. Below it the hold becomes 9000, from it on the
// request stands, so asking for 8499 lasts longer than asking for 8500.
INSTANTIATE_TEST_SUITE_P(Durations, HoldTest,
                         ::testing::Values(HoldCase{"requested2800", 2800, 9000}, HoldCase{"requested8499", 8499, 9000},
                                           HoldCase{"requested8500", 8500, 8500}, HoldCase{"requested9800", 9800, 9800}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clock stands at 164 s for the first check, one second short of 165 s, then at 177 s, then at
// 222 s, which is 12 s past 210 s. The slack leaves room for a running step to end, so the test
// fixes no exact moment for either change.
TEST_F(ScreenTest, IdleUserMakesTheMascotHideThenSleepAndAPressWakesIt) {
  startScreen();
  timers->advance(165000 - 1000);
  EXPECT_NE(state->mascotState(), MascotState::hiding);
  timers->advance(13000);
  EXPECT_EQ(state->mascotState(), MascotState::hiding);
  timers->advance(210000 - 177000 + 12000);
  EXPECT_EQ(state->mascotState(), MascotState::sleeping);

  // Emptied so that the list compared below holds just what the wake-up itself plays.
  services->calls.clear();
  state->_registerUserActivity();
  EXPECT_EQ(services->calls, QStringList{"pop"});
  EXPECT_EQ(state->mascotState(), MascotState::idea);
  // With the single millisecond after it this makes 8500, the shortest request that is not
  // lengthened.
  timers->advance(8499);
  EXPECT_EQ(state->mascotState(), MascotState::idea);
  timers->advance(1);
  EXPECT_EQ(state->mascotState(), MascotState::idle);
  // Activity while awake wakes nothing and plays nothing.
  services->calls.clear();
  state->_registerUserActivity();
  EXPECT_TRUE(services->calls.isEmpty());
}

TEST_F(ScreenTest, WakeUpWhileGoingToListenShowsListening) {
  startScreen();
  timers->advance(225000);
  ASSERT_EQ(state->mascotState(), MascotState::sleeping);
  // The flag says the user is about to speak; when the wake-up's 8500 ms end, the mascot listens
  // instead of going idle.
  state->_registerUserActivity(true);
  timers->advance(8500);
  EXPECT_EQ(state->mascotState(), MascotState::listening);
}

TEST_F(ScreenTest, IdleReactionsAlternateWithRestAndDoNotRepeatWithinSix) {
  startScreen();
  timers->advance(9500);  // the welcome hold ends; the next step comes 9.5 s later
  QList<MascotState> reactions;
  // Samples the state every 500 ms and counts a change to anything but idle as a reaction. This
  // sees each reaction once because a rest in idle lies between two of them; a state shown twice
  // in a row without a rest would be missed.
  while (reactions.size() < 7) {
    const MascotState before = state->mascotState();
    timers->advance(500);
    if (state->mascotState() != before && state->mascotState() != MascotState::idle) {
      reactions.append(state->mascotState());
      // The status line is one of the row's two texts.
      const auto& table = MainScreenTables::autonomousReactions();
      // Finds the table row of the reaction just seen; the assertion on it must come before the
      // row is read, since a state outside the table gives the end iterator.
      const auto row = std::find_if(table.begin(), table.end(), [&](const auto& r) { return r.state == reactions.last(); });
      ASSERT_NE(row, table.end());
      EXPECT_TRUE(state->statusText() == row->texts[0] || state->statusText() == row->texts[1]);
      EXPECT_FALSE(MainScreenTables::isSeasonal(row->state));
    }
  }
  // The first six of the seven must all differ, while the seventh may repeat the first. The
  // history then holds the latest six, so the oldest reaction has dropped out of it.
  EXPECT_EQ(QSet<MascotState>(reactions.begin(), reactions.begin() + 6).size(), 6);
  EXPECT_EQ(state->reactionHistory(), reactions.mid(1));
}

TEST_F(ScreenTest, TapWhileProcessingOnlyRegistersActivity) {
  startScreen();
  answerChat(QStringLiteral("ok"), 200);
  state->_sendMessage(QStringLiteral("¿Cuánto vendí hoy?"));
  ASSERT_TRUE(state->isProcessing());
  services->calls.clear();
  const MascotState before = state->mascotState();
  state->_onMascotTap();
  EXPECT_TRUE(services->calls.isEmpty());
  EXPECT_EQ(state->mascotState(), before);
  // Lets the pending turn finish before the test ends.
  ASSERT_TRUE(waitIdleTurn());
}

// A tap must move to a state other than the current one, which ten taps in a row check from ten
// starting points. Choosing an action by hand also speaks: the status line and the spoken sentence
// differ, and both carry the company's name.
TEST_F(ScreenTest, TapPicksAnotherTapStateAndPickedActionSpeaksItsReaction) {
  startScreen();
  for (int i = 0; i < 10; ++i) {
    const MascotState before = state->mascotState();
    state->_onMascotTap();
    EXPECT_NE(state->mascotState(), before);
    EXPECT_TRUE(MainScreenTables::tapStates().contains(state->mascotState()));
    EXPECT_TRUE(state->suppressCardPopup());
  }
  services->calls.clear();
  state->_onSelectMascotState(MascotState::writing);
  EXPECT_EQ(state->statusText(), "✍️ ¡Tomando apuntes ejecutivos de Bodega Sol!");
  EXPECT_EQ(services->spoken(), QStringList{"Aquí estoy tomando apuntes ejecutivos de las operaciones de Bodega Sol."});
  services->finishSpeech();
  // Speech is finished first, then 11499 + 1 ms bring the hold to its end at 11500.
  timers->advance(11499);
  EXPECT_EQ(state->mascotState(), MascotState::writing);
  timers->advance(1);
  EXPECT_EQ(state->mascotState(), MascotState::idle);
}

namespace {
struct SequenceCase {
  const char* name;
  const char* text;
  const char* situation;
  MascotState first;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }
class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};
}  // namespace

// The matched row decides the first state alone; the other three are fixed. A state may thus come
// twice: a stock question gives searching, thinking, searching, analyzing.
TEST_P(SequenceTest, FirstStateFollowsTheFirstMatchingRow) {
  const auto& c = GetParam();
  const QList<MascotState> sequence = MainScreenTables::processingStateSequence(QString::fromUtf8(c.text), QString::fromUtf8(c.situation));
  EXPECT_EQ(sequence, (QList<MascotState>{c.first, MascotState::thinking, MascotState::searching, MascotState::analyzing}));
}

// The first case has words of two rows, and the earlier row wins. The others show a match by text,
// a match by situation when the text says little, and the fallback, which begins with searching
// just as the stock row does.
INSTANTIATE_TEST_SUITE_P(
    Rows, SequenceTest,
    ::testing::Values(SequenceCase{"facturaBeatsCaja", "Emite una factura desde caja", "", MascotState::writing},
                      SequenceCase{"stockOnly", "Stock de arroz", "", MascotState::searching},
                      SequenceCase{"projectionSituation", "y mañana?", "proyeccion", MascotState::coding},
                      SequenceCase{"cash", "¿A qué hora se abrio?", "", MascotState::reading},
                      SequenceCase{"salesSituation", "¿Cuánto vendí hoy?", "ventas", MascotState::analyzing},
                      SequenceCase{"nothing", "hola", "otro", MascotState::searching}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is the company and the third the branch: phrase 1 names "Sol", phrase 3
// names "Centro". Swapping them would still compile, as both are strings.
TEST(MainScreenTablesTest, PhrasesFollowTheTopicGroup) {
  const QStringList stock = MainScreenTables::processingPhrases(QStringLiteral("Stock de arroz"), QStringLiteral("Sol"), QStringLiteral("Centro"));
  ASSERT_EQ(stock.size(), 5);
  EXPECT_EQ(stock[1], "Un momento, déjame encontrar dentro de Sol...");
  EXPECT_EQ(stock[3], "Escaneando el inventario real de Centro...");
  const QStringList general = MainScreenTables::processingPhrases(QStringLiteral("hola"), QStringLiteral("Sol"), QStringLiteral("Centro"));
  EXPECT_EQ(general[4], "Consolidando indicadores financieros en tiempo real...");
}
