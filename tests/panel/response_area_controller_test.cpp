/*
 * Drives a ResponseAreaController over a real cards state and watches what it does through
 * recording hooks. In each test start comes first, then setInputs for later updates of the main
 * screen or a direct call for something the user did. Results are read from the shared state, from
 * the popup's value and from the hooks' counters. The popup's reaction to replies, speech and
 * listening is a table of step sequences run by one parameterised test, and the remaining tests
 * cover card syncs, the forms' hub, the team workspace and sending questions.
 */
#include "widgets/panel/response_area_controller.h"

#include "panel_test_support.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/dynamic_environment_cards_state.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// The state is declared before the controller because the controller is built on it and must be
// destroyed first. The hooks capture this, so a harness has to stay where it was made.
struct Harness {
  DynamicEnvironmentCardsState state;
  int pops = 0;
  int refreshes = 0;
  int syncs = 0;
  bool lastSyncForced = false;
  // Read by its hook at each call, so a test can change it halfway.
  bool missingAccounts = false;
  QStringList sent;
  QList<std::optional<QString>> workspaces;
  // The callback the controller hands over when it opens the catalogue. It is kept rather than
  // called, so that a test decides when the pick happens; it stays empty until then.
  std::function<void(const QString&)> catalogueSelection;
  // The hooks are given by position, so their order has to follow the fields of ResponseAreaHooks;
  // the empty braces keep the place of one that these tests do not set.
  ResponseAreaController controller{state, ResponseAreaHooks{
                                               [this] { ++pops; },
                                               [this] { return missingAccounts; },
                                               [this] { ++refreshes; },
                                               [this](const std::optional<QString>& p) { workspaces.append(p); },
                                               [this](const InsightCardModel&, bool force) {
                                                 ++syncs;
                                                 lastSyncForced = force;
                                               },
                                               {},
                                               [this](std::function<void(const QString&)> onPicked) {
                                                 catalogueSelection = std::move(onPicked);
                                               },
                                           }};

  // With instant animations the popup's value is already at its end when a check follows directly,
  // without running an event loop.
  Harness() { DynamicEnvironmentCards::setAnimationsInstant(true); }
  // 0 is closed and 1 fully open.
  double popup() const { return state._popupController->value(); }
};

// Makes a new record at every call, even for the same id. Tests that need the same record again
// must keep the pointer.
std::shared_ptr<const InsightCardModel> aCard(const char* id = "c1") {
  return std::make_shared<const InsightCardModel>(card(QString::fromUtf8(id)));
}

}  // namespace

// One update of the main screen's inputs and what the area shows afterwards.
struct Step {
  const char* card;  // nullptr: none; the same text keeps the same record
  qint64 version;
  bool speaking;
  bool processing;
  bool listening;
  bool suppress;
  // From here on the fields are what is expected after the update; those above are its inputs. The
  // rows of the table fill both by position.
  double popup;
  bool glowing;
  bool pending;
  // Counted since the harness was made, not per step.
  int pops;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};
// Without this GoogleTest would print the raw bytes of the parameter instead of its name.
void PrintTo(const Sequence& c, std::ostream* os) { *os << c.name; }

class PopupSequence : public ::testing::TestWithParam<Sequence> {};

// Feeds the steps to a single controller, so each expectation depends on all the steps before it.
TEST_P(PopupSequence, FollowsTheReplies) {
  Harness h;
  std::map<std::string, std::shared_ptr<const InsightCardModel>> cards;
  const auto inputsOf = [&](const Step& s) {
    DynamicEnvironmentInputs in;
    if (s.card) {
      // The first use of a name leaves an empty pointer here, filled just below; later steps with
      // that name get the same pointer and so hand over the same record.
      auto& record = cards[s.card];
      if (!record) record = aCard(s.card);
      in.card = record;
    }
    in.replyVersion = s.version;
    in.isSpeaking = s.speaking;
    in.isProcessing = s.processing;
    in.isListening = s.listening;
    in.suppressPopup = s.suppress;
    return in;
  };
  const auto& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // What is there at the start is not treated like a later reply: a card present at creation
    // while speech runs is never left pending, whereas one that arrives during speech is.
    if (i == 0) {
      h.controller.start(inputsOf(s));
    } else {
      h.controller.setInputs(inputsOf(s));
    }
    EXPECT_EQ(h.popup(), s.popup) << "step " << i;
    EXPECT_EQ(h.state.glowing, s.glowing) << "step " << i;
    EXPECT_EQ(h.state.pendingOpen, s.pending) << "step " << i;
    EXPECT_EQ(h.pops, s.pops) << "step " << i;
  }
}

// In ReplyWithSpeech version 1 arrives during speech, so the popup stays at 0 with the opening
// pending; when speech ends it goes to 1, glows and pops once. No other sequence expects a pop,
// not even the one that opens after a wait for processing. A suppressed version is used up:
// lifting the suppression does not open it. After 3 and then 0, version 1 opens again, so a reply
// need not have a higher version than all before it.
INSTANTIATE_TEST_SUITE_P(
    Panel, PopupSequence,
    ::testing::Values(
        Sequence{"ReplyWithSpeech",
                 {{nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {nullptr, 0, false, true, false, false, 0, false, false, 0},
                  {"a", 1, true, false, false, false, 0, false, true, 0},
                  {"a", 1, false, false, false, false, 1, true, false, 1}}},
        Sequence{"ReplyWithSpeechMuted",
                 {{nullptr, 0, false, true, false, false, 0, false, false, 0},
                  {"a", 1, false, false, false, false, 1, true, false, 0}}},
        Sequence{"NewQuestionClosesAndStopsGlow",
                 {{nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {"a", 1, false, false, false, false, 1, true, false, 0},
                  {"a", 1, false, true, false, false, 0, false, false, 0}}},
        Sequence{"SuppressedVersionIsOnlySeen",
                 {{nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {"a", 1, false, false, false, true, 0, false, false, 0},
                  {"a", 1, false, false, false, false, 0, false, false, 0}}},
        Sequence{"VersionBackToZeroThenNewReply",
                 {{nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {"a", 3, false, false, false, false, 1, true, false, 0},
                  {nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {"b", 1, false, false, false, false, 1, true, false, 0}}},
        Sequence{"ListeningThatContinuesDoesNotHoldBack",
                 {{nullptr, 0, false, false, true, false, 0, false, false, 0},
                  {"a", 1, false, true, true, false, 0, false, true, 0},
                  {"a", 1, false, false, true, false, 1, true, false, 0}}},
        Sequence{"ListeningStartClosesButKeepsPending",
                 {{nullptr, 0, false, false, false, false, 0, false, false, 0},
                  {"a", 1, false, true, false, false, 0, false, true, 0},
                  {"a", 1, false, true, true, false, 0, false, true, 0}}},
        Sequence{"CreatedWhileCardShown",
                 {{"a", 3, false, false, false, false, 1, true, false, 0},
                  {"a", 3, false, false, false, false, 1, true, false, 0}}},
        Sequence{"CreatedWhileProcessing", {{"a", 3, false, true, false, false, 0, false, false, 0}}},
        Sequence{"CreatedWhileSpeakingNeverOpens",
                 {{"a", 3, true, false, false, false, 0, false, false, 0},
                  {"a", 3, false, false, false, false, 0, false, false, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelResponseArea, SynchronisesNewCardsForcedByVersion) {
  Harness h;
  auto first = aCard();
  // The inputs go by position: the record first, the callback that sends a question third, the
  // reply version seventh.
  h.controller.start({first, {}, {}, false, false, false, 1, false});
  EXPECT_EQ(h.syncs, 1);
  EXPECT_FALSE(h.lastSyncForced);
  h.controller.setInputs({first, {}, {}, true, false, false, 1, false});
  EXPECT_EQ(h.syncs, 1) << "the same record and version again is no new card";
  // Equal contents but another pointer: the record's identity makes it a new card, and the
  // unchanged version leaves the sync unforced.
  h.controller.setInputs({aCard(), {}, {}, true, false, false, 1, false});
  EXPECT_EQ(h.syncs, 2);
  EXPECT_FALSE(h.lastSyncForced);
  // The version rises from 1 to 2 between two updates that both have a card, which is what forces
  // the sync.
  h.controller.setInputs({first, {}, {}, true, false, false, 2, false});
  EXPECT_TRUE(h.lastSyncForced);
  // A turn runs without a card and ends giving the same record back (a pre-sale kept while what
  // became of its confirm is unknown): it keeps what the sale held.
  h.controller.setInputs({nullptr, {}, {}, false, true, false, 2, false});
  // The version rises here too, but the update before had no card, so the sync is not forced. The
  // total of 4 also shows that the turn without a card synchronised nothing.
  h.controller.setInputs({first, {}, {}, false, false, false, 3, false});
  EXPECT_EQ(h.syncs, 4);
  EXPECT_FALSE(h.lastSyncForced);
}

TEST(PanelResponseArea, PanelButtonToggle) {
  Harness h;
  h.controller.start({});
  h.controller.togglePopupFromRightButton();
  EXPECT_EQ(h.popup(), 0.0) << "neither card nor hand-opened panel";
  EXPECT_EQ(h.pops, 0);

  // The version stays 0, so the card does not count as a new reply and does not open the popup by
  // itself; the toggle below has to do it.
  h.controller.setInputs({aCard(), {}, {}, false, false, false, 0, false});
  h.controller.togglePopupFromRightButton();
  EXPECT_EQ(h.popup(), 1.0);
  EXPECT_EQ(h.pops, 1);
  EXPECT_FALSE(h.state.glowing) << "the button's toggle leaves the glow alone";
  h.controller.togglePopupFromRightButton();
  EXPECT_EQ(h.popup(), 0.0);

  // Puts the popup on the boundary: only above one half would the toggle close it.
  h.state._popupController->setValue(0.5);
  h.controller.togglePopupFromRightButton();
  EXPECT_EQ(h.popup(), 1.0) << "exactly half way counts as closed";
}

// Unlike a new question, which puts the glow out as it closes the popup, closing by hand leaves it
// lit.
TEST(PanelResponseArea, UserCloseKeepsTheGlow) {
  Harness h;
  h.controller.start({aCard(), {}, {}, false, false, false, 2, false});
  ASSERT_TRUE(h.state.glowing);
  h.controller.closePopup();
  EXPECT_EQ(h.popup(), 0.0);
  EXPECT_TRUE(h.state.glowing);
}

TEST(PanelResponseArea, HacerTogglesTheHub) {
  Harness h;
  h.controller.start({});
  // Something to forget, so that the check below shows that opening the hub clears it.
  h.state.rememberedQuery = QStringLiteral("caja");
  h.controller.openManualComposer(QStringLiteral("actions"));
  EXPECT_EQ(h.state.manualPanel, QStringLiteral("actions"));
  EXPECT_EQ(h.state.dockTab, QStringLiteral("hacer"));
  EXPECT_FALSE(h.state.actionPinned);
  EXPECT_TRUE(h.state.rememberedQuery.isEmpty());
  EXPECT_EQ(h.popup(), 1.0);
  EXPECT_EQ(h.pops, 1);

  // The same key with nothing else closes the hub it opened.
  h.controller.openManualComposer(QStringLiteral("actions"));
  EXPECT_FALSE(h.state.manualPanel);
  EXPECT_EQ(h.popup(), 0.0);

  h.controller.openManualComposer(QStringLiteral("actions"));
  // The hub is open under this same key, but the form named in the second argument makes the call
  // a switch: the popup stays at 1, the form is pinned and the document type is taken over.
  h.controller.openManualComposer(QStringLiteral("actions"), QStringLiteral("voucher"), QStringLiteral("Factura"));
  EXPECT_EQ(h.popup(), 1.0) << "an action chip switches the form instead of toggling";
  EXPECT_TRUE(h.state.actionPinned);
  EXPECT_EQ(h.state.docType, QStringLiteral("Factura"));
}

TEST(PanelResponseArea, FormKeysOpenTheHubPinnedOnTheirTab) {
  for (const char* key : {"voucher", "customer", "open_cash"}) {
    Harness h;
    h.controller.start({});
    // A tab that is none of the keys, so the check cannot pass on a value left as it was.
    h.state.actionTab = QStringLiteral("payment");
    h.controller.openManualComposer(QString::fromUtf8(key));
    EXPECT_EQ(h.state.manualPanel, QStringLiteral("actions")) << key;
    EXPECT_EQ(h.state.actionTab, QString::fromUtf8(key)) << key;
    EXPECT_TRUE(h.state.actionPinned) << key;
  }
}

TEST(PanelResponseArea, ManualOpeningResetsAnEmptyProductOnly) {
  Harness h;
  h.controller.start({});
  // Only spaces count as empty, so the opening puts back both the default product and its price,
  // replacing 9.00 with 100.00.
  h.state.productCtrl = QStringLiteral("  ");
  h.state.priceCtrl = QStringLiteral("9.00");
  h.state.registrationError = QStringLiteral("x");
  h.controller.openManualComposer(QStringLiteral("customer"));
  EXPECT_EQ(h.state.productCtrl, QStringLiteral("Servicio / Producto Comercial"));
  EXPECT_EQ(h.state.priceCtrl, QStringLiteral("100.00"));
  EXPECT_EQ(h.state.actionTab, QStringLiteral("customer"));
  EXPECT_FALSE(h.state.registrationError);
  // The product is filled by now, so this price must survive the next opening.
  h.state.priceCtrl = QStringLiteral("9.00");
  h.controller.openManualComposer(QStringLiteral("voucher"));
  EXPECT_EQ(h.state.priceCtrl, QStringLiteral("9.00"));
  EXPECT_EQ(h.state.docType, QStringLiteral("Nota de Venta")) << "no document type given keeps the form's";
}

TEST(PanelResponseArea, ComposerRefreshesProfileOnlyWithoutPaymentAccounts) {
  Harness h;
  h.controller.start({});
  h.controller.openManualComposer(QStringLiteral("actions"));
  EXPECT_EQ(h.refreshes, 0);
  h.missingAccounts = true;
  h.controller.openManualComposer(QStringLiteral("voucher"));
  // Opening the same form again asks for another refresh while the accounts are still missing.
  h.controller.openManualComposer(QStringLiteral("voucher"));
  EXPECT_EQ(h.refreshes, 2) << "one refresh per opening";
}

TEST(PanelResponseArea, NewReplyReplacesTheHub) {
  Harness h;
  h.controller.start({});
  h.controller.openManualComposer(QStringLiteral("actions"));
  // The popup is already open with the hub. The reply clears the manual panel but leaves the popup
  // at 1, so the card takes the hub's place.
  h.controller.setInputs({aCard(), {}, {}, false, false, false, 1, false});
  EXPECT_FALSE(h.state.manualPanel);
  EXPECT_EQ(h.popup(), 1.0);
  EXPECT_TRUE(h.state.glowing);
}

TEST(PanelResponseArea, TeamOpensTheWorkspaceAndClosesThePanel) {
  Harness h;
  // Version 1 opens the popup at the start, so the 0 below shows that the team key closed it.
  h.controller.start({aCard(), {}, {}, false, false, false, 1, false});
  h.controller.openManualComposer(QStringLiteral("team"));
  EXPECT_EQ(h.state.dockTab, QStringLiteral("equipo"));
  EXPECT_EQ(h.popup(), 0.0);
  EXPECT_EQ(h.pops, 1);
  ASSERT_EQ(h.workspaces.size(), 1);
  // The team key opens the workspace without a text; the chip further down passes its own.
  EXPECT_FALSE(h.workspaces[0]);
  h.controller.openTeamChip(QStringLiteral("@ixa hola"));
  EXPECT_EQ(h.workspaces.last(), QStringLiteral("@ixa hola"));
}

TEST(PanelResponseArea, QuestionPillSendsAndRemembers) {
  Harness h;
  QStringList sent;
  h.controller.start({nullptr, {}, [&](const QString& t) { sent.append(t); }, false, false, false, 0, false});
  h.state.manualPanel = QStringLiteral("actions");
  // The question is sent exactly as given, with its outer spaces and capitals, while the
  // remembered query is trimmed and in lower case.
  h.controller.selectQuestion(QStringLiteral("yape"), QString::fromUtf8(" ¿Cuánto cobré por Yape HOY? "));
  EXPECT_EQ(sent, QStringList{QString::fromUtf8(" ¿Cuánto cobré por Yape HOY? ")});
  EXPECT_EQ(h.state.rememberedQuery, QString::fromUtf8("¿cuánto cobré por yape hoy?"));
  EXPECT_EQ(h.state.situation, QStringLiteral("yape"));
  EXPECT_FALSE(h.state.manualPanel);
}

TEST(PanelResponseArea, AskTabOpensTheCatalogueAndSendsThePick) {
  Harness h;
  QStringList sent;
  h.controller.start({nullptr, {}, [&](const QString& t) { sent.append(t); }, false, false, false, 0, false});
  h.state.dockTab = QStringLiteral("hacer");
  h.state.manualPanel = QStringLiteral("actions");
  h.controller.showAskTab();
  EXPECT_EQ(h.state.dockTab, QStringLiteral("preguntar"));
  EXPECT_FALSE(h.state.manualPanel);
  // Stops the test here if no callback was handed over, since calling an empty std::function
  // throws.
  ASSERT_TRUE(h.catalogueSelection);
  // Opening the catalogue sends nothing; only the pick does.
  EXPECT_TRUE(sent.isEmpty());
  h.catalogueSelection(QString::fromUtf8(" ¿Cómo van las VENTAS de hoy? "));
  EXPECT_EQ(h.state.rememberedQuery, QString::fromUtf8("¿cómo van las ventas de hoy?"));
  EXPECT_EQ(sent, QStringList{QString::fromUtf8(" ¿Cómo van las VENTAS de hoy? ")});
}
