#include "platform/speech_engine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace SpeechScale {
namespace {
// Maps low..neutral..high onto -1..0..1, each half linearly.
double stretch(double value, double low, double neutral, double high) {
  const double scaled = value < neutral ? (value - neutral) / (neutral - low) : (value - neutral) / (high - neutral);
  return std::clamp(scaled, -1.0, 1.0);
}
}  // namespace

double enginePitch(double pitch) { return stretch(pitch, 0.5, 1.0, 2.0); }
double engineRate(double rate) { return stretch(rate, 0.0, 0.5, 1.0); }
}  // namespace SpeechScale

namespace {

QString localeText(const QLocale& locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

QLocale localeFromText(const QString& text) {
  return QLocale(QString(text).replace(QLatin1Char('-'), QLatin1Char('_')));
}

class SystemSpeechEngine : public SpeechEngine {
 public:
  SystemSpeechEngine() {
    if (QTextToSpeech::availableEngines().isEmpty()) {
      qWarning("[SpeechEngine] no text-to-speech engine installed: replies are not read aloud");
      return;
    }
    _tts = new QTextToSpeech(&_owner);
    _state = _tts->state();
    QObject::connect(_tts, &QTextToSpeech::stateChanged, &_owner, [this](QTextToSpeech::State state) { onState(state); });
    QObject::connect(_tts, &QTextToSpeech::errorOccurred, &_owner, [this](QTextToSpeech::ErrorReason, const QString& message) {
      _stopPending = false;
      if (_events.error) _events.error(message);
    });
    if (_state == QTextToSpeech::Error)
      qWarning("[SpeechEngine] the text-to-speech engine did not start: %s", qUtf8Printable(_tts->errorString()));
  }

  PlatformResult<QList<SpeechVoice>> voices() override {
    if (auto error = unusable()) return {{}, error};
    QList<SpeechVoice> found;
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
    if (!_tts->availableLocales().contains(wanted)) return QStringLiteral("language %1 not available").arg(locale);
    _tts->setLocale(wanted);
    return {};
  }

  PlatformError setVoice(const SpeechVoice& voice) override {
    if (auto error = unusable()) return error;
    const QLocale locale = localeFromText(voice.locale);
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
    if (_state == QTextToSpeech::Speaking || _state == QTextToSpeech::Paused) _stopPending = true;
    _tts->stop();
    return {};
  }

  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

 private:
  PlatformError unusable() const {
    if (!_tts) return QStringLiteral("no text-to-speech engine installed");
    if (_tts->state() == QTextToSpeech::Error) return _tts->errorString();
    return {};
  }

  // Qt reports states, not utterances: Ready → Speaking starts one; Speaking → Ready ends it, as a
  // cancel when our own stop is pending. Errors come through errorOccurred.
  void onState(QTextToSpeech::State state) {
    const QTextToSpeech::State previous = std::exchange(_state, state);
    if (state == QTextToSpeech::Speaking && previous != QTextToSpeech::Paused) {
      _stopPending = false;
      if (_events.started) _events.started();
    } else if (state == QTextToSpeech::Ready && previous != QTextToSpeech::Ready) {
      const bool cancelled = std::exchange(_stopPending, false);
      const auto& notice = cancelled ? _events.cancelled : _events.completed;
      if (notice) notice();
    }
  }

  QObject _owner;
  QTextToSpeech* _tts = nullptr;
  QTextToSpeech::State _state = QTextToSpeech::Ready;
  bool _stopPending = false;
  SpeechEngineEvents _events;
};

}  // namespace

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine() { return std::make_unique<SystemSpeechEngine>(); }
