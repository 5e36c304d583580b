// Every chat turn ends (its answer, a failure, or "no sé" of a lost answer) whatever the window
// does while it waits, and a next text is answered after it. Every text gets a word of its own,
// one replaced or cancelled before its answer too, one told as lost when its answer comes, and one
// whose company the user left meanwhile, naming the company it was sent in.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"

#include "screens/team/ixa_team_workspace_launcher.h"
#include "screens/team/team_workspace_screen.h"
#include "services/session/profile_service.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include "core/deadlines.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

namespace {

// Past the longest a turn waits by itself; the turn's bound is below it.
constexpr qint64 kPastTheBoundMs = 61000;

Json previewReply(const std::string& customer) {
  const Json items = Json::array({{{"name", "Leche tarro 400g"}, {"quantity", 2}, {"price", 4.5}, {"subtotal", 9.0}},
                                  {{"name", "Arroz 5kg"}, {"quantity", 1}, {"price", 24.9}, {"subtotal", 24.9}}});
  const Json data = {{"status", "preview"},   {"sale_prev_id", 141},       {"doc_type", "boleta"},
                     {"name", customer},      {"document", "20601234567"}, {"payment_condition", "CONTADO"},
                     {"total", 33.9},         {"pending_amount", 0.0},     {"items", items},
                     {"sender_email", "ventas@tienda.pe"}, {"payment_method", "EFECTIVO"}, {"send_email", false}};
  return {{"status", "ok"},
          {"reply", "Aquí tienes la vista previa de la preventa #141. Revísala y confírmala para emitir."},
          {"cards", Json::array({{{"type", "kpi"}, {"title", "Vista previa"}, {"customer_data", data}}})}};
}

// Deadlines on the test's clock: each passes once the test has moved time past it.
class ClockedDeadlines : public Deadlines {
 public:
  std::function<void()> start(QObject* exchange, const QUrl&, int ms, std::function<void()> passed) override {
    _pending.append({exchange, _now + ms, std::move(passed)});
    return [] {};
  }
  void advance(qint64 ms) {
    _now += ms;
    for (Pending& due : _pending) {
      const auto* reply = qobject_cast<const QNetworkReply*>(due.exchange.data());
      if (due.at > _now || !reply || reply->isFinished() || !due.passed) continue;
      QTimer::singleShot(0, due.exchange, std::exchange(due.passed, nullptr));
    }
  }

 private:
  struct Pending {
    QPointer<QObject> exchange;
    qint64 at = 0;
    std::function<void()> passed;
  };
  qint64 _now = 0;
  QList<Pending> _pending;
};

class TurnEndTest : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    DynamicEnvironmentCards::setAnimationsInstant(true);
    // A text asking for "vista previa" gets a sale preview; any other its own words back.
    backend.on(kAgent, QStringLiteral("agent_chat"), [](const FakeRequest& request) {
      const QString asked = JsonValues::text(request.json(), {"raw_message"});
      FakeReply reply = FakeReply::json(asked.contains(QStringLiteral("vista previa"))
                                            ? previewReply("Inversiones y Distribuciones Comerciales del Sur Andino "
                                                           "Hermanos Quispe Mamani E.I.R.L.")
                                            : chatReply(QStringLiteral("Respuesta a ") + asked));
      reply.delayMs = 50;
      return reply;
    });
  }
  void TearDown() override {
    delete workspace.data();
    DynamicEnvironmentCards::setAnimationsInstant(false);
    MainScreenTest::TearDown();
  }

  IxaMainScreenState* s() const { return screen->state(); }
  // The other company the user may move to.
  static CompanyInfo hardware() {
    CompanyInfo company;
    company.id = 12;
    company.name = QStringLiteral("Ferretería Luna");
    company.establishments = {QStringLiteral("Principal")};
    company.establishmentIds.insert(QStringLiteral("Principal"), 3);
    return company;
  }
  // The turn ends by itself, or once its bound has passed (it may end either way on a loaded
  // machine: both are an end).
  bool turnEnds() {
    if (QTest::qWaitFor([&] { return !s()->isProcessing(); }, 2000)) return true;
    timers->advance(kPastTheBoundMs);
    return QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs);
  }
  // What the assistant said after the user's last text (a replaced order's late answer included).
  QStringList repliesAfterLastText() const {
    QStringList said;
    for (const ChatMessage& message : s()->messages()) {
      if (message.sender == MessageSender::user)
        said.clear();
      else
        said << message.text;
    }
    return said;
  }
  // The user's texts the chat has said nothing of yet. A word after its turn names its text; any
  // other is the word of the text before it.
  QStringList textsWithoutAWord() const {
    const QString headed = QStringLiteral("Sobre tu mensaje «");
    QStringList owed;
    QString last;
    for (const ChatMessage& message : s()->messages()) {
      if (message.sender == MessageSender::user) {
        owed << message.text;
        last = message.text;
      } else if (message.text.startsWith(headed)) {
        owed.removeAll(message.text.mid(headed.size()).section(QStringLiteral("»"), 0, 0));
      } else {
        owed.removeAll(last);
      }
    }
    return owed;
  }
  void resize(int width) {
    screen->resize(width, 800);
    QCoreApplication::processEvents();
  }
  void toggleTeamWorkspace() {
    if (workspace) {
      delete workspace.data();
    } else {
      workspace = IxaTeamWorkspaceLauncher::open(screen.get(), TeamWorkspaceOptions{});
    }
    QCoreApplication::processEvents();
  }

  QPointer<TeamWorkspaceScreen> workspace;
};

}  // namespace

TEST_F(TurnEndTest, PreviewAnswerLandsWhileTheWindowIsResizedAndItsThemeToggled) {
  showScreen();
  s()->_sendMessage(QStringLiteral("dame la vista previa ahora"));
  resize(840);
  service().toggleDarkMode();
  resize(880);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs));
  ASSERT_FALSE(s()->messages().last().cards.isEmpty());
  EXPECT_TRUE(s()->messages().last().cards.first().customerData.has_value());
  s()->_sendMessage(QStringLiteral("cuanto vendi hoy"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs));
  EXPECT_EQ(s()->messages().last().text, "Respuesta a cuanto vendi hoy");
}

TEST_F(TurnEndTest, ATurnWhoseWaitNeverEndsIsToldAsLostAndTheNextTextIsAnswered) {
  showScreen();
  services->thinkingNeverEnds = true;
  s()->_sendMessage(QStringLiteral("dame la vista previa ahora"));
  QCoreApplication::processEvents();
  ASSERT_TRUE(s()->isProcessing());
  timers->advance(kPastTheBoundMs);
  EXPECT_FALSE(s()->isProcessing());
  EXPECT_EQ(s()->messages().last().sender, MessageSender::ixa);
  EXPECT_TRUE(s()->messages().last().text.startsWith(QStringLiteral("No sé si se realizó"))) << s()->messages().last().text.toStdString();
  s()->_sendMessage(QStringLiteral("cuanto vendi hoy"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs));
  EXPECT_EQ(s()->messages().last().text, "Respuesta a cuanto vendi hoy");
}

TEST_F(TurnEndTest, AnAnswerThatComesAfterItsTextWasToldLostIsToldInTheChat) {
  auto deadlines = std::make_shared<ClockedDeadlines>();
  Deadlines::setInstance(deadlines);
  // The server answers past the turn's bound: the turn is told as lost before the answer leaves.
  backend.on(kAgent, QStringLiteral("agent_chat"), [&](const FakeRequest&) {
    timers->advance(kPastTheBoundMs);
    deadlines->advance(kPastTheBoundMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s()->isProcessing());
    EXPECT_TRUE(s()->messages().last().text.startsWith(QStringLiteral("No sé si se realizó")));
    return FakeReply::json(chatReply(QStringLiteral("Hoy vendiste S/ 120.50.")));
  });
  showScreen();
  s()->_sendMessage(QStringLiteral("cuanto vendi hoy"));
  const bool told = QTest::qWaitFor(
      [&] { return s()->messages().last().text.contains(QStringLiteral("Hoy vendiste S/ 120.50.")); }, kHangBoundMs);
  Deadlines::setInstance(nullptr);
  ASSERT_TRUE(told) << s()->messages().last().text.toStdString();
  EXPECT_TRUE(s()->messages().last().text.startsWith(QString::fromUtf8("📌 Llegó la respuesta a tu mensaje «cuanto vendi hoy»")));
  EXPECT_EQ(backend.requestsFor(QStringLiteral("agent_chat")).size(), 1);
}

// A text told as lost whose request then ends in another failure hears nothing more: a second "no
// sé" would tell it nothing new.
TEST_F(TurnEndTest, ALateFailureOfATextToldLostAddsNoSecondWord) {
  auto deadlines = std::make_shared<ClockedDeadlines>();
  Deadlines::setInstance(deadlines);
  const struct {
    const char* name;
    FakeReply failure;
  } cases[] = {
      {"server error", FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500)},
      {"not JSON", FakeReply::raw("<html>Listo</html>")},
      {"gateway", FakeReply::raw("<html>502 Bad Gateway</html>", 502)},
  };
  showScreen();
  for (const auto& c : cases) {
    backend.on(kAgent, QStringLiteral("agent_chat"), [&](const FakeRequest&) {
      timers->advance(kPastTheBoundMs);
      deadlines->advance(kPastTheBoundMs);
      QCoreApplication::processEvents();
      return c.failure;
    });
    const QString text = QStringLiteral("abre la caja con 100 ") + QString::fromUtf8(c.name);
    s()->_sendMessage(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s()->isProcessing() && !s()->awaitsATextToldLost(); }, kHangBoundMs)) << c.name;
    EXPECT_EQ(repliesAfterLastText().size(), 1) << c.name << ": " << repliesAfterLastText().join(" | ").toStdString();
    EXPECT_TRUE(repliesAfterLastText().value(0).startsWith(QStringLiteral("No sé si se realizó"))) << c.name;
  }
  Deadlines::setInstance(nullptr);
}

namespace {

// What the window does while a turn waits.
struct Window {
  std::function<void(int)> resize;
  std::function<void()> toggleTheme;
  std::function<void()> toggleTeam;
  std::function<void(QString, bool)> send;
  std::function<void()> switchCompany;
};
struct Model {};
using Step = rc::state::Command<Model, Window>;

struct Resize : Step {
  int width = *rc::gen::element(420, 839, 840, 880, 1280);
  void run(const Model&, Window& w) const override { w.resize(width); }
  void show(std::ostream& os) const override { os << "resize to " << width; }
};
struct ToggleTheme : Step {
  void run(const Model&, Window& w) const override { w.toggleTheme(); }
  void show(std::ostream& os) const override { os << "toggle theme"; }
};
struct ToggleTeam : Step {
  void run(const Model&, Window& w) const override { w.toggleTeam(); }
  void show(std::ostream& os) const override { os << "open or close the team workspace"; }
};
struct SwitchCompany : Step {
  void run(const Model&, Window& w) const override { w.switchCompany(); }
  void show(std::ostream& os) const override { os << "move to the other company"; }
};
struct Send : Step {
  bool preview = *rc::gen::arbitrary<bool>();
  bool waitLost = *rc::gen::arbitrary<bool>();
  void run(const Model&, Window& w) const override {
    w.send(preview ? QStringLiteral("dame la vista previa ahora") : QStringLiteral("cuanto vendi hoy"), waitLost);
  }
  void show(std::ostream& os) const override {
    os << "send " << (preview ? "a preview order" : "a question") << (waitLost ? " whose wait is lost" : "");
  }
};

}  // namespace

TEST_F(TurnEndTest, EveryTurnEndsAndTheNextTextIsAnswered) {
  showScreen();
  // Where each text was sent, and from which message on the chat spoke for which company.
  QMap<QString, qint64> sentIn;
  QList<QPair<qsizetype, qint64>> companyFrom;
  bool leftSinceLastSend = false;
  Window window{[this](int width) { resize(width); }, [this] { service().toggleDarkMode(); },
                [this] { toggleTeamWorkspace(); },
                [this, &sentIn, &leftSinceLastSend, sent = 0](QString text, bool waitLost) mutable {
                  services->thinkingNeverEnds = waitLost;
                  leftSinceLastSend = false;
                  // Each text its own, so its word can be told.
                  text += QStringLiteral(" %1").arg(++sent);
                  sentIn[text] = service().profile().company.id;
                  s()->_sendMessage(text);
                  QCoreApplication::processEvents();
                },
                [this, &companyFrom, &leftSinceLastSend] {
                  leftSinceLastSend = true;
                  const bool inShop = service().profile().company.id == shop().id;
                  QCoro::waitFor(inShop ? service().setCompany(hardware(), QStringLiteral("Principal"))
                                        : service().setCompany(shop(), QStringLiteral("Centro")));
                  companyFrom.append({s()->messages().size(), service().profile().company.id});
                }};
  EXPECT_TRUE(checkWalks("TurnEndTest/EveryTurnEndsAndTheNextTextIsAnswered", 15, [&] {
    const auto steps = *rc::gen::resize(
        10, rc::state::gen::commands(
                Model{}, rc::state::gen::execOneOfWithArgs<Resize, ToggleTheme, ToggleTeam, SwitchCompany, Send, Send>()));
    for (const auto& step : steps) step->run(Model{}, window);
    RC_ASSERT(turnEnds());
    // A turn the user left for another company gets its word later, as a late one.
    if (!leftSinceLastSend) RC_ASSERT(!repliesAfterLastText().isEmpty());
    // Texts replaced, or left, while their wait never ends reach their own bound.
    timers->advance(kPastTheBoundMs);
    const bool eachTold = QTest::qWaitFor([&] { return textsWithoutAWord().isEmpty(); }, kHangBoundMs);
    RC_LOG() << "without a word: " << textsWithoutAWord().join(QStringLiteral(" | ")).toStdString() << '\n';
    RC_ASSERT(eachTold);
    RC_ASSERT(!repliesAfterLastText().isEmpty());
    // A late word told while the chat speaks for another company than its text's names that one.
    const QList<ChatMessage>& messages = s()->messages();
    for (qsizetype at = 0; at < messages.size(); ++at) {
      const QString& said = messages[at].text;
      const bool late = said.startsWith(QStringLiteral("Sobre tu mensaje «")) ||
                        said.startsWith(QStringLiteral("📌 Llegó la respuesta a tu mensaje «"));
      if (!late) continue;
      const QString text = said.section(QStringLiteral("«"), 1).section(QStringLiteral("»"), 0, 0);
      qint64 companyThen = shop().id;
      for (const auto& [from, company] : companyFrom) {
        if (from <= at) companyThen = company;
      }
      RC_ASSERT(sentIn.contains(text));
      if (sentIn.value(text) != companyThen) RC_ASSERT(said.contains(QStringLiteral("que enviaste en ")));
    }
    const QString next = QStringLiteral("pregunta siguiente %1").arg(s()->turnId());
    window.send(next, false);
    RC_ASSERT(QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs));
    const QStringList replies = repliesAfterLastText();
    RC_ASSERT(std::any_of(replies.begin(), replies.end(), [&](const QString& reply) {
      return reply.startsWith(QStringLiteral("Respuesta a ") + next + QLatin1Char(' '));
    }));
  }));
}
