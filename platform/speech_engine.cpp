/*
 * Drives QTextToSpeech behind the SpeechEngine interface, translating locales, pitch and rate into
 * its terms. Each speech operation first asks unusable(), so a missing or failed back end is
 * answered with an error and not called. State changes pass through _tracker, which turns them
 * into the notices in _events, while errors go to the listener directly. The factory at the end
 * hands the construction of all this to the off-thread engine.
 */
#include "platform/speech_engine.h"

#include "platform/off_thread_speech_engine.h"
#include "platform/utterance_tracker.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>
#include <memory>

namespace SpeechScale {
namespace {
// Maps low..neutral..high onto -1..0..1, each half linearly.
double stretch(double value, double low, double neutral, double high) {
  // Each side is divided by its own width: pitch 0.84 gives (0.84 - 1.0) / 0.5 = -0.32, pitch 1.5
  // gives 0.5 / 1.0 = 0.5, and pitch 3.0 gives 2.0, which is clamped to 1.0.
  const double scaled = value < neutral ? (value - neutral) / (neutral - low) : (value - neutral) / (high - neutral);
  return std::clamp(scaled, -1.0, 1.0);
}
}  // namespace

double enginePitch(double pitch) { return stretch(pitch, 0.5, 1.0, 2.0); }
// Both halves are 0.5 wide here, so rate 0.25 becomes -0.5 and rate 0.75 becomes 0.5.
double engineRate(double rate) { return stretch(rate, 0.0, 0.5, 1.0); }
}  // namespace SpeechScale

namespace {

// QLocale names use an underscore: "es_MX" becomes "es-MX", and localeFromText goes the other way.
QString localeText(const QLocale& locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

QLocale localeFromText(const QString& text) {
  return QLocale(QString(text).replace(QLatin1Char('-'), QLatin1Char('_')));
}

// Built and driven on the speech thread (see makeSystemSpeechEngine): reaching a server that
// hangs holds only that thread.
class SystemSpeechEngine : public SpeechEngine {
 public:
  SystemSpeechEngine() {
    if (QTextToSpeech::availableEngines().isEmpty()) {
      qWarning("[SpeechEngine] no text-to-speech engine installed: replies are not read aloud");
      return;
    }
    _makeEngine();
  }

  PlatformResult<QList<SpeechVoice>> voices() override {
    if (auto error = unusable()) return {{}, error};
    QList<SpeechVoice> found;
    // availableVoices() covers only the current locale, so the loop has to switch through the
    // Spanish ones; the locale in use is put back afterwards.
    const QLocale previous = _tts->locale();
    for (const QLocale& locale : _tts->availableLocales()) {
      if (locale.language() != QLocale::Spanish) continue;
      _tts->setLocale(locale);
      for (const QVoice& voice : _tts->availableVoices()) found.append({voice.name(), localeText(locale)});
    }
    _tts->setLocale(previous);
    return {found, {}};
  }

  PlatformError setLanguage(const QString& locale) override {
    if (auto error = unusable()) return error;
    const QLocale wanted = localeFromText(locale);
    // The whole locale must match: "es-US" is refused when only "es-MX" is offered.
    if (!_tts->availableLocales().contains(wanted)) return QStringLiteral("language %1 not available").arg(locale);
    _tts->setLocale(wanted);
    return {};
  }

  PlatformError setVoice(const SpeechVoice& voice) override {
    if (auto error = unusable()) return error;
    const QLocale locale = localeFromText(voice.locale);
    // The locale goes first because the voices searched below are those of the current locale. If
    // the wanted one is not offered, the search runs on the present locale's voices.
    if (_tts->locale() != locale && _tts->availableLocales().contains(locale)) _tts->setLocale(locale);
    for (const QVoice& candidate : _tts->availableVoices()) {
      if (candidate.name() != voice.name) continue;
      _tts->setVoice(candidate);
      return {};
    }
    return QStringLiteral("voice %1 not available").arg(voice.name);
  }

  PlatformError setPitch(double pitch) override {
    if (auto error = unusable()) return error;
    _tts->setPitch(SpeechScale::enginePitch(pitch));
    return {};
  }

  PlatformError setRate(double rate) override {
    if (auto error = unusable()) return error;
    _tts->setRate(SpeechScale::engineRate(rate));
    return {};
  }

  PlatformError setVolume(double volume) override {
    if (auto error = unusable()) return error;
    _tts->setVolume(std::clamp(volume, 0.0, 1.0));
    return {};
  }

  PlatformResult<bool> speak(const QString& text) override {
    if (auto error = unusable()) return {false, error};
    _tts->say(text);
    return {true, {}};
  }

  PlatformError stop() override {
    if (auto error = unusable()) return error;
    // Must come before stop(): if the engine turns ready within that call, the tracker would
    // otherwise report the utterance as completed.
    _tracker.stopRequested();
    _tts->stop();
    return {};
  }

  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

 private:
  void _makeEngine() {
    _tts = new QTextToSpeech(&_owner);
    // Starts from the engine's real state, so the first change is compared with what was actually
    // there.
    _tracker = UtteranceTracker(trackerState(_tts->state()));
    // The handlers read _events when they run, so a listener set after construction is still
    // reached.
    QObject::connect(_tts, &QTextToSpeech::stateChanged, &_owner,
                     [this](QTextToSpeech::State state) { _tracker.stateChanged(trackerState(state), _events); });
    QObject::connect(_tts, &QTextToSpeech::errorOccurred, &_owner, [this](QTextToSpeech::ErrorReason, const QString& message) {
      _tracker.errorReported();
      if (_events.error) _events.error(message);
    });
    if (_tts->state() == QTextToSpeech::Error)
      qWarning("[SpeechEngine] the text-to-speech engine did not start: %s", qUtf8Printable(_tts->errorString()));
  }

  // An empty error means the engine can be used. _tts stays null when the constructor found no
  // back end.
  PlatformError unusable() const {
    if (!_tts) return QStringLiteral("no text-to-speech engine available");
    if (_tts->state() == QTextToSpeech::Error) return _tts->errorString();
    return {};
  }

  static UtteranceTracker::State trackerState(QTextToSpeech::State state) {
    switch (state) {
      case QTextToSpeech::Ready: return UtteranceTracker::State::Ready;
      case QTextToSpeech::Speaking: return UtteranceTracker::State::Speaking;
      case QTextToSpeech::Paused: return UtteranceTracker::State::Paused;
      case QTextToSpeech::Error: break;
    }
    // Error lands here, and so does a state the switch does not name.
    return UtteranceTracker::State::Error;
  }

  QObject _owner;
  QTextToSpeech* _tts = nullptr;
  UtteranceTracker _tracker;
  SpeechEngineEvents _events;
};

}  // namespace

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine() {
  return makeOffThreadSpeechEngine([] { return std::make_unique<SystemSpeechEngine>(); });
}
