// The speech engine driven off the UI thread: a server that stops answering delays speech only.
#include "platform/off_thread_speech_engine.h"
#include "support/hang_bound.h"

#include <QMetaObject>
#include <QObject>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// What the engine saw, and the switch that makes it hang like a stopped speech server.
struct EngineSide {
  std::mutex mutex;
  std::condition_variable opened;
  bool holdStart = false;
  bool holdStops = false;
  QStringList calls;
  QThread* thread = nullptr;

  void record(const QString& call) {
    std::lock_guard lock(mutex);
    calls.append(call);
    thread = QThread::currentThread();
  }
  void hangWhile(bool& held) {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return !held; });
  }
  void answerAgain() {
    {
      std::lock_guard lock(mutex);
      holdStart = holdStops = false;
    }
    opened.notify_all();
  }
  QStringList seen() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

// Speaks until stopped; reports like a real engine, on a later turn of its own thread's loop.
class HangingEngine : public SpeechEngine {
 public:
  explicit HangingEngine(std::shared_ptr<EngineSide> side) : _side(std::move(side)) { _side->hangWhile(_side->holdStart); }

  PlatformResult<QList<SpeechVoice>> voices() override { return {{{QStringLiteral("Jorge"), QStringLiteral("es-MX")}}, {}}; }
  PlatformError setLanguage(const QString& locale) override { return record(QStringLiteral("language ") + locale); }
  PlatformError setVoice(const SpeechVoice& voice) override { return record(QStringLiteral("voice ") + voice.name); }
  PlatformError setPitch(double pitch) override { return record(QStringLiteral("pitch %1").arg(pitch)); }
  PlatformError setRate(double rate) override { return record(QStringLiteral("rate %1").arg(rate)); }
  PlatformError setVolume(double volume) override { return record(QStringLiteral("volume %1").arg(volume)); }
  PlatformResult<bool> speak(const QString& text) override {
    record(QStringLiteral("speak ") + text);
    if (text.isEmpty()) return {false, QStringLiteral("nothing to say")};
    _speaking = true;
    later(_events.started);
    return {true, {}};
  }
  PlatformError stop() override {
    record(QStringLiteral("stop"));
    _side->hangWhile(_side->holdStops);
    if (std::exchange(_speaking, false)) later(_events.cancelled);
    return {};
  }
  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

 private:
  PlatformError record(const QString& call) {
    _side->record(call);
    return {};
  }
  void later(std::function<void()> notice) {
    QMetaObject::invokeMethod(&_deliveries, [notice] { if (notice) notice(); }, Qt::QueuedConnection);
  }

  std::shared_ptr<EngineSide> _side;
  QObject _deliveries;
  SpeechEngineEvents _events;
  bool _speaking = false;
};

class OffThreadSpeechEngineTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A hung engine is let go so its thread can end with the test.
    side->answerAgain();
    engine.reset();
  }

  void start(OffThreadBounds bounds) {
    engine = makeOffThreadSpeechEngine([side = side] { return std::make_unique<HangingEngine>(side); }, bounds);
    engine->setEventListener({
        .started = [this] { events.append(QStringLiteral("started")); },
        .completed = [this] { events.append(QStringLiteral("completed")); },
        .cancelled = [this] { events.append(QStringLiteral("cancelled")); },
        .error = [this](const QString& message) { events.append(QStringLiteral("error ") + message); },
    });
    bool settled = engine->isReady();
    if (!settled) engine->whenReady([&settled] { settled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, kHangBoundMs));
  }
  bool eventsBecome(const QStringList& expected) {
    return QTest::qWaitFor([&] { return events == expected; }, kHangBoundMs);
  }

  std::shared_ptr<EngineSide> side = std::make_shared<EngineSide>();
  std::unique_ptr<SpeechEngine> engine;
  QStringList events;
};

TEST_F(OffThreadSpeechEngineTest, AStopThatNeverReturnsDoesNotBlockTheCaller) {
  start({.ready = 5s, .stop = 50ms});
  ASSERT_FALSE(engine->speak(QStringLiteral("Hola")).error);
  ASSERT_TRUE(eventsBecome({QStringLiteral("started")})) << events.join(QLatin1Char('|')).toStdString();

  side->holdStops = true;
  EXPECT_FALSE(engine->stop());
  // Unanswered, the stop counts as done: the utterance ends for the caller.
  ASSERT_TRUE(eventsBecome({QStringLiteral("started"), QStringLiteral("cancelled")}))
      << events.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(engine->speak(QStringLiteral("Otra")).error);

  // The server answers again: its late cancel is not a second end, and the next text is spoken.
  side->answerAgain();
  EXPECT_TRUE(eventsBecome({QStringLiteral("started"), QStringLiteral("cancelled"), QStringLiteral("started")}))
      << events.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(side->seen(), (QStringList{QStringLiteral("speak Hola"), QStringLiteral("stop"), QStringLiteral("speak Otra")}));
}

TEST_F(OffThreadSpeechEngineTest, AnEngineThatNeverStartsLeavesSpeechOffWithoutBlocking) {
  side->holdStart = true;
  start({.ready = 50ms, .stop = 50ms});
  EXPECT_TRUE(engine->voices().error);
  EXPECT_TRUE(engine->setLanguage(QStringLiteral("es-MX")));
  EXPECT_TRUE(engine->speak(QStringLiteral("Hola")).error);
  EXPECT_TRUE(engine->stop());
  EXPECT_TRUE(side->seen().isEmpty());
}

// A server that starts slowly (a loaded machine) is taken when it answers, past the bound.
TEST_F(OffThreadSpeechEngineTest, AnEngineThatAnswersPastTheBoundIsUsedFromThen) {
  side->holdStart = true;
  start({.ready = 50ms, .stop = 50ms});
  ASSERT_TRUE(engine->speak(QStringLiteral("Hola")).error);

  side->answerAgain();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->voices().error; }, kHangBoundMs));
  EXPECT_FALSE(engine->speak(QStringLiteral("Otra")).error);
  EXPECT_TRUE(eventsBecome({QStringLiteral("started")})) << events.join(QLatin1Char('|')).toStdString();
}

// Trying again while the first try still waits on the server starts no second engine: the wait
// for readiness simply begins anew.
TEST_F(OffThreadSpeechEngineTest, TryingAgainWaitsForTheServerOnceMore) {
  side->holdStart = true;
  start({.ready = 50ms, .stop = 50ms});
  ASSERT_TRUE(engine->unavailable());

  engine->startAgain();
  EXPECT_FALSE(engine->isReady());
  bool settled = false;
  engine->whenReady([&settled] { settled = true; });
  side->answerAgain();
  // Past the new bound first or not, the answer makes the engine usable.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settled && !engine->unavailable(); }, kHangBoundMs));
  EXPECT_FALSE(engine->speak(QStringLiteral("Hola")).error);
  EXPECT_TRUE(eventsBecome({QStringLiteral("started")})) << events.join(QLatin1Char('|')).toStdString();
}

TEST_F(OffThreadSpeechEngineTest, CallsReachTheEngineInOrderOnItsOwnThread) {
  start({});
  EXPECT_EQ(engine->voices().value, (QList<SpeechVoice>{{QStringLiteral("Jorge"), QStringLiteral("es-MX")}}));
  engine->setVolume(1.0);
  engine->setLanguage(QStringLiteral("es-MX"));
  engine->setVoice({QStringLiteral("Jorge"), QStringLiteral("es-MX")});
  engine->setPitch(0.8);
  engine->setRate(0.5);
  engine->speak(QString());
  // A text the engine refused ends as an error on the caller's side.
  ASSERT_TRUE(eventsBecome({QStringLiteral("error nothing to say")})) << events.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(side->seen(), (QStringList{QStringLiteral("volume 1"), QStringLiteral("language es-MX"), QStringLiteral("voice Jorge"),
                                       QStringLiteral("pitch 0.8"), QStringLiteral("rate 0.5"), QStringLiteral("speak ")}));
  EXPECT_NE(side->thread, QThread::currentThread());
}

}  // namespace
