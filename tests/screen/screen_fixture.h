#pragma once
// A signed-in session against the fake back end, virtual timers on the fixed clock, and a
// recording stand-in for the sounds, speech and window services, so a whole chat turn and
// the mascot's schedule run on virtual time.
#include "core/app_settings.h"
#include "core/random.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "widgets/common/screen_timers.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "session/signed_in_profile.h"
#include "support/virtual_timers.h"
#include "theme/ixa_theme.h"
#include "support/hang_bound.h"

#include <QMap>
#include <QTest>
#include <coroutine>
#include <functional>
#include <map>
#include <rapidcheck/gtest.h>
#include <sstream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(MascotState state, std::ostream* os) { *os << mascotStateName(state).toStdString(); }

// Records every sound and speech call; speech starts at once and ends when the test says so.
class FakeScreenServices : public MainScreenServices {
 public:
  FakeScreenServices() : MainScreenServices(false) {}

  QStringList calls;
  bool muted = false;
  bool floating = false;
  bool speaking = false;
  FileReceived onFileReceived;

  QCoro::Task<void> initAudio() override { co_return; }
  QCoro::Task<void> playPop() override { calls << QStringLiteral("pop"); co_return; }
  QCoro::Task<void> playThinking() override {
    calls << QStringLiteral("thinking");
    if (std::exchange(thinkingNeverEnds, false)) co_await LostWait{_lostWaits};
  }
  QCoro::Task<void> playSuccess() override { calls << QStringLiteral("success"); co_return; }
  QCoro::Task<void> playAlert() override { calls << QStringLiteral("alert"); co_return; }
  QCoro::Task<void> playListening() override { calls << QStringLiteral("listening-sound"); co_return; }
  QCoro::Task<void> playStopListening() override { calls << QStringLiteral("stop-listening-sound"); co_return; }
  QCoro::Task<void> speak(QString text) override {
    // The text is kept as given: a copy of a reply of megabytes would be counted as the window's work.
    calls << QStringLiteral("speak");
    _spoken << text;
    if (muted) co_return;
    speaking = true;
    if (_onStart) _onStart();
  }
  QCoro::Task<void> stopSpeech(bool notifyEnd) override {
    calls << (notifyEnd ? QStringLiteral("stop") : QStringLiteral("stop-quiet"));
    speaking = false;
    if (notifyEnd && _onEnd) _onEnd();
    co_return;
  }
  bool isMuted() const override { return muted; }
  void toggleMute() override { muted = !muted; }
  void setSpeechHandlers(std::function<void()> onStart, std::function<void()> onEnd,
                         std::function<void()> onUnavailable) override {
    _onStart = std::move(onStart);
    _onEnd = std::move(onEnd);
    tellSpeechUnavailable = std::move(onUnavailable);
  }
  std::function<void()> tellSpeechUnavailable;
  QCoro::Task<void> initVoice() override { co_return; }
  // Listening itself runs on the installed voice service (a scripted recogniser in tests).
  QCoro::Task<void> stopListening() override {
    calls << QStringLiteral("stop-listening");
    co_await MainScreenServices::stopListening();
  }
  bool isFloating() const override { return floating; }
  QCoro::Task<void> exitFloatingMode() override {
    calls << QStringLiteral("exit-floating");
    floating = false;
    co_return;
  }
  void startCloudFilePolling(FileReceived callback) override { onFileReceived = std::move(callback); }

  // The next thinking sound never says it ended: a wait of the turn whose resumer is gone.
  bool thinkingNeverEnds = false;
  // Lets the waits that never ended go on, once whatever they belonged to is gone.
  void releaseLostWaits() {
    for (std::coroutine_handle<> handle : std::exchange(_lostWaits, {})) handle.resume();
  }

  // The running speech completes.
  void finishSpeech() {
    speaking = false;
    if (_onEnd) _onEnd();
  }
  // What was spoken since `calls` was last cleared, in order.
  QStringList spoken() const { return _spoken.mid(_spoken.size() - calls.count(QStringLiteral("speak"))); }

 private:
  struct LostWait {
    std::vector<std::coroutine_handle<>>& into;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { into.push_back(handle); }
    void await_resume() const noexcept {}
  };
  std::vector<std::coroutine_handle<>> _lostWaits;
  std::function<void()> _onStart;
  std::function<void()> _onEnd;
  QStringList _spoken;
};

class ScreenTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    IxaTheme::loadAssets();
    timers = std::make_shared<VirtualTimers>(clock);
    ScreenTimers::setInstance(timers);
    services = std::make_shared<FakeScreenServices>();
    MainScreenServices::setInstance(services);
    Random::setInstance(std::make_shared<SeededRandom>(7));
    IxaAgentService::instance().resetForTests();
    BusinessContextService::instance().resetForTests();
    IxaTeamNotificationService::instance().resetForTests();
    backend.on(kAgent, QStringLiteral("ping"), FakeReply::json({{"status", "ok"}}));
    signIn(shop());
    QCoro::waitFor(service().setUserName(QStringLiteral("Ana Ríos")));
  }

  void TearDown() override {
    state.reset();
    services->releaseLostWaits();
    IxaTeamNotificationService::instance().resetForTests();
    IxaAgentService::instance().resetForTests();
    Random::setInstance(nullptr);
    MainScreenServices::setInstance(nullptr);
    ScreenTimers::setInstance(nullptr);
    SignedInProfileTest::TearDown();
  }

  // A shown screen whose start-up has run to the welcome message and its speech.
  void startScreen() {
    state = std::make_unique<IxaMainScreenState>(navigation);
    state->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->messages().isEmpty(); }, kHangBoundMs));
    timers->advance(450);
    services->finishSpeech();
    services->calls.clear();
  }

  // The agent answers `reply` text with one table card, charged as a question; `delayMs` holds the answer back.
  void answerChat(const QString& reply, int delayMs = 0) {
    FakeReply answer = FakeReply::json(chatReply(reply));
    answer.delayMs = delayMs;
    backend.on(kAgent, QStringLiteral("agent_chat"), answer);
  }

  // An answer the server charged as a question, as its credits say.
  static Json chatReply(const QString& reply) {
    return {{"status", "ok"},
            {"reply", reply.toStdString()},
            {"credits", {{"cost", 1}}},
            {"cards", Json::array({{{"type", "table"},
                                    {"title", "Cobros por método"},
                                    {"columns", Json::array({{{"key", "method"}, {"label", "Método"}},
                                                             {{"key", "amount"}, {"label", "Monto"}, {"format", "money"}}})},
                                    {"rows", Json::array({{{"method", "Yape"}, {"amount", 120.5}},
                                                          {{"method", "Efectivo"}, {"amount", 300}}})}}})}};
  }

  // Waits for the running turn's reply (real HTTP on loopback).
  // Runs `walk` as a RapidCheck property `runs` times: every walk drives a real screen against the
  // back end, so there are fewer, longer walks than the suite's default.
  static ::testing::AssertionResult checkWalks(const char* id, int runs, const std::function<void()>& walk) {
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = runs;
    rc::detail::TestMetadata metadata;
    metadata.id = id;
    const rc::detail::TestResult result = rc::detail::checkTestable(walk, metadata, params);
    if (result.is<rc::detail::SuccessResult>()) return ::testing::AssertionSuccess();
    std::ostringstream message;
    rc::detail::printResultMessage(result, message);
    return ::testing::AssertionFailure() << message.str();
  }

  bool waitIdleTurn(IxaMainScreenState* screenState = nullptr) {
    IxaMainScreenState* s = screenState ? screenState : state.get();
    return QTest::qWaitFor([s] { return !s->isProcessing(); }, kHangBoundMs);
  }

  static inline const QString kAgent = QStringLiteral("businessagent");
  std::shared_ptr<VirtualTimers> timers;
  std::shared_ptr<FakeScreenServices> services;
  IxaMainScreenState::Navigation navigation;
  std::unique_ptr<IxaMainScreenState> state;
};
