/*
 * Plays short effects through two players and reads replies aloud through a speech engine.
 * Speaking waits for the one initialisation, checks that the engine is usable, silences earlier
 * speech and only then hands over the rewritten text. The end of an utterance may come from an
 * engine event, the speech player's completion, a failed step or a time bound, and all of these go
 * through one notice that clears the awaited flag. Choosing a voice is a step of its own, because
 * an engine that becomes usable late gets its voice at the next reply.
 */
#include "services/speech/audio_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "services/speech/speech_devices.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QPromise>
#include <QTimer>

#include <coroutine>

namespace {

std::shared_ptr<AudioService>& installedService() {
  static std::shared_ptr<AudioService> service;
  return service;
}

const QString kClass = QStringLiteral("AudioService");
const QString kVoiceProfileKey = QStringLiteral("ixa_voice_profile");
const QString kFallbackLocale = QStringLiteral("es-US");
// Pauses between tries of an engine that could not reach its server double up to this.
constexpr std::chrono::milliseconds kLongestEngineTryPause{10 * 60 * 1000};

// Completes once the engine is ready or known to be unusable; never blocks the UI thread.
struct EngineReady {
  SpeechEngine& tts;
  bool await_ready() const { return tts.isReady(); }
  // The coroutine is resumed from the engine's callback, so whatever follows the wait runs inside
  // that call.
  void await_suspend(std::coroutine_handle<> handle) { tts.whenReady([handle] { handle.resume(); }); }
  void await_resume() const noexcept {}
};

// The comparison is case-sensitive: callers lower-case the text first, and the parts must be
// written in lower case too.
bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.contains(QLatin1String(part))) return true;
  return false;
}

}  // namespace

AudioService::AudioService(Devices devices)
    : _devices(std::move(devices)), _scheduler([this](std::chrono::milliseconds delay, std::function<void()> work) {
        // The context object is a member, so a timer still pending when the service is destroyed
        // goes with it and its work never reaches a dead service.
        QTimer::singleShot(delay, &_timerContext, std::move(work));
      }) {
  _discoveryPause.setSingleShot(true);
}

AudioService::~AudioService() = default;

AudioService& AudioService::instance() {
  // The real service and its devices are built only when this is called with none installed, and
  // are never deleted.
  if (installedService()) return *installedService();
  static AudioService* service = new AudioService(Devices{SpeechDevices::makeSoundPlayer(), SpeechDevices::makeSoundPlayer(),
                                                          SpeechDevices::makeSoundPlayer(), SpeechDevices::makeSpeechEngine()});
  return *service;
}

void AudioService::setInstance(std::shared_ptr<AudioService> service) { installedService() = std::move(service); }

// The first call starts the work and stores its future; a call that arrives meanwhile, or later,
// finds the future and waits on that.
QCoro::Task<void> AudioService::init() {
  if (!_initFuture) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Stored before the work starts, since _doInit may suspend and let another init call in.
    _initFuture = done->future();
    // The service and the promise are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the end of the
    // statement.
    [](AudioService* self, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<void> {
      co_await self->_doInit();
      done->finish();
    }(this, done);
  }
  co_await *_initFuture;
}

QCoro::Task<void> AudioService::_doInit() {
  const auto warn = [this](const QString& error) {
    DebugLog::write(kClass, QStringLiteral("Init warning"), error);
    _isInitialized = true;
  };
  for (const auto& [player, volume] : {std::pair{_devices.cuePlayer.get(), 0.9}, std::pair{_devices.effectsPlayer.get(), 0.85}}) {
    PlatformError error = player->setLowLatency(true);
    if (!error) error = player->setVolume(volume);
    if (error) {
      warn(*error);
      co_return;
    }
  }
  // Read before the voice is set up below, which chooses by this profile.
  if (const auto stored = PreferencesStore::instance().getString(kVoiceProfileKey))
    _voiceProfile = IxaVoiceProfile::fromId(*stored);
  co_await EngineReady{*_devices.tts};
  // An unusable engine does not end the initialisation: the listeners below are still set, so a
  // later successful try finds them in place.
  if (const PlatformError problem = _devices.tts->unavailable()) {
    DebugLog::write(kClass, QStringLiteral("TTS unavailable"), *problem);
    // With the starting pause, the first new try is allowed 30 seconds from now.
    _nextEngineTryMs = Clock::instance().nowMs() + _engineTryPause.count();
  } else {
    co_await _setUpVoice();
  }
  _devices.tts->setEventListener({
      .started =
          [this] {
            // The new utterance is under way, so a cancel that arrives from here on belongs to it
            // and must be announced.
            _suppressEndNotice = false;
            _notifySpeechStart();
          },
      .completed = [this] { _notifySpeechEnd(); },
      .cancelled =
          [this] {
            // The cancel of an utterance we stopped on purpose, before speaking anew.
            if (std::exchange(_suppressEndNotice, false)) return;
            _notifySpeechEnd();
          },
      .error =
          [this](const QString& message) {
            DebugLog::line(QStringLiteral("[AudioService] TTS Error: ") + message);
            _notifySpeechEnd();
          },
  });
  _devices.speechPlayer->setPlaybackCompleteListener([this] { _notifySpeechEnd(); });
  _isInitialized = true;
}

QCoro::Task<void> AudioService::_setUpVoice() {
  co_await _discoverBestSpanishVoices();
  co_await _applyVoiceProfileSettings(_voiceProfile);
  _voiceSetUp = true;
}

// No timer drives the tries; a reply to be spoken after the pause has passed sets one off. The
// pause doubles at each try, so after the first 30 seconds it runs 60, 120, 240 and 480 seconds
// and then stays at 600.
QCoro::Task<bool> AudioService::_engineUsable() {
  SpeechEngine& tts = *_devices.tts;
  const qint64 now = Clock::instance().nowMs();
  if (tts.unavailable() && now >= _nextEngineTryMs) {
    _engineTryPause = std::min(_engineTryPause * 2, kLongestEngineTryPause);
    // Set before the wait below, so another reply that arrives during it does not start the engine
    // once more.
    _nextEngineTryMs = now + _engineTryPause.count();
    tts.startAgain();
    co_await EngineReady{tts};
  }
  if (tts.unavailable()) {
    _tellUnavailable();
    co_return false;
  }
  // A server that answered late, or at a try again, gets its voice now.
  if (!_voiceSetUp) co_await _setUpVoice();
  co_return true;
}

// The flag is set only when there is a listener, so a failure before one is connected does not use
// up the single notice.
void AudioService::_tellUnavailable() {
  if (_toldUnavailable || !onSpeechUnavailable) return;
  _toldUnavailable = true;
  onSpeechUnavailable();
}

// Finding no Spanish voice is retried, three tries in all with a pause after each, so a fruitless
// search takes about 360 ms at the default delay. An error ends the search at once. In both cases
// _voices stays as it was.
QCoro::Task<void> AudioService::_discoverBestSpanishVoices() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto [found, error] = _devices.tts->voices();
    if (error) {
      DebugLog::write(kClass, QStringLiteral("Voice discovery warning"), *error);
      co_return;
    }
    QList<SpeechVoiceRecord> spanish;
    for (const SpeechVoice& voice : found) {
      const QString name = voice.name.toLower();
      // Either the locale or the name is enough, which lets in a voice whose locale is missing.
      if (!voice.locale.toLower().startsWith(QLatin1String("es")) && !name.contains(QLatin1String("spanish")) &&
          !name.contains(QStringLiteral("español")))
        continue;
      spanish.append({voice.name, voice.locale, _isMaleSpanishVoiceName(voice.name), name.contains(QLatin1String("network"))});
    }
    if (!spanish.isEmpty()) {
      _voices = spanish;
      co_return;
    }
    // The service's own timer: a pause pending at exit stays owned by the service, and one cut
    // short by the service's end never resumes into it.
    _discoveryPause.start(_discoveryRetryDelay);
    co_await _discoveryPause;
  }
}

// The choice narrows in steps: a male profile looks for a male voice without network from the
// listed regions, then for any male voice; a female one looks by name. Failing that, any voice
// from a preferred region is taken, then the first in the list. With only a female es-MX voice, a
// male profile gets that voice at fallbackPitch. The first setting the engine refuses ends the
// rest.
QCoro::Task<void> AudioService::_applyVoiceProfileSettings(IxaVoiceProfile profile) {
  SpeechEngine& tts = *_devices.tts;
  const auto failed = [](const PlatformError& error) {
    if (error) DebugLog::write(kClass, QStringLiteral("applyVoiceProfile warning"), *error);
    return error.has_value();
  };
  _rate = profile.speechRate;
  if (failed(tts.setVolume(1.0)) || failed(tts.setRate(_rate))) co_return;
  if (_voices.isEmpty()) co_await _discoverBestSpanishVoices();
  // Without a known voice only language and pitch are set, and the engine keeps its own choice of
  // voice.
  if (_voices.isEmpty()) {
    _pitch = profile.isMale ? profile.fallbackPitch : profile.pitch;
    if (failed(tts.setLanguage(kFallbackLocale))) co_return;
    failed(tts.setPitch(_pitch));
    co_return;
  }

  // Gives a pointer into _voices, valid only while the list is unchanged. No wait may come between
  // choosing and the copy into `voice` below, or a new discovery could replace the list.
  const auto first = [this](auto&& accepts) -> const SpeechVoiceRecord* {
    for (const SpeechVoiceRecord& voice : std::as_const(_voices))
      if (accepts(voice)) return &voice;
    return nullptr;
  };
  const SpeechVoiceRecord* chosen = nullptr;
  double pitch = profile.pitch;
  if (profile.isMale) {
    chosen = first([](const SpeechVoiceRecord& voice) {
      return voice.isMale && !voice.networkRequired && !voice.name.toLower().contains(QLatin1String("network")) &&
             containsAny(voice.locale.toLower(), {"us", "mx", "pe", "419"});
    });
    if (!chosen) chosen = first([](const SpeechVoiceRecord& voice) { return voice.isMale; });
    pitch = chosen ? profile.pitch : profile.fallbackPitch;
  } else {
    chosen = first([](const SpeechVoiceRecord& voice) { return _isFemaleSpanishVoiceName(voice.name); });
  }
  if (!chosen)
    chosen = first([](const SpeechVoiceRecord& voice) { return containsAny(voice.locale.toLower(), {"pe", "mx", "us"}); });
  // The empty list returned earlier, so there is a first voice to take.
  if (!chosen) chosen = &_voices.first();

  const SpeechVoice voice{chosen->name, chosen->locale.isEmpty() ? kFallbackLocale : chosen->locale};
  // Kept before the engine is asked, so speak offers this voice again at each utterance even if it
  // is refused here.
  _selectedVoice = voice;
  if (failed(tts.setLanguage(voice.locale)) || failed(tts.setVoice(voice))) co_return;
  _pitch = pitch;
  failed(tts.setPitch(_pitch));
}

// The sign before "male" matters: the bare word would also match "female".
bool AudioService::_isMaleSpanishVoiceName(const QString& name) {
  return containsAny(name.toLower(), {"esd", "eed", "eef", "#male", "_male", "-male", "alvaro", "jorge", "alonso", "pablo",
                                      "raul", "lorenzo", "tomas", "dario", "federico", "rodrigo", "emilio", "gonzalo",
                                      "carlos", "diego", "mateo"});
}

bool AudioService::_isFemaleSpanishVoiceName(const QString& name) {
  return containsAny(name.toLower(), {"sfg", "sfb", "esf", "esc", "eea", "eec", "pec", "#female", "_female", "-female",
                                      "female", "mujer", "dalia", "sabina", "helena", "elena", "paloma", "laura",
                                      "paulina", "monica", "elvira", "camila"});
}

// A QCoro task starts at once and this one never waits, so it has finished when the caller gets it
// back. That is why speak can drop the task of playQuestionAsk.
QCoro::Task<void> AudioService::_play(SoundPlayer& player, QString asset, QString operation) {
  if (_isMuted) co_return;
  // Cutting the player's sound first makes a repeated effect restart rather than pile up.
  PlatformError error = player.stop();
  if (!error) error = player.play(asset);
  if (error) DebugLog::write(kClass, operation + QStringLiteral(" error"), *error);
}

QCoro::Task<void> AudioService::playPop() {
  return _play(*_devices.effectsPlayer, QStringLiteral("sounds/pop.wav"), QStringLiteral("playPop"));
}

QCoro::Task<void> AudioService::playQuestionAsk() {
  return _play(*_devices.effectsPlayer, QStringLiteral("sounds/question_ask.wav"), QStringLiteral("playQuestionAsk"));
}

QCoro::Task<void> AudioService::playDownload() {
  return _play(*_devices.effectsPlayer, QStringLiteral("sounds/download.wav"), QStringLiteral("playDownload"));
}

QCoro::Task<void> AudioService::playAlert() {
  return _play(*_devices.effectsPlayer, QStringLiteral("sounds/alert.wav"), QStringLiteral("playAlert"));
}

QCoro::Task<void> AudioService::playChatIncoming(bool fromAssistant) {
  return _play(*_devices.effectsPlayer,
               fromAssistant ? QStringLiteral("sounds/question_ask.wav") : QStringLiteral("sounds/pop.wav"),
               QStringLiteral("playChatIncoming"));
}

// This and the cues below share cuePlayer: a new cue cuts the one before it, while a sound on
// effectsPlayer plays on.
QCoro::Task<void> AudioService::playSuccess() {
  return _play(*_devices.cuePlayer, QStringLiteral("sounds/success.wav"), QStringLiteral("playSuccess"));
}

QCoro::Task<void> AudioService::playThinking() {
  return _play(*_devices.cuePlayer, QStringLiteral("sounds/processing.wav"), QStringLiteral("playThinking"));
}

QCoro::Task<void> AudioService::playListening() {
  return _play(*_devices.cuePlayer, QStringLiteral("sounds/listening.wav"), QStringLiteral("playListening"));
}

QCoro::Task<void> AudioService::playStopListening() {
  return _play(*_devices.cuePlayer, QStringLiteral("sounds/stop_listening.wav"), QStringLiteral("playStopListening"));
}

QCoro::Task<void> AudioService::speak(QString text) {
  if (_isMuted) co_return;
  if (!_isInitialized) co_await init();
  if (!co_await _engineUsable()) {
    // Not read aloud is a failed utterance: whoever waits for its end stops waiting.
    _notifySpeechEnd();
    co_return;
  }
  // Without notice, or the listener would take the end of the old utterance for the end of the new
  // one.
  co_await stop(false);
  const QString spoken = formatTextForSpeech(text);
  if (spoken.isEmpty()) co_return;
  SpeechEngine& tts = *_devices.tts;
  // The engine speaks with what it has when a setting is refused.
  if (_selectedVoice && !tts.setLanguage(_selectedVoice->locale)) tts.setVoice(*_selectedVoice);
  if (!tts.setPitch(_pitch)) tts.setRate(_rate);
  if (spoken.endsWith(QLatin1Char('?'))) playQuestionAsk();
  // Told here before the engine has begun; its started event tells it again, so onSpeechStart can
  // run twice for one utterance.
  _notifySpeechStart();
  // An error and a refusal without one both end the utterance at once; only a text the engine took
  // gets a time bound.
  const auto [taken, error] = tts.speak(spoken);
  if (error) {
    DebugLog::write(kClass, QStringLiteral("TTS speak error"), *error);
    _notifySpeechEnd();
  } else if (!taken) {
    _notifySpeechEnd();
  } else {
    _boundUtterance(spoken);
  }
}

// A text of 40 characters gets 4000 + 100 * 40 = 8000 ms; even the shortest gets more than 4
// seconds.
std::chrono::milliseconds AudioService::speechEndBound(const QString& spoken) {
  // About 15 characters a second at normal rate; the bound allows half as fast again, plus slack.
  return std::chrono::milliseconds(4000 + 100 * qint64(spoken.size()));
}

// Timers are not cancelled; each carries the number of its utterance instead. If utterance 7 is
// stopped and 8 begins, the timer of 7 finds _awaitingEnd true again but _utterance at 8, and does
// nothing.
void AudioService::_boundUtterance(const QString& spoken) {
  const quint64 utterance = ++_utterance;
  _awaitingEnd = true;
  const std::chrono::milliseconds bound = speechEndBound(spoken);
  _scheduler(bound, [this, utterance, bound] {
    if (!_awaitingEnd || utterance != _utterance) return;
    DebugLog::write(kClass, QStringLiteral("TTS end not reported"),
                    QStringLiteral("speech taken as ended after %1 ms").arg(bound.count()));
    _notifySpeechEnd();
  });
}

QCoro::Task<void> AudioService::stop(bool notifyEnd) {
  // Set before the engine is stopped, so a cancel event that arrives during the call already finds
  // it.
  _suppressEndNotice = !notifyEnd;
  // A stopped utterance's end is given here or, without notice, deliberately never.
  _awaitingEnd = false;
  if (_devices.tts->stop() || _devices.speechPlayer->stop()) co_return;
  if (notifyEnd) _notifySpeechEnd();
}

void AudioService::toggleMute() {
  _isMuted = !_isMuted;
  // stop holds no wait and has run to its end here, so its task can be dropped. Unmuting does not
  // take the speech up again.
  if (_isMuted) stop();
}

void AudioService::_notifySpeechStart() {
  if (onSpeechStart) onSpeechStart();
}

void AudioService::_notifySpeechEnd() {
  // Cleared before calling out: the listener may start a new utterance, and clearing afterwards
  // would wipe the flag that one has set.
  _awaitingEnd = false;
  if (onSpeechEnd) onSpeechEnd();
}
