#pragma once
// The screen tests' fixture driven outside a test: the whole main screen at 1280 x 800 against the
// fake back end, asked one question whose answer is the reply given.
#include "backend_thread.h"
#include "screen/main_screen_fixture.h"

#include <QElapsedTimer>

class MainScreenHarness : public MainScreenTest {
 public:
  void TestBody() override {}
  void open() {
    SetUp();
    // Real deadlines: the fixture's shortened ones would cut a large reply off.
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    showScreen();
  }
  // The screen at a phone's width, or with the window turned into the floating overlay.
  void showIn(bool mobile, bool floating) {
    if (mobile) screen->resize(480, 860);
    if (floating) {
      services->floating = true;
      emit services->windowChanged();
    }
    QCoreApplication::processEvents();
  }
  // The fake back end answers from a thread of its own, so only the window is measured.
  void serveFromOwnThread() { _server.take(backend); }
  void close() {
    _server.giveBack();
    TearDown();
  }

  // Milliseconds from the question to the frame that shows its answer.
  double ask(const Json& reply) { return ask(FakeReply::json(reply), reply); }
  // The same with the body already written, so that writing it is not counted as the window's work.
  double ask(const FakeReply& served, const Json& reply) {
    _server.change([&] { backend.on(kAgent, QStringLiteral("agent_chat"), served); });
    QElapsedTimer elapsed;
    elapsed.start();
    screen->state()->_sendMessage(QStringLiteral("Muéstrame todo"));
    if (!QTest::qWaitFor([this] { return !screen->state()->isProcessing(); }, 600000)) qFatal("the turn never ended");
    services->finishSpeech();
    QCoreApplication::processEvents();
    const QPixmap frame = screen->grab();
    const double ms = double(elapsed.nsecsElapsed()) / 1e6;
    if (const QString shot = qEnvironmentVariable("IXA_BENCH_SHOT"); !shot.isEmpty()) frame.save(shot);
    const ChatMessage& answer = screen->state()->messages().last();
    // A failed turn would be measured as fast: only the server's own answer counts. Its start is
    // enough, and reading no more keeps the check out of the window's figures.
    const std::string& text = reply["reply"].get_ref<const std::string&>();
    if (!answer.text.startsWith(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 40))).left(10))) {
      qFatal("no answer shown");
    }
    return ms;
  }

 private:
  BackendThread _server;
};

// Replies of the sizes a server may send within the reply cap.
namespace LargeReplies {

inline Json tableReply(int rows) {
  Json list = Json::array();
  for (int i = 0; i < rows; ++i) {
    list.push_back({{"customer", "Cliente " + std::to_string(i)},
                    {"date", "2026-03-05"},
                    {"method", i % 3 ? "Yape" : "Efectivo"},
                    {"amount", 10 + i % 500 * 1.25}});
  }
  return {{"status", "ok"},
          {"reply", "Estos son los cobros del mes."},
          {"cards", Json::array({{{"type", "table"},
                                  {"title", "Cobros del mes"},
                                  {"columns", Json::array({{{"key", "customer"}, {"label", "Cliente"}},
                                                           {{"key", "date"}, {"label", "Fecha"}},
                                                           {{"key", "method"}, {"label", "Método"}},
                                                           {{"key", "amount"}, {"label", "Monto"}, {"format", "money"}}})},
                                  {"rows", std::move(list)}}})}};
}

inline std::string replyText(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "• **Cliente " + std::to_string(i) + "** pagó S/ " + std::to_string(10 + i % 90) +
            ".50 por Yape el día de hoy, según el registro de caja del turno de la mañana.\n";
    if (i % 12 == 11) text += "\n";
  }
  return text;
}

inline Json textReply(int bytes) { return {{"status", "ok"}, {"reply", replyText(size_t(bytes))}, {"cards", Json::array()}}; }

inline Json figureReply(int figures) {
  Json items = Json::array();
  for (int i = 0; i < figures; ++i) {
    items.push_back({{"label", "Ventas sede " + std::to_string(i)}, {"value", 100 + i * 2.5}, {"format", "money"}});
  }
  return {{"status", "ok"},
          {"reply", "Estas son tus ventas por sede."},
          {"cards", Json::array({{{"type", "kpi"}, {"title", "Ventas por sede"}, {"items", std::move(items)}}})}};
}

}  // namespace LargeReplies
