/*
 * Tests VoiceRecognitionService with a scripted recogniser that the service owns and the fixture
 * steers through a plain pointer. A test usually initialises the service, starts listening, and
 * then sends results, statuses, errors or sound levels as the recogniser would. What the service
 * passes on is gathered in the fixture's results, levels and log lines. When the recogniser is
 * unavailable or refuses to listen, the service simulates listening on a timer, and the tests wait
 * for it to stop.
 */
#include "core/debug_log.h"
#include "core/random.h"
#include "platform/scripted_speech_recognizer.h"
#include "services/speech/voice_recognition_service.h"
#include "support/hang_bound.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class VoiceRecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the values drawn from Random the same on every run. It is installed
    // before the service is created.
    Random::setInstance(std::make_shared<SeededRandom>(7));
    DebugLog::setSink([this](const QString& line) { logLines.append(line); });
    auto scripted = std::make_unique<ScriptedSpeechRecognizer>();
    // The pointer is taken before the move, because the unique_ptr is null afterwards. It stays
    // usable only while the service keeps the recogniser.
    recognizer = scripted.get();
    service = std::make_unique<VoiceRecognitionService>(std::move(scripted));
    // The simulated listening runs its 25 ticks in a few milliseconds.
    service->setSimulationTickInterval(1ms);
  }

  // Both settings are global and would reach later tests. The sink also points at this fixture, so
  // it must be gone before the fixture is.
  void TearDown() override {
    DebugLog::setSink(nullptr);
    Random::setInstance(nullptr);
  }

  // Returns once listening has started, not when it ends. Results and levels keep arriving through
  // the callbacks afterwards, so the fixture must outlive the listening.
  void listen() {
    QCoro::waitFor(service->startListening([this](const QString& text, bool isFinal) { results.append({text, isFinal}); },
                                           [this](double level) { levels.append(level); }));
  }

  // Runs the simulated listening to its end.
  void untilStopped() { ASSERT_TRUE(QTest::qWaitFor([this] { return !service->isListening(); }, kHangBoundMs)); }

  ScriptedSpeechRecognizer* recognizer = nullptr;
  std::unique_ptr<VoiceRecognitionService> service;
  QList<std::pair<QString, bool>> results;
  QList<double> levels;
  QStringList logLines;
};

TEST_F(VoiceRecognitionTest, ListensWithTheRecognisersOptionsAndFixesWhatItHears) {
  ASSERT_TRUE(QCoro::waitFor(service->init()));
  listen();
  ASSERT_TRUE(recognizer->lastOptions.has_value());
  const RecognitionOptions& options = *recognizer->lastOptions;
  EXPECT_TRUE(options.partialResults);
  EXPECT_EQ(options.listenMode, QStringLiteral("confirmation"));
  EXPECT_TRUE(options.cancelOnError);
  EXPECT_FALSE(options.onDevice);
  EXPECT_EQ(options.sampleRate, 0);
  EXPECT_FALSE(options.autoPunctuation);
  EXPECT_FALSE(options.hapticFeedback);
  EXPECT_TRUE(options.localeId.isEmpty());
  EXPECT_FALSE(options.listenForMs || options.pauseForMs);
  EXPECT_TRUE(service->isListening());

  recognizer->sendResult(QStringLiteral("Quiero salir cuando"), false);
  recognizer->sendResult(QStringLiteral("Quiero salir cuando vendí"), true);
  recognizer->sendSoundLevel(0);
  recognizer->sendSoundLevel(-25);
  // Partial and final texts are both corrected: "Quiero salir cuando" becomes "quiero saber
  // cuánto", in lower case and with the accent.
  EXPECT_EQ(results, (QList<std::pair<QString, bool>>{{"quiero saber cuánto", false}, {"quiero saber cuánto vendí", true}}));
  // Zero decibels is the middle of the range, (0 + 10) / 20 = 0.5. For -25 the same sum gives
  // -0.75, which is held at 0.
  EXPECT_EQ(levels, (QList<double>{0.5, 0.0}));
}

TEST_F(VoiceRecognitionTest, StopStopsAListeningRecogniserAndIgnoresItsError) {
  QCoro::waitFor(service->init());
  listen();
  // The recogniser's stop now fails, but listening must still end and nothing may be logged.
  recognizer->stopError = QStringLiteral("already stopped");
  QCoro::waitFor(service->stopListening());
  EXPECT_EQ(recognizer->stopCalls, 1);
  EXPECT_FALSE(service->isListening());
  QCoro::waitFor(service->stopListening());
  // The count stays at 1, because a second stop finds nothing listening and leaves the recogniser
  // alone.
  EXPECT_EQ(recognizer->stopCalls, 1);
  EXPECT_TRUE(logLines.isEmpty());
}

// One way the recogniser can end the listening, with the single line the service must log for it.
struct EndingCase {
  const char* name;
  void (*end)(ScriptedSpeechRecognizer&);
  const char* logLine;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class ListeningEnds : public VoiceRecognitionTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ListeningEnds, WithoutAFinalResultAndTellsTheScreen) {
  QCoro::waitFor(service->init());
  listen();
  // The spy is created after listening began, so the signal for the start is not counted and
  // exactly one change remains.
  QSignalSpy changes(service.get(), &VoiceRecognitionService::listeningChanged);
  GetParam().end(*recognizer);
  // No events are run between the recogniser's message and this check, so the service must react
  // within the call itself.
  EXPECT_FALSE(service->isListening());
  ASSERT_EQ(changes.size(), 1);
  // The signal's first argument is the new listening state, which is false at the end.
  EXPECT_FALSE(changes.at(0).at(0).toBool());
  EXPECT_EQ(logLines, QStringList{QString::fromUtf8(GetParam().logLine)});
}

const EndingCase kEndings[] = {
    {"Done", [](ScriptedSpeechRecognizer& r) { r.sendStatus(QStringLiteral("done")); }, "[VoiceRecognition] Status: done"},
    {"NotListening", [](ScriptedSpeechRecognizer& r) { r.sendStatus(QStringLiteral("notListening")); },
     "[VoiceRecognition] Status: notListening"},
    {"Error", [](ScriptedSpeechRecognizer& r) { r.sendError(QStringLiteral("error_no_match")); },
     "[VoiceRecognition] Error: error_no_match"},
};

INSTANTIATE_TEST_SUITE_P(Recogniser, ListeningEnds, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// Only an ending status may clear the listening state; "listening" must leave it as it is.
TEST_F(VoiceRecognitionTest, OtherStatusesKeepListening) {
  QCoro::waitFor(service->init());
  listen();
  recognizer->sendStatus(QStringLiteral("listening"));
  EXPECT_TRUE(service->isListening());
}

TEST_F(VoiceRecognitionTest, WithoutARecogniserListeningIsSimulated) {
  recognizer->available = false;
  EXPECT_FALSE(QCoro::waitFor(service->init()));
  listen();
  // The recogniser must not be asked to listen at all once initialisation has found it
  // unavailable.
  EXPECT_EQ(recognizer->listenCalls, 0);
  EXPECT_TRUE(service->isListening());
  untilStopped();
  EXPECT_EQ(results, (QList<std::pair<QString, bool>>{{"¿Qué me pagaron recién?", true}}));
  // Each of the 25 ticks reports one level, and the question arrives once, as a final result
  // without partial ones.
  EXPECT_EQ(levels.size(), 25);
  for (double level : levels) {
    EXPECT_GE(level, 0.2);
    EXPECT_LE(level, 0.9);
  }
  // Two neighbouring levels must differ, so a constant level inside the range would not pass.
  EXPECT_NE(levels.at(0), levels.at(1));

  // Cleared so that the next check sees only the second run, which must move on to the next
  // question.
  results.clear();
  listen();
  untilStopped();
  EXPECT_EQ(results, (QList<std::pair<QString, bool>>{{"Los últimos pagos que me hicieron", true}}));
}

TEST_F(VoiceRecognitionTest, AStoppedSimulationSkipsItsQuestionAndTheSeventhStartsOver) {
  recognizer->available = false;
  QCoro::waitFor(service->init());
  // With an hour between ticks no tick can come before the stop, so these six runs deliver no
  // question.
  service->setSimulationTickInterval(1h);
  for (int i = 0; i < 6; ++i) {
    listen();
    QCoro::waitFor(service->stopListening());
  }
  // Each stopped run still uses up its question, and the index itself is not wrapped. At 6 the
  // next run gives the first question again, which fits six questions and 6 % 6 = 0.
  EXPECT_EQ(service->demoIndex(), 6);
  service->setSimulationTickInterval(1ms);
  listen();
  untilStopped();
  EXPECT_EQ(results, (QList<std::pair<QString, bool>>{{"¿Qué me pagaron recién?", true}}));
}

TEST_F(VoiceRecognitionTest, ARecogniserThatRefusesToListenIsReplacedBySimulation) {
  QCoro::waitFor(service->init());
  recognizer->listenError = QStringLiteral("microphone busy");
  listen();
  // The refusal is logged, and the same startListening call goes on with the simulation, so the
  // caller sees no error.
  EXPECT_EQ(logLines, QStringList{"[VoiceRecognition] startListening failed: microphone busy"});
  untilStopped();
  EXPECT_EQ(results.size(), 1);
  EXPECT_TRUE(results.first().second);
}

TEST_F(VoiceRecognitionTest, AFailedInitialisationFallsBackForGood) {
  recognizer->initializeError = QStringLiteral("no permission");
  EXPECT_FALSE(QCoro::waitFor(service->init()));
  EXPECT_EQ(logLines, QStringList{"[VoiceRecognition] Init failed, using smart fallback: no permission"});
  // The cause of the failure is removed, yet the second init must still return false: the first
  // failure is remembered for the life of the service.
  recognizer->initializeError.reset();
  EXPECT_FALSE(QCoro::waitFor(service->init()));
  EXPECT_FALSE(service->isAvailable());
}

struct LevelCase {
  const char* name;
  double decibels;
  double level;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// Needs no fixture, as the conversion is a static function without a recogniser or a service
// object.
class SoundLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SoundLevel, MapsDecibelsOntoZeroToOne) {
  EXPECT_DOUBLE_EQ(VoiceRecognitionService::levelFromDecibels(GetParam().decibels), GetParam().level);
}

// The cases lie at both ends of the range, beyond them and between them. From -10 to 10 the level
// rises evenly, so 5 gives (5 + 10) / 20 = 0.75, while -30 and 40 are held at 0 and 1.
INSTANTIATE_TEST_SUITE_P(Decibels, SoundLevel,
                         ::testing::Values(LevelCase{"FarBelow", -30, 0}, LevelCase{"Floor", -10, 0}, LevelCase{"Middle", 0, 0.5},
                                           LevelCase{"Loud", 5, 0.75}, LevelCase{"Ceiling", 10, 1}, LevelCase{"FarAbove", 40, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
