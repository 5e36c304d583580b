/*
 * Drives AudioService over scripted players and a scripted engine, so calls, notices and log lines
 * can be compared exactly and in order without a sound device. The service is made at the first
 * audio() call and picks its voice during initialisation, so tests set voices, preferences and
 * engine problems before that. Engine events are queued and reach the service at deliverEvents(),
 * which separates what speak() announces itself from what the engine reports. SpeechScale and
 * UtteranceTracker are checked on their own, and the closing tests replace the scheduler to run
 * time limits by hand.
 */
#include "audio_fixture.h"
#include "core/clock.h"
#include "platform/utterance_tracker.h"

namespace {

// ---- Voice choice ----

struct VoiceChoiceCase {
  // Becomes part of the test name too, so it may hold letters, digits and underscores but no
  // spaces.
  const char* name;
  const char* storedProfile;  // nullptr: no preference
  // The order matters: with no better match, the first Spanish voice is taken.
  QList<SpeechVoice> voices;
  const char* expectedVoice;  // nullptr: none chosen
  // Expected even when no voice is chosen, because the engine still gets a language.
  const char* expectedLocale;
  double expectedPitch;
  double expectedRate;
};
void PrintTo(const VoiceChoiceCase& c, std::ostream* os) { *os << c.name; }

class VoiceChoice : public AudioFixture, public ::testing::WithParamInterface<VoiceChoiceCase> {};

TEST_P(VoiceChoice, FollowsTheProfile) {
  const VoiceChoiceCase& c = GetParam();
  // Preference and voices must be in place before initialized(), as the profile is read and the
  // voice chosen on that path.
  if (c.storedProfile) preferences->setString(QStringLiteral("ixa_voice_profile"), QString::fromUtf8(c.storedProfile));
  engine.installedVoices = c.voices;
  initialized();

  if (c.expectedVoice) {
    const SpeechVoice expected{QString::fromUtf8(c.expectedVoice), QString::fromUtf8(c.expectedLocale)};
    ASSERT_TRUE(audio().selectedVoice().has_value());
    EXPECT_EQ(*audio().selectedVoice(), expected);
    // The choice must reach the engine as well as being remembered by the service.
    EXPECT_TRUE(engine.calls.contains(QStringLiteral("voice %1 %2").arg(expected.name, expected.locale)));
  } else {
    EXPECT_FALSE(audio().selectedVoice().has_value());
    // Without a choice the engine keeps its own default: no voice call at all, not one with an
    // empty name.
    EXPECT_TRUE(engine.calls.filter(QStringLiteral("voice ")).isEmpty());
  }
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("language ") + QString::fromUtf8(c.expectedLocale))) << engine.calls.join(" | ").toStdString();
  EXPECT_DOUBLE_EQ(audio().pitch(), c.expectedPitch);
  EXPECT_DOUBLE_EQ(audio().rate(), c.expectedRate);
  // The last pitch sent is the one that counts for speech, so earlier pitch calls would not
  // matter.
  EXPECT_EQ(engine.calls.filter(QStringLiteral("pitch ")).last(), QStringLiteral("pitch ") + QString::number(c.expectedPitch));
}

// With no stored profile a male voice is looked for: if one is found the pitch is 0.84, otherwise
// it drops to 0.64 to deepen whatever voice was taken. Locale weighs more than list order, so
// "Raul" in es-MX beats "Jorge" in es-ES, and a network voice in es-MX beats a local one in es-ES.
// A voice without a locale counts as Spanish by its name and is given es-US. A stored value that
// is no known id gets the default pitch and rate, and "clara" keeps 1.05 whether or not a female
// name turns up.
const VoiceChoiceCase kVoiceChoices[] = {
    {"MaleKeywordInAPreferredLocale", nullptr, {{"Jorge", "es-ES"}, {"Raul", "es-MX"}}, "Raul", "es-MX", 0.84, 0.5},
    {"NoMaleVoiceFallsBackToTheLocale", nullptr, {{"Spanish (Spain)", "es-ES"}, {"Lucía", "es-MX"}}, "Lucía", "es-MX", 0.64, 0.5},
    {"NoMaleVoiceNorPreferredLocaleTakesTheFirst", nullptr, {{"Spanish (Spain)", "es-ES"}, {"Lucía", "es-AR"}},
     "Spanish (Spain)", "es-ES", 0.64, 0.5},
    {"NetworkMaleVoiceOnlyInTheSecondPass", nullptr, {{"Jorge Network", "es-MX"}, {"Diego", "es-ES"}}, "Jorge Network", "es-MX", 0.84, 0.5},
    {"LatinAmericanMaleVoice", nullptr, {{"Carlos", "es-ES"}, {"Pablo", "es-419"}}, "Pablo", "es-419", 0.84, 0.5},
    {"NonSpanishVoicesAreLeftOut", nullptr, {{"Carlos", "en-US"}, {"Paloma", "es-PE"}}, "Paloma", "es-PE", 0.64, 0.5},
    {"SpanishInTheNameWithoutLocale", nullptr, {{"Spanish Latin", ""}}, "Spanish Latin", "es-US", 0.64, 0.5},
    {"FemaleProfile", "clara", {{"Jorge", "es-MX"}, {"Paulina", "es-MX"}}, "Paulina", "es-MX", 1.05, 0.5},
    {"FemaleProfileWithoutFemaleName", "clara", {{"Jorge", "es-ES"}, {"Diego", "es-US"}}, "Diego", "es-US", 1.05, 0.5},
    {"StoredProfileId", "openai_hd", {{"Mateo", "es-US"}}, "Mateo", "es-US", 0.78, 0.48},
    {"StoredProfileNameIsNoId", "openaiHd", {{"Mateo", "es-US"}}, "Mateo", "es-US", 0.84, 0.5},
    {"NoVoices", nullptr, {}, nullptr, "es-US", 0.64, 0.5},
    {"NoVoicesFemaleProfile", "clara", {{"English", "en-GB"}}, nullptr, "es-US", 1.05, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Profiles, VoiceChoice, ::testing::ValuesIn(kVoiceChoices),
                         [](const auto& info) { return std::string(info.param.name); });

using AudioServiceTest = AudioFixture;

// Six queries are two rounds of three tries. The fixture sets the retry delay to zero, so the test
// does not wait between them. With no voice chosen, speak() leaves out both language and voice and
// sends pitch and rate alone.
TEST_F(AudioServiceTest, WithoutVoicesDiscoveryTriesThreeTimesTwiceAndSpeechSetsNoVoice) {
  initialized();
  EXPECT_EQ(engine.voiceQueries, 6);
  engine.calls.clear();
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  EXPECT_EQ(engine.calls, (QStringList{"stop", "pitch 0.64", "rate 0.5", "speak Hola"}));
}

// The second initialized() must add nothing: one voice query and a single set of calls. The first
// query already finds a voice, so there is no retry. The list also fixes the order, with the
// language set before the voice.
TEST_F(AudioServiceTest, InitialisationConfiguresThePlayersAndRunsOnce) {
  engine.installedVoices = {{"Raul", "es-MX"}};
  initialized();
  initialized();
  EXPECT_EQ(cuePlayer->calls, (QStringList{"lowLatency true", "volume 0.9"}));
  EXPECT_EQ(effectsPlayer->calls, (QStringList{"lowLatency true", "volume 0.85"}));
  EXPECT_EQ(engine.voiceQueries, 1);
  EXPECT_EQ(engine.calls, (QStringList{"volume 1", "rate 0.5", "language es-MX", "voice Raul es-MX", "pitch 0.84"}));
}

TEST_F(AudioServiceTest, AFailingPlayerEndsTheInitialisationWithAWarning) {
  // Makes the service now, because cuePlayer is null until then.
  audio();
  cuePlayer->failures.insert(QStringLiteral("setVolume"), QStringLiteral("no device"));
  initialized();
  // A failure part-way still counts as initialised, so later calls do not run into the same player
  // again. The steps after it are skipped, which is why no voice was queried.
  EXPECT_TRUE(audio().isInitialized());
  EXPECT_EQ(logLines, QStringList{"[AudioService] Init warning: no device"});
  EXPECT_EQ(engine.voiceQueries, 0);
}

TEST_F(AudioServiceTest, SpeakInitialisesTheServiceFirst) {
  engine.installedVoices = {{"Raul", "es-MX"}};
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  EXPECT_TRUE(audio().isInitialized());
  // The first five calls are the initialisation, the rest belong to the speech itself. Settings
  // must therefore reach the engine before the text does.
  EXPECT_EQ(engine.calls.mid(0, 5), (QStringList{"volume 1", "rate 0.5", "language es-MX", "voice Raul es-MX", "pitch 0.84"}));
  EXPECT_EQ(engine.spoken(), QStringList{"Hola"});
}

// Losing the voice list must cost no more than the choice of voice; the text is still spoken with
// the engine's own.
TEST_F(AudioServiceTest, VoiceDiscoveryFailureIsLoggedAndSpeechStillWorks) {
  engine.failures.insert(QStringLiteral("voices"), QStringLiteral("engine gone"));
  initialized();
  EXPECT_TRUE(logLines.contains(QStringLiteral("[AudioService] Voice discovery warning: engine gone")));
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  EXPECT_EQ(engine.spoken(), QStringList{"Hola"});
}

TEST_F(AudioServiceTest, InitialisationWaitsForAnEngineStillReachingItsServer) {
  engine.ready = false;
  engine.installedVoices = {{"Raul", "es-MX"}};
  // The coroutine starts at once and suspends while the engine is not ready. It is kept in a
  // variable so that the test can look at the half-done state and await the same run afterwards.
  auto pending = audio().init();
  QCoreApplication::processEvents();
  EXPECT_FALSE(audio().isInitialized());
  // No query yet: asking an engine that is still connecting could return an empty list and leave
  // the service without a voice.
  EXPECT_EQ(engine.voiceQueries, 0);
  engine.becomeReady();
  QCoro::waitFor(std::move(pending));
  EXPECT_TRUE(audio().isInitialized());
  EXPECT_EQ(audio().selectedVoice(), (SpeechVoice{"Raul", "es-MX"}));
}

// ---- An engine that could not reach its server at start ----

class UnavailableSpeechTest : public AudioFixture {
 protected:
  // The order matters. The fixed clock goes in before audio() makes the service, so pauses are
  // measured on it, and the engine's problem and the notice handler are set before initialisation
  // meets them.
  void SetUp() override {
    AudioFixture::SetUp();
    Clock::setInstance(clock);
    engine.installedVoices = {{"Raul", "es-MX"}};
    engine.problem = QStringLiteral("the speech server did not answer in time");
    audio().onSpeechUnavailable = [this] { ++toldUnavailable; };
    initialized();
  }
  // Takes the fixed clock out before the base class clears the rest, so the next test does not
  // inherit it.
  void TearDown() override {
    Clock::setInstance(nullptr);
    AudioFixture::TearDown();
  }
  void reply(const QString& text) { QCoro::waitFor(audio().speak(text)); }

  // Milliseconds. Time stands still except where a test calls advance(), which makes the limits of
  // a pause exact.
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(1'000'000);
  // Counts notices to the user, to tell one notice from one per reply.
  int toldUnavailable = 0;
};

// The clock does not move between the replies, so the engine is not tried again and the second
// reply repeats no notice.
TEST_F(UnavailableSpeechTest, RepliesAreNotReadAndTheUserIsToldOnce) {
  reply(QStringLiteral("Uno"));
  reply(QStringLiteral("Dos"));
  EXPECT_TRUE(engine.spoken().isEmpty());
  EXPECT_EQ(toldUnavailable, 1);
  EXPECT_EQ(engine.startTries, 0) << "the first try waits for its pause";
  // Each reply ends at once, so the screen stops showing it as spoken.
  EXPECT_EQ(notices, (QStringList{"end", "end"}));
}

TEST_F(UnavailableSpeechTest, TheEngineIsTriedAgainAtAReplyAfterAGrowingPause) {
  // Moves the clock, asks for one reply and returns how many start tries that reply caused, so
  // each line below reads as "after this long, this many".
  const auto repliesTrying = [this](qint64 afterMs) {
    clock->advance(afterMs);
    const int before = engine.startTries;
    reply(QStringLiteral("Hola"));
    return engine.startTries - before;
  };
  // The pauses are 30, 60 and 120 seconds. The first is checked one millisecond short and then
  // exactly, the second at its half and its end, the third again one millisecond short. The
  // replies that come too early do not restart the pause: after 119'999 ms without a try, a single
  // millisecond more is enough.
  EXPECT_EQ(repliesTrying(29'999), 0);
  EXPECT_EQ(repliesTrying(1), 1);
  EXPECT_EQ(repliesTrying(30'000), 0) << "the pause has doubled";
  EXPECT_EQ(repliesTrying(30'000), 1);
  EXPECT_EQ(repliesTrying(119'999), 0);
  EXPECT_EQ(repliesTrying(1), 1);
  EXPECT_TRUE(engine.spoken().isEmpty());
  // Failed tries do not repeat the notice, however many there are.
  EXPECT_EQ(toldUnavailable, 1);
}

TEST_F(UnavailableSpeechTest, AnEngineThatAnswersLaterSpeaksWithTheChosenVoice) {
  // The server answers the next try: the voice is chosen then, and the reply is read.
  clock->advance(30'000);
  engine.reachesServerOnStart = true;
  reply(QStringLiteral("Hola"));
  EXPECT_EQ(engine.startTries, 1);
  EXPECT_EQ(audio().selectedVoice(), (SpeechVoice{"Raul", "es-MX"}));
  EXPECT_EQ(engine.spoken(), QStringList{"Hola"});
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("voice Raul es-MX")));
  // Initialisation already met the problem but told nobody. The notice waits for a reply that
  // cannot be read, and this one could.
  EXPECT_EQ(toldUnavailable, 0);
}

// The clock does not advance here, so the second reply falls within the pause. It is still read,
// because the service looks at the engine's state before it thinks of starting it, and the voice
// skipped at initialisation is chosen at that point.
TEST_F(UnavailableSpeechTest, AnEngineThatCameUpByItselfIsSetUpAtTheNextReply) {
  reply(QStringLiteral("Uno"));
  engine.problem.reset();
  reply(QStringLiteral("Dos"));
  EXPECT_EQ(engine.startTries, 0);
  EXPECT_EQ(engine.spoken(), QStringList{"Dos"});
  EXPECT_EQ(audio().selectedVoice(), (SpeechVoice{"Raul", "es-MX"}));
}

// ---- Speaking ----

class SpeakingTest : public AudioFixture {
 protected:
  // Initialises up front and clears the recorded calls, so that the lists in the tests below hold
  // what speaking itself does.
  void SetUp() override {
    AudioFixture::SetUp();
    engine.installedVoices = {{"Raul", "es-MX"}};
    initialized();
    engine.calls.clear();
  }
};

TEST_F(SpeakingTest, AnUtteranceIsAnnouncedAtItsStartAndEndsWithTheEngine) {
  QCoro::waitFor(audio().speak(QStringLiteral("**Hola** Ana")));
  // Any earlier speech is stopped first, and all settings are sent again before the text, which
  // arrives without its bold marks.
  EXPECT_EQ(engine.calls, (QStringList{"stop", "language es-MX", "voice Raul es-MX", "pitch 0.84", "rate 0.5", "speak Hola Ana"}));
  deliverEvents();
  // Two starts for one utterance: one from speak() itself, one when the engine reports that it
  // began.
  EXPECT_EQ(notices, (QStringList{"start", "start"}));
  engine.finishUtterance();
  EXPECT_EQ(notices, (QStringList{"start", "start", "end"}));
}

// Starting the second text stops the first, and the engine reports that as a cancel. Passed on, it
// would show as an end while the second text is being spoken.
TEST_F(SpeakingTest, SpeakingOverSpeechSwallowsTheCancelOfTheFirst) {
  QCoro::waitFor(audio().speak(QStringLiteral("Uno")));
  deliverEvents();
  QCoro::waitFor(audio().speak(QStringLiteral("Dos")));
  deliverEvents();
  // Two starts for each text and no end between them.
  EXPECT_EQ(notices, (QStringList{"start", "start", "start", "start"}));
  EXPECT_EQ(engine.spoken(), (QStringList{"Uno", "Dos"}));
  engine.finishUtterance();
  EXPECT_EQ(notices.last(), QStringLiteral("end"));
}

// A plain stop() gives the end notice even when idle, so a screen that still shows speech is put
// right. stop(false) does the same work silently, and the count stays at one.
TEST_F(SpeakingTest, StopAnnouncesTheEndEvenWhenNothingSpeaks) {
  QCoro::waitFor(audio().stop());
  EXPECT_EQ(notices, QStringList{"end"});
  EXPECT_EQ(speechPlayer->calls, QStringList{"stop"});
  QCoro::waitFor(audio().stop(false));
  EXPECT_EQ(notices, QStringList{"end"});
}

// Unlike a replaced text, a muted one has no successor, so the engine's cancel is let through. The
// first end comes from the stop, the second from the engine once its events are delivered.
TEST_F(SpeakingTest, MutingWhileSpeakingEndsTwiceStopAndTheEnginesCancel) {
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  deliverEvents();
  notices.clear();
  audio().toggleMute();
  deliverEvents();
  EXPECT_TRUE(audio().isMuted());
  EXPECT_EQ(notices, (QStringList{"end", "end"}));
}

TEST_F(SpeakingTest, WhileMutedNothingSoundsAndNoNoticeIsGiven) {
  audio().toggleMute();
  // Muting stops speech and gives its own end notice, so the records are cleared before the silent
  // part begins.
  notices.clear();
  engine.calls.clear();
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  // These three use both sound players, so the mute is checked on each of them and not just on the
  // one for effects.
  for (auto play : {&AudioService::playPop, &AudioService::playSuccess, &AudioService::playListening})
    QCoro::waitFor((audio().*play)());
  QCoro::waitFor(audio().playChatIncoming(true));
  deliverEvents();
  EXPECT_TRUE(notices.isEmpty());
  // Not even a stop reaches the engine: a muted speak() returns before touching it.
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_TRUE(effectsPlayer->played().isEmpty());
  EXPECT_TRUE(cuePlayer->played().isEmpty());
  audio().toggleMute();
  QCoro::waitFor(audio().playPop());
  EXPECT_EQ(effectsPlayer->played(), QStringList{"sounds/pop.wav"});
}

// Once marks and emoji are removed nothing is left, so no start is announced. Earlier speech still
// has to stop, because the new reply replaces it.
TEST_F(SpeakingTest, ATextWithNothingToSayOnlyStopsEarlierSpeech) {
  QCoro::waitFor(audio().speak(QStringLiteral("** 🎉 **")));
  deliverEvents();
  EXPECT_EQ(engine.calls, QStringList{"stop"});
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SpeakingTest, AQuestionAtTheEndPlaysTheQuestionSound) {
  QCoro::waitFor(audio().speak(QStringLiteral("¿Seguimos?")));
  EXPECT_EQ(effectsPlayer->played(), QStringList{"sounds/question_ask.wav"});
  // Here the question is followed by a statement, so no second sound is added and the list stays
  // at one entry.
  QCoro::waitFor(audio().speak(QStringLiteral("¿Seguimos? Claro.")));
  EXPECT_EQ(effectsPlayer->played(), QStringList{"sounds/question_ask.wav"});
}

// speak() announces the start before the engine has taken the text, so a refusal or an exception
// must be balanced with an end, or the screen would show speech for good. A refusal leaves no log
// line; the exception does.
TEST_F(SpeakingTest, ATextTheEngineRefusesOrFailsStillEnds) {
  engine.takesText = false;
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  EXPECT_EQ(notices, (QStringList{"start", "end"}));
  engine.takesText = true;
  engine.failures.insert(QStringLiteral("speak"), QStringLiteral("busy"));
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  EXPECT_EQ(notices, (QStringList{"start", "end", "start", "end"}));
  EXPECT_EQ(logLines, QStringList{"[AudioService] TTS speak error: busy"});
}

TEST_F(SpeakingTest, RefusedSettingsAreIgnoredAndTheTextIsSpoken) {
  engine.failures.insert(QStringLiteral("setLanguage"), QStringLiteral("no"));
  engine.failures.insert(QStringLiteral("setPitch"), QStringLiteral("no"));
  QCoro::waitFor(audio().speak(QStringLiteral("Hola")));
  // Voice and rate are missing as well, though nothing makes them fail: the refused language and
  // pitch take along the setting that follows them. None of this may keep the text from being
  // spoken, or fill the log.
  EXPECT_EQ(engine.calls, (QStringList{"stop", "speak Hola"}));
  EXPECT_TRUE(logLines.isEmpty());
}

// Two separate sources of an end: an engine error, which is also logged, and the speech player
// finishing its playback.
TEST_F(SpeakingTest, EngineErrorsAndTheSpeechPlayerEndSpeech) {
  engine.reportError(QStringLiteral("synth crashed"));
  speechPlayer->completePlayback();
  EXPECT_EQ(notices, (QStringList{"end", "end"}));
  EXPECT_EQ(logLines, QStringList{"[AudioService] TTS Error: synth crashed"});
}


// ---- Sound effects ----

struct PlayCase {
  const char* name;
  // A plain function pointer, so the table can hold lambdas without captures. It returns the task
  // and the test awaits it.
  QCoro::Task<void> (*play)(AudioService&);
  // Names the player expected to sound; the test requires the other one to stay untouched.
  bool onCuePlayer;
  const char* sound;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class SoundEffects : public AudioFixture, public ::testing::WithParamInterface<PlayCase> {};

// The stop before each play lets a quick second sound start from the beginning. The exact lists
// also show that playing does not initialise the service, since no volume or latency call appears.
TEST_P(SoundEffects, EachRestartsItsPlayer) {
  QCoro::waitFor(GetParam().play(audio()));
  QCoro::waitFor(GetParam().play(audio()));
  ScriptedSoundPlayer* used = GetParam().onCuePlayer ? cuePlayer : effectsPlayer;
  ScriptedSoundPlayer* other = GetParam().onCuePlayer ? effectsPlayer : cuePlayer;
  const QString play = QStringLiteral("play ") + QString::fromUtf8(GetParam().sound);
  EXPECT_EQ(used->calls, (QStringList{"stop", play, "stop", play}));
  EXPECT_TRUE(other->calls.isEmpty());
}

// Sounds for success, thinking and listening go to the cue player, the others to the effects
// player, so an effect does not cut off a cue. An incoming message from the assistant shares the
// question sound, one from a teammate the pop.
const PlayCase kPlays[] = {
    {"Pop", [](AudioService& a) { return a.playPop(); }, false, "sounds/pop.wav"},
    {"QuestionAsk", [](AudioService& a) { return a.playQuestionAsk(); }, false, "sounds/question_ask.wav"},
    {"Download", [](AudioService& a) { return a.playDownload(); }, false, "sounds/download.wav"},
    {"Alert", [](AudioService& a) { return a.playAlert(); }, false, "sounds/alert.wav"},
    {"ChatIncomingFromAssistant", [](AudioService& a) { return a.playChatIncoming(true); }, false, "sounds/question_ask.wav"},
    {"ChatIncomingFromTeammate", [](AudioService& a) { return a.playChatIncoming(false); }, false, "sounds/pop.wav"},
    {"Success", [](AudioService& a) { return a.playSuccess(); }, true, "sounds/success.wav"},
    {"Thinking", [](AudioService& a) { return a.playThinking(); }, true, "sounds/processing.wav"},
    {"Listening", [](AudioService& a) { return a.playListening(); }, true, "sounds/listening.wav"},
    {"StopListening", [](AudioService& a) { return a.playStopListening(); }, true, "sounds/stop_listening.wav"},
};

INSTANTIATE_TEST_SUITE_P(Operations, SoundEffects, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return std::string(info.param.name); });

// The log names the operation that was called, not the sound behind it: a teammate's message plays
// the pop but is logged as playChatIncoming. A failing stop is reported in the same way as a
// failing play.
TEST_F(AudioServiceTest, AFailingSoundIsLoggedWithItsOperation) {
  audio();
  effectsPlayer->failures.insert(QStringLiteral("play"), QStringLiteral("device busy"));
  cuePlayer->failures.insert(QStringLiteral("stop"), QStringLiteral("device gone"));
  QCoro::waitFor(audio().playChatIncoming(false));
  QCoro::waitFor(audio().playThinking());
  EXPECT_EQ(logLines, (QStringList{"[AudioService] playChatIncoming error: device busy",
                                   "[AudioService] playThinking error: device gone"}));
}

// The engine's scale runs from -1 to 1 with 0 as neutral; the application's neutral is 1.0 for
// pitch and 0.5 for rate. Below neutral, pitch is stretched by two, so 0.64 gives (0.64 - 1) * 2 =
// -0.72, while above it the distance is taken as it is and 1.05 gives 0.05. Rate is stretched by
// two: 0.54 gives 0.08. Results outside the range are cut off, so a rate of 1.2 gives 1 instead of
// 1.4.
TEST(SpeechScale, StretchesTheApplicationsScalesAroundNeutral) {
  EXPECT_DOUBLE_EQ(SpeechScale::enginePitch(1.0), 0.0);
  EXPECT_NEAR(SpeechScale::enginePitch(0.64), -0.72, 1e-12);
  EXPECT_NEAR(SpeechScale::enginePitch(1.05), 0.05, 1e-12);
  EXPECT_DOUBLE_EQ(SpeechScale::enginePitch(0.2), -1.0);
  EXPECT_DOUBLE_EQ(SpeechScale::enginePitch(3.0), 1.0);
  EXPECT_DOUBLE_EQ(SpeechScale::engineRate(0.5), 0.0);
  EXPECT_NEAR(SpeechScale::engineRate(0.54), 0.08, 1e-12);
  EXPECT_DOUBLE_EQ(SpeechScale::engineRate(0.0), -1.0);
  EXPECT_DOUBLE_EQ(SpeechScale::engineRate(1.2), 1.0);
}

}  // namespace

namespace {

using TrackerState = UtteranceTracker::State;

struct TrackerCase {
  const char* name;
  // Each step: a state change, or (stop) a stop asked for before it.
  std::vector<std::pair<bool, TrackerState>> steps;
  QStringList expected;
};
void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.name; }

class UtteranceEvents : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(UtteranceEvents, FollowTheEnginesStateChanges) {
  QStringList events;
  const SpeechEngineEvents listener{
      .started = [&] { events.append(QStringLiteral("started")); },
      .completed = [&] { events.append(QStringLiteral("completed")); },
      .cancelled = [&] { events.append(QStringLiteral("cancelled")); },
      .error = {},
  };
  UtteranceTracker tracker;
  for (const auto& [stopFirst, state] : GetParam().steps) {
    // The request comes before the state change it causes, because the tracker has to know of the
    // stop when the engine turns ready.
    if (stopFirst) tracker.stopRequested();
    tracker.stateChanged(state, listener);
  }
  EXPECT_EQ(events, GetParam().expected);
}

// Names for the first half of a step, so the table below reads without bare booleans.
constexpr bool kStop = true;
constexpr bool kChange = false;

// Going from speaking to ready is a completion, unless a stop was asked for in between, which
// makes it a cancel. The request must not outlive its utterance: a stop while already ready leaves
// the next one to complete, and a text spoken after a cancelled one completes as usual. A pause
// reports nothing, and resuming from it is no new start.
const TrackerCase kTracks[] = {
    {"SpokenToTheEnd", {{kChange, TrackerState::Speaking}, {kChange, TrackerState::Ready}}, {"started", "completed"}},
    {"StoppedByUs", {{kChange, TrackerState::Speaking}, {kStop, TrackerState::Ready}}, {"started", "cancelled"}},
    {"StopWhileReadyCancelsNothingLater",
     {{kStop, TrackerState::Ready}, {kChange, TrackerState::Speaking}, {kChange, TrackerState::Ready}},
     {"started", "completed"}},
    {"StopThenSpeakAgain",
     {{kChange, TrackerState::Speaking}, {kStop, TrackerState::Ready}, {kChange, TrackerState::Speaking}, {kChange, TrackerState::Ready}},
     {"started", "cancelled", "started", "completed"}},
    {"PauseAndResumeIsOneUtterance",
     {{kChange, TrackerState::Speaking}, {kChange, TrackerState::Paused}, {kChange, TrackerState::Speaking}, {kChange, TrackerState::Ready}},
     {"started", "completed"}},
    {"RepeatedStateIsNoEvent", {{kChange, TrackerState::Speaking}, {kChange, TrackerState::Speaking}}, {"started"}},
};

INSTANTIATE_TEST_SUITE_P(States, UtteranceEvents, ::testing::ValuesIn(kTracks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- An engine that never reports the end (no audio server) ----

class SpeechEndBoundTest : public SpeakingTest {
 protected:
  // Replaces the scheduler after the service exists but before anything is spoken, so every time
  // limit lands in the list instead of on a real timer.
  void SetUp() override {
    SpeakingTest::SetUp();
    audio().setScheduler([this](std::chrono::milliseconds delay, std::function<void()> work) {
      scheduled.append({delay, std::move(work)});
    });
  }
  // Moves virtual time past every bound set so far.
  void runScheduled() {
    // Empties the list before running anything, so work that schedules more adds to a fresh list
    // and does not disturb the loop.
    const auto due = std::exchange(scheduled, {});
    for (const auto& [delay, work] : due) work();
  }
  QList<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
};

// The engine here never reports an end, so the notice has to come from the time limit.
TEST_F(SpeechEndBoundTest, SpeechWithoutAnEndNoticeEndsAfterATimeFromItsText) {
  const QString text = QStringLiteral("Hoy vendiste 420 soles en 48 tickets.");
  QCoro::waitFor(audio().speak(text));
  deliverEvents();
  ASSERT_EQ(scheduled.size(), 1);
  // The limit is worked out from the text as it is spoken, not as it was written, since the two
  // can differ in length.
  EXPECT_EQ(scheduled[0].first, AudioService::speechEndBound(AudioService::formatTextForSpeech(text)));
  // A lower bound, not the formula: at least 7000 ms for this text of 37 characters, so that a
  // slow voice is not declared finished while it still speaks.
  EXPECT_GT(scheduled[0].first, std::chrono::milliseconds(4000 + 30 * 100 - 1));
  EXPECT_EQ(notices, (QStringList{"start", "start"}));
  runScheduled();
  EXPECT_EQ(notices, (QStringList{"start", "start", "end"}));
  EXPECT_EQ(logLines.filter(QStringLiteral("[AudioService] TTS end not reported")).size(), 1);
}

// Covers the three ways an utterance can be over before its limit: "Uno" finishes, "Dos" is
// replaced by "Tres", and "Tres" is stopped silently. Their limits still run later and must find
// nothing to end.
TEST_F(SpeechEndBoundTest, AnEndedStoppedOrReplacedUtteranceIsNotEndedAgain) {
  QCoro::waitFor(audio().speak(QStringLiteral("Uno")));
  deliverEvents();
  engine.finishUtterance();
  QCoro::waitFor(audio().speak(QStringLiteral("Dos")));
  QCoro::waitFor(audio().speak(QStringLiteral("Tres")));
  QCoro::waitFor(audio().stop(false));
  deliverEvents();
  // Drops the rightful notices so far, among them the end of "Uno", so that whatever appears next
  // comes from a late limit.
  notices.clear();
  runScheduled();
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(logLines.filter(QStringLiteral("not reported")).isEmpty());
}
