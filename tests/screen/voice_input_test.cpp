// The microphone on the main screen: listening through the voice service over a scripted
// recogniser, partial and final results, levels, the recogniser stopping by itself, and the
// button while the assistant speaks.
#include "screen_fixture.h"

#include "platform/scripted_speech_recognizer.h"
#include "services/speech/voice_recognition_service.h"
#include "support/hang_bound.h"

namespace {

using namespace std::chrono_literals;

// Runs the screen's microphone against a real VoiceRecognitionService whose recogniser is
// scripted, so a test decides when words, levels and statuses arrive. SetUp installs the service
// as the shared instance before any screen starts; a test then starts listening, sends events
// through `recognizer`, and reads the outcome from the screen's state and from the ordered list in
// `services->calls`.
class VoiceInputTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    auto scripted = std::make_unique<ScriptedSpeechRecognizer>();
    // Taken before the move: the service owns the recogniser from then on, so this pointer is good
    // only while `voice` holds the service.
    recognizer = scripted.get();
    voice = std::make_shared<VoiceRecognitionService>(std::move(scripted));
    // Short ticks keep the simulated listening well within the test's wait.
    voice->setSimulationTickInterval(1ms);
    VoiceRecognitionService::setInstance(voice);
  }

  void TearDown() override {
    // The base fixture goes down while the voice service is still installed; only then is the
    // instance cleared.
    ScreenTest::TearDown();
    VoiceRecognitionService::setInstance(nullptr);
  }

  // Availability is set before init() and the screen starts after it; passing false leads to the
  // simulated listening.
  void startListening(bool recogniserAvailable = true) {
    recognizer->available = recogniserAvailable;
    QCoro::waitFor(voice->init());
    startScreen();
    QCoro::waitFor(state->_toggleMic());
  }

  ScriptedSpeechRecognizer* recognizer = nullptr;
  std::shared_ptr<VoiceRecognitionService> voice;
};

TEST_F(VoiceInputTest, PartialWordsFillTheInputAndTheFinalOneIsAskedAsAVoiceQuestion) {
  answerChat(QStringLiteral("Hoy vendiste **S/ 420.50**."));
  startListening();
  EXPECT_EQ(services->calls, (QStringList{"stop", "listening-sound"}));
  EXPECT_TRUE(state->isListening());
  EXPECT_EQ(state->mascotState(), MascotState::listening);
  // 0.25 is the level before the recogniser reports one; a reported 0 then gives 0.5, so reported
  // levels are rescaled.
  EXPECT_EQ(state->soundLevel(), 0.25);

  recognizer->sendSoundLevel(0);
  EXPECT_EQ(state->soundLevel(), 0.5);
  // Misheard words are corrected in partial results too: "salir cuando" reaches the input as
  // "saber cuánto", in lower case.
  recognizer->sendResult(QStringLiteral("Quiero salir cuando"), false);
  EXPECT_EQ(state->inputController()->text(), "quiero saber cuánto");
  EXPECT_TRUE(state->isListening());

  services->calls.clear();
  recognizer->sendResult(QStringLiteral("Quiero salir cuando vendí "), true);
  EXPECT_FALSE(state->isListening());
  EXPECT_FALSE(voice->isListening());
  EXPECT_EQ(recognizer->stopCalls, 1);
  // Only the first two calls are compared, because the turn that follows may add its own.
  EXPECT_EQ(services->calls.mid(0, 2), (QStringList{"stop-listening", "stop-listening-sound"}));
  // A voice question plays no pop of its own.
  EXPECT_FALSE(services->calls.contains("pop"));
  ASSERT_TRUE(waitIdleTurn());
  // The answer is last once the turn is idle, so the question is the one before it.
  const ChatMessage& question = state->messages().at(state->messages().size() - 2);
  EXPECT_EQ(question.text, "quiero saber cuánto vendí");
  EXPECT_TRUE(question.isVoice);
  EXPECT_EQ(state->messages().last().text, "Hoy vendiste **S/ 420.50**.");
  // Levels that come after the listening never move the screen's level.
  recognizer->sendSoundLevel(10);
  EXPECT_EQ(state->soundLevel(), 0);
}

TEST_F(VoiceInputTest, ARecogniserThatStopsByItselfEndsTheListeningAndKeepsTheWords) {
  startListening();
  recognizer->sendResult(QStringLiteral("cuánto vendí"), false);
  services->calls.clear();
  recognizer->sendStatus(QStringLiteral("done"));
  EXPECT_FALSE(state->isListening());
  EXPECT_EQ(state->mascotState(), MascotState::idle);
  EXPECT_EQ(state->soundLevel(), 0);
  EXPECT_EQ(state->inputController()->text(), "cuánto vendí");
  EXPECT_EQ(services->calls, (QStringList{"stop-listening", "stop-listening-sound"}));
  // The kept words stay in the input as a draft: no question joins the one message already there.
  EXPECT_EQ(state->messages().size(), 1);
}

TEST_F(VoiceInputTest, AnEmptyFinalResultSendsNothingAndKeepsListeningUntilTheButton) {
  startListening();
  recognizer->sendResult(QStringLiteral("   "), true);
  EXPECT_TRUE(state->isListening());
  EXPECT_EQ(state->messages().size(), 1);
  QCoro::waitFor(state->_toggleMic());
  EXPECT_FALSE(state->isListening());
  EXPECT_FALSE(voice->isListening());
  EXPECT_EQ(state->mascotState(), MascotState::idle);
}

TEST_F(VoiceInputTest, WithoutARecogniserTheSimulatedListeningAsksTheNextCannedQuestion) {
  answerChat(QStringLiteral("Te pagaron recién."));
  startListening(false);
  EXPECT_TRUE(state->isListening());
  // At least two, since the answer may already have followed the question; index 1 is the question
  // either way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state->messages().size() >= 2; }, kHangBoundMs));
  EXPECT_FALSE(state->isListening());
  EXPECT_EQ(state->messages().at(1).text, "¿Qué me pagaron recién?");
  EXPECT_TRUE(state->messages().at(1).isVoice);
  EXPECT_EQ(services->calls.count("stop-listening-sound"), 1);
  ASSERT_TRUE(waitIdleTurn());
}

TEST_F(VoiceInputTest, TheButtonWhileSpeakingStopsTheSpeechAndReturnsToIdle) {
  startScreen();
  QCoro::waitFor(services->speak(QStringLiteral("Hola")));
  ASSERT_TRUE(state->isSpeaking());
  services->calls.clear();
  QCoro::waitFor(state->_toggleMic());
  // Exactly one call: the press only silences the speech, with no listening sound and no listen
  // request.
  EXPECT_EQ(services->calls, QStringList{"stop"});
  EXPECT_FALSE(state->isSpeaking());
  EXPECT_FALSE(state->isListening());
  EXPECT_EQ(state->mascotState(), MascotState::idle);
  EXPECT_EQ(recognizer->listenCalls, 0);
}

}  // namespace
