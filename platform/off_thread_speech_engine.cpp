#include "platform/off_thread_speech_engine.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <vector>

namespace {

// Posts from the engine's thread to the UI side while that side still exists.
class Relay {
 public:
  explicit Relay(QObject* target) : _target(target) {}
  void post(std::function<void()> work) {
    QMutexLocker lock(&_mutex);
    if (_target) QMetaObject::invokeMethod(_target, std::move(work), Qt::QueuedConnection);
  }
  void close() {
    QMutexLocker lock(&_mutex);
    _target = nullptr;
  }

 private:
  QMutex _mutex;
  QObject* _target;
};

constexpr std::chrono::seconds kThreadEndBound{2};

class OffThreadSpeechEngine : public SpeechEngine {
 public:
  OffThreadSpeechEngine(std::function<std::unique_ptr<SpeechEngine>()> make, OffThreadBounds bounds)
      : _bounds(bounds), _relay(std::make_shared<Relay>(&_uiSide)), _make(std::move(make)) {
    _thread->setObjectName(QStringLiteral("speech"));
    _workSide->moveToThread(_thread);
    _thread->start();
    _start();
  }

  ~OffThreadSpeechEngine() override {
    _relay->close();
    _onEngineThread([held = _held] { held->engine.reset(); });
    QMetaObject::invokeMethod(_workSide, [thread = _thread] { thread->quit(); }, Qt::QueuedConnection);
    if (_thread->wait(kThreadEndBound)) {
      delete _workSide;
      delete _thread;
    } else {
      // Still held by a server that does not answer: the thread and its engine are let go.
      qWarning("[SpeechEngine] the speech thread did not end; left behind");
    }
  }

  bool isReady() const override { return _settled; }
  void whenReady(std::function<void()> ready) override { _waiting.push_back(std::move(ready)); }
  PlatformError unavailable() const override { return unusable(); }

  void startAgain() override {
    if (!_settled || !_problem) return;
    // A server that has not answered yet still holds the engine's thread: another engine would
    // only queue behind it, so the wait for its answer begins anew instead.
    if (_answered) _start();
    else _awaitAnswer();
  }

  PlatformResult<QList<SpeechVoice>> voices() override {
    if (auto error = unusable()) return {{}, error};
    // The next query sees what the engine lists by then.
    _onEngineThread([this, held = _held, relay = _relay] {
      relay->post([this, voices = held->engine->voices()] { _voices = voices; });
    });
    return _voices;
  }

  PlatformError setLanguage(const QString& locale) override {
    return _post(QStringLiteral("setLanguage"), [locale](SpeechEngine& engine) { return engine.setLanguage(locale); });
  }
  PlatformError setVoice(const SpeechVoice& voice) override {
    return _post(QStringLiteral("setVoice"), [voice](SpeechEngine& engine) { return engine.setVoice(voice); });
  }
  PlatformError setPitch(double pitch) override {
    return _post(QStringLiteral("setPitch"), [pitch](SpeechEngine& engine) { return engine.setPitch(pitch); });
  }
  PlatformError setRate(double rate) override {
    return _post(QStringLiteral("setRate"), [rate](SpeechEngine& engine) { return engine.setRate(rate); });
  }
  PlatformError setVolume(double volume) override {
    return _post(QStringLiteral("setVolume"), [volume](SpeechEngine& engine) { return engine.setVolume(volume); });
  }

  PlatformResult<bool> speak(const QString& text) override {
    if (auto error = unusable()) return {false, error};
    _onEngineThread([this, held = _held, text, relay = _relay] {
      const auto [taken, error] = held->engine->speak(text);
      if (error || !taken)
        relay->post([this, message = error.value_or(QStringLiteral("the engine did not take the text"))] {
          if (_events.error) _events.error(message);
        });
    });
    return {true, {}};
  }

  PlatformError stop() override {
    if (auto error = unusable()) return error;
    const quint64 stop = ++_stops;
    _onEngineThread([held = _held] {
      if (auto error = held->engine->stop()) qWarning("[SpeechEngine] stop failed: %s", qUtf8Printable(*error));
    });
    if (_speaking)
      QTimer::singleShot(_bounds.stop, &_uiSide, [this, stop] {
        if (stop != _stops || !_speaking) return;
        _speaking = false;
        _endGiven = true;
        if (_events.cancelled) _events.cancelled();
      });
    return {};
  }

  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

 private:
  void _onEngineThread(std::function<void()> work) { QMetaObject::invokeMethod(_workSide, std::move(work), Qt::QueuedConnection); }

  // Builds the engine on its thread. An answer that comes past the bound still counts: a server
  // that starts slowly on a loaded machine is used from then on.
  void _start() {
    _answered = false;
    _onEngineThread([this, held = _held, make = _make, relay = _relay, events = _relayedEvents()] {
      held->engine = make();
      const auto listed = [this, held, relay, events] {
        // Listing every voice takes a while on a busy machine; the server has answered by now.
        relay->post([this] { _answered = true; });
        held->engine->setEventListener(events);
        relay->post([this, voices = held->engine->voices()] { _settle(voices.error, voices); });
      };
      if (held->engine->isReady()) listed();
      else held->engine->whenReady(listed);
    });
    _awaitAnswer();
  }

  void _awaitAnswer() {
    _settled = false;
    QTimer::singleShot(_bounds.ready, &_uiSide, [this, wait = ++_waits] {
      if (wait == _waits && !_answered) _settle(QStringLiteral("the speech server did not answer in time"), {});
    });
  }

  // The engine's events, carried to the UI side; the late end of an utterance whose stop was
  // already counted as done is dropped.
  SpeechEngineEvents _relayedEvents() {
    const auto ended = [this, relay = _relay](auto notice) {
      return [this, relay, notice](auto... message) {
        relay->post([this, notice, message...] {
          if (_endGiven) return;
          _speaking = false;
          if (_events.*notice) (_events.*notice)(message...);
        });
      };
    };
    return {
        .started = [this, relay = _relay] {
          relay->post([this] {
            _endGiven = false;
            _speaking = true;
            if (_events.started) _events.started();
          });
        },
        .completed = ended(&SpeechEngineEvents::completed),
        .cancelled = ended(&SpeechEngineEvents::cancelled),
        .error = ended(&SpeechEngineEvents::error),
    };
  }

  PlatformError _post(const QString& operation, std::function<PlatformError(SpeechEngine&)> call) {
    if (auto error = unusable()) return error;
    _onEngineThread([held = _held, operation, call = std::move(call)] {
      if (auto error = call(*held->engine))
        qWarning("[SpeechEngine] %s failed: %s", qUtf8Printable(operation), qUtf8Printable(*error));
    });
    return {};
  }

  void _settle(const PlatformError& problem, const PlatformResult<QList<SpeechVoice>>& voices) {
    _problem = problem;
    _voices = voices;
    if (problem) qWarning("[SpeechEngine] %s: replies are not read aloud", qUtf8Printable(*problem));
    if (std::exchange(_settled, true)) return;
    for (auto& ready : std::exchange(_waiting, {})) ready();
  }

  PlatformError unusable() const {
    if (!_settled) return QStringLiteral("the speech engine is still starting");
    return _problem;
  }

  const OffThreadBounds _bounds;
  // UI side: touched on the UI thread only.
  QObject _uiSide;
  std::shared_ptr<Relay> _relay;
  const std::function<std::unique_ptr<SpeechEngine>()> _make;
  bool _answered = false;
  quint64 _waits = 0;
  bool _settled = false;
  PlatformError _problem;
  std::vector<std::function<void()>> _waiting;
  PlatformResult<QList<SpeechVoice>> _voices;
  SpeechEngineEvents _events;
  bool _speaking = false;
  bool _endGiven = false;
  quint64 _stops = 0;
  // Engine side: the engine is touched on its thread only, and never through `this`, so a thread
  // left behind by a hung server outlives the UI side safely.
  struct Held {
    std::unique_ptr<SpeechEngine> engine;
  };
  std::shared_ptr<Held> _held = std::make_shared<Held>();
  QThread* _thread = new QThread;
  QObject* _workSide = new QObject;
};

}  // namespace

std::unique_ptr<SpeechEngine> makeOffThreadSpeechEngine(std::function<std::unique_ptr<SpeechEngine>()> make,
                                                        OffThreadBounds bounds) {
  return std::make_unique<OffThreadSpeechEngine>(std::move(make), bounds);
}
