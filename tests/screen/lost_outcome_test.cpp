// What a text whose answer was lost after it may have reached the server leaves on the screen: a
// confirmed pre-sale stays as it was, closed to a second press, with what to check; a text taken for
// a question offers "Reintentar", which sends it once per press; an order never offers it.
#include "main_screen_fixture.h"
#include "support/hang_bound.h"

#include "services/speech/voice_recognition_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace {

Json previewReply() {
  const Json items = Json::array({{{"name", "Arroz 5kg"}, {"quantity", 1}, {"price", 24.9}, {"subtotal", 24.9}}});
  const Json data = {{"status", "preview"}, {"sale_prev_id", 142},     {"doc_type", "boleta"},
                     {"name", "Luis Paz"},  {"document", "45678912"}, {"total", 24.9},
                     {"items", items},      {"payment_method", "EFECTIVO"}};
  return {{"status", "ok"},
          {"reply", "Aquí tienes la vista previa de la preventa #142. Revísala y confírmala para emitir."},
          {"cards", Json::array({{{"type", "kpi"}, {"title", "Vista previa"}, {"customer_data", data}}})}};
}

// Ways an answer is lost once the text may have reached the server.
struct LostAnswer {
  const char* name;
  FakeReply reply;
};

std::vector<LostAnswer> lostAnswers() {
  return {
      {"GatewayPage", FakeReply::raw("<html>502 Bad Gateway</html>", 502)},
      {"GatewayTimeOut", FakeReply::raw("<html>504 Gateway Time-out</html>", 504)},
      {"ErrorAfterActing", FakeReply::json({{"message", "Error interno al formatear la respuesta"}}, 500)},
      {"Cut", FakeReply::json({{"reply", "Listo."}}).cutOff()},
      {"NotJson", FakeReply::raw("<html>Listo</html>")},
      {"Empty", FakeReply::raw("", 200, "application/json")},
  };
}

// The whole screen, with the chat's texts as they reached the server.
class LostAnswerScreenTest : public InstantPanelScreenTest {
 protected:
  IxaMainScreenState* s() const { return screen->state(); }
  void endTurn() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s()->isProcessing(); }, kHangBoundMs));
    services->finishSpeech();
    QCoreApplication::processEvents();
  }
  // The one control of that name the screen shows.
  template <typename T = QWidget>
  T* shown(const char* name) const {
    T* found = nullptr;
    for (T* widget : screen->findChildren<T*>(QLatin1String(name))) {
      if (widget->isVisibleTo(screen.get())) found = widget;
    }
    return found;
  }
  static QString asked(const QString& text) { return VoiceRecognitionService::normalizeSpanishSpeech(text); }
  int arrivals(const QString& text) const { return int(arrived.count(asked(text))); }
  // Answers the preview command with the pre-sale and hands anything else to `other`.
  void answerWith(std::function<FakeReply(const QString&)> other) {
    backend.on(kAgent, QStringLiteral("agent_chat"), [this, other = std::move(other)](const FakeRequest& request) {
      const QString text = JsonValues::text(request.json(), {"raw_message"});
      arrived << text;
      if (text.startsWith(QStringLiteral("dame la vista previa"))) return FakeReply::json(previewReply());
      return other(text);
    });
  }
  // The pre-sale on the screen, with an address typed into it.
  void showPreSale() {
    showScreen();
    s()->_sendMessage(QStringLiteral("dame la vista previa ahora"));
    endTurn();
    ASSERT_TRUE(s()->featuredCard());
    auto* email = shown<QLineEdit>("previewEmail");
    ASSERT_NE(email, nullptr);
    QTest::keyClicks(email, QStringLiteral("luis@correo.pe"));
  }

  QStringList arrived;
};

class LostOutcomeTest : public LostAnswerScreenTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LostAnswerScreenTest::SetUp();
    // Anything but the preview command is lost as this case loses it, or answered once `answered` holds.
    answerWith([this](const QString& text) {
      if (answered) return FakeReply::json(chatReply(QStringLiteral("Respuesta a ") + text));
      return lostAnswers().at(std::size_t(GetParam())).reply;
    });
  }

  bool answered = false;
};

}  // namespace

TEST_P(LostOutcomeTest, AConfirmWhoseOutcomeIsUnknownKeepsItsSaleClosedToASecondPress) {
  showPreSale();
  const auto preview = s()->featuredCard();
  auto* confirm = shown<QAbstractButton>("previewConfirm");
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  endTurn();

  EXPECT_TRUE(s()->messages().last().text.startsWith(QStringLiteral("No sé si"))) << s()->messages().last().text.toStdString();
  // The pre-sale stays with what it held.
  EXPECT_EQ(s()->featuredCard(), preview);
  auto* email = shown<QLineEdit>("previewEmail");
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->text(), QStringLiteral("luis@correo.pe"));
  // Its confirm stays closed and says what to check before repeating it.
  confirm = shown<QAbstractButton>("previewConfirm");
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->isEnabled());
  auto* notice = shown<QLabel>("previewOutcomeUnknownText");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().startsWith(QStringLiteral("No sé si se emitió"))) << notice->text().toStdString();
  EXPECT_TRUE(notice->text().contains(QStringLiteral("comprobantes emitidos")));
  confirm->click();
  QTest::keyClick(confirm, Qt::Key_Space);
  QCoreApplication::processEvents();
  const QStringList confirms = arrived.filter(QStringLiteral("[CONFIRMAR_EMISION_PREVENTA"));
  EXPECT_EQ(confirms.size(), 1);
  EXPECT_FALSE(s()->isProcessing());
}

TEST_P(LostOutcomeTest, AQuestionLostAfterItLeftIsAskedAgainOncePerPressAndAnOrderNever) {
  showScreen();
  const QString order = QStringLiteral("ábreme la caja con 100");
  s()->_sendMessage(order);
  endTurn();
  EXPECT_EQ(arrivals(order), 1);
  EXPECT_TRUE(s()->messages().last().text.startsWith(QStringLiteral("No sé si"))) << s()->messages().last().text.toStdString();
  EXPECT_EQ(shown<QAbstractButton>("retryButton"), nullptr);

  // Two questions lost in the same millisecond: each "Reintentar" asks its own.
  const QString first = QStringLiteral("¿Cuánto vendí hoy?");
  const QString second = QStringLiteral("¿Cuánto hay en caja?");
  s()->_sendMessage(first);
  endTurn();
  s()->_sendMessage(second);
  endTurn();
  EXPECT_EQ(arrivals(first), 1);
  EXPECT_EQ(arrivals(second), 1);
  auto* retry = shown<QAbstractButton>("retryButton");
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(retry->isEnabled());
  answered = true;
  // A double click is one press; so is a key held on the button drawn again after it.
  retry->click();
  retry->click();
  QCoreApplication::processEvents();
  if (QAbstractButton* again = shown<QAbstractButton>("retryButton")) {
    for (int repeat = 0; repeat < 3; ++repeat) QTest::keyClick(again, Qt::Key_Space);
  }
  endTurn();
  EXPECT_EQ(arrivals(second), 2);
  EXPECT_EQ(arrivals(first), 1);
  EXPECT_EQ(s()->messages().last().text, QStringLiteral("Respuesta a ") + asked(second));
  // Pressed, it stays closed however the chat is drawn again; the other one asks its own question.
  const auto offers = [&] {
    QList<QAbstractButton*> open;
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>(QStringLiteral("retryButton")))
      if (button->isVisibleTo(screen.get()) && button->isEnabled()) open << button;
    return open;
  };
  ASSERT_EQ(offers().size(), 1);
  offers().first()->click();
  endTurn();
  EXPECT_TRUE(offers().isEmpty());
  EXPECT_EQ(arrivals(second), 2);
  EXPECT_EQ(arrivals(first), 2);
  EXPECT_EQ(arrivals(order), 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, LostOutcomeTest, ::testing::Range(0, int(lostAnswers().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(lostAnswers().at(std::size_t(info.param)).name);
                         });

// An answer the server provably did not take (refused for now, or no server at all) is tried again
// by itself as before and offers no "Reintentar".
TEST_F(MainScreenTest, AQuestionTheServerDidNotTakeIsTriedAgainByItselfWithoutAnOffer) {
  QStringList arrived;
  backend.on(kAgent, QStringLiteral("agent_chat"), [&](const FakeRequest& request) {
    arrived << JsonValues::text(request.json(), {"raw_message"});
    return FakeReply::raw("<html>Service Unavailable</html>", 503);
  });
  showScreen();
  screen->state()->_sendMessage(QStringLiteral("¿Cuánto vendí hoy?"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()->isProcessing(); }, kHangBoundMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(arrived.size(), 3);
  EXPECT_TRUE(screen->state()->messages().last().text.startsWith(QStringLiteral("No pude conectarme")));
  EXPECT_TRUE(screen->findChildren<QAbstractButton*>(QStringLiteral("retryButton")).isEmpty());
}

// A confirm told as lost at the turn's bound keeps its pre-sale; when the server's answer comes after
// all, its receipt takes the pre-sale's place, as it would have in time.
TEST_F(LostAnswerScreenTest, AConfirmsLateReceiptTakesThePlaceOfItsKeptPreSale) {
  bool keptWhileOut = false;
  answerWith([&](const QString&) {
    timers->advance(61000);
    QCoreApplication::processEvents();
    const auto* confirm = shown<QAbstractButton>("previewConfirm");
    keptWhileOut = confirm && !confirm->isEnabled() && shown("previewOutcomeUnknown");
    return FakeReply::json({{"status", "ok"},
                            {"reply", "Listo, emití la boleta B001-00000231."},
                            {"cards", Json::array({{{"type", "document"},
                                                    {"title", "B001-00000231"},
                                                    {"voucher", {{"document_number", "B001-00000231"}, {"total", 24.9}}}}})}});
  });
  showPreSale();
  shown<QAbstractButton>("previewConfirm")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return s()->messages().last().text.startsWith(QString::fromUtf8("📌")); }, kHangBoundMs))
      << s()->messages().last().text.toStdString();
  QCoreApplication::processEvents();
  EXPECT_TRUE(keptWhileOut);
  ASSERT_TRUE(s()->featuredCard());
  EXPECT_TRUE(s()->featuredCard()->voucherData.has_value());
  EXPECT_EQ(shown("previewConfirm"), nullptr);
  EXPECT_EQ(arrived.filter(QStringLiteral("[CONFIRMAR_EMISION_PREVENTA")).size(), 1);
}
