#include "platform/speech_engine.h"

#include "platform/utterance_tracker.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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

constexpr std::chrono::seconds kServerDeadline{6};

class SystemSpeechEngine : public SpeechEngine {
 public:
  SystemSpeechEngine() {
    if (QTextToSpeech::availableEngines().isEmpty()) {
      qWarning("[SpeechEngine] no text-to-speech engine installed: replies are not read aloud");
      _settled = true;
      return;
    }
    // A throwaway engine on its own thread finds out whether the server answers; a hanging one
    // only holds that thread.
    std::thread([alive = _alive, this] {
      bool answered = false;
      {
        QTextToSpeech probe;
        answered = probe.state() != QTextToSpeech::Error;
      }
      QMetaObject::invokeMethod(qApp, [alive, this, answered] {
        if (*alive) _settle(answered, answered ? QString() : QStringLiteral("did not start"));
      }, Qt::QueuedConnection);
    }).detach();
    QTimer::singleShot(kServerDeadline, &_owner, [this] { _settle(false, QStringLiteral("did not answer in time")); });
  }

  ~SystemSpeechEngine() override { *_alive = false; }

  bool isReady() const override { return _settled; }
  void whenReady(std::function<void()> ready) override { _waiting.push_back(std::move(ready)); }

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
    _tracker.stopRequested();
    _tts->stop();
    return {};
  }

  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

 private:
  void _settle(bool answered, const QString& problem) {
    if (_settled) return;
    _settled = true;
    if (answered) {
      _makeEngine();
    } else {
      qWarning("[SpeechEngine] the speech server %s: replies are not read aloud", qUtf8Printable(problem));
    }
    for (auto& ready : std::exchange(_waiting, {})) ready();
  }

  void _makeEngine() {
    _tts = new QTextToSpeech(&_owner);
    _tracker = UtteranceTracker(trackerState(_tts->state()));
    QObject::connect(_tts, &QTextToSpeech::stateChanged, &_owner,
                     [this](QTextToSpeech::State state) { _tracker.stateChanged(trackerState(state), _events); });
    QObject::connect(_tts, &QTextToSpeech::errorOccurred, &_owner, [this](QTextToSpeech::ErrorReason, const QString& message) {
      _tracker.errorReported();
      if (_events.error) _events.error(message);
    });
    if (_tts->state() == QTextToSpeech::Error)
      qWarning("[SpeechEngine] the text-to-speech engine did not start: %s", qUtf8Printable(_tts->errorString()));
  }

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
    return UtteranceTracker::State::Error;
  }

  QObject _owner;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _settled = false;
  std::vector<std::function<void()>> _waiting;
  QTextToSpeech* _tts = nullptr;
  UtteranceTracker _tracker;
  SpeechEngineEvents _events;
};

}  // namespace

std::unique_ptr<SpeechEngine> makeSystemSpeechEngine() { return std::make_unique<SystemSpeechEngine>(); }
