#pragma once
#include "platform/platform_error.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One voice of the engine as it names it, with the locale it speaks ("es-MX").
struct SpeechVoice {
  QString name;
  QString locale;

  bool operator==(const SpeechVoice&) const = default;
};

// What the engine reports about the utterance it speaks, delivered on the UI thread.
struct SpeechEngineEvents {
  std::function<void()> started;
  std::function<void()> completed;
  // The utterance was stopped before its end.
  std::function<void()> cancelled;
  std::function<void(const QString& message)> error;
};

// The text-to-speech engine. Pitch and rate are given on the application's scales: pitch 1.0 is
// the voice's own (0.5 lowest, 2.0 highest), rate 0.5 is normal speed (0 slowest, 1 fastest).
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;

  // Every Spanish voice installed, one record per voice and locale.
  virtual PlatformResult<QList<SpeechVoice>> voices() = 0;
  // A BCP 47 locale such as "es-US".
  virtual PlatformError setLanguage(const QString& locale) = 0;
  virtual PlatformError setVoice(const SpeechVoice& voice) = 0;
  virtual PlatformError setPitch(double pitch) = 0;
  virtual PlatformError setRate(double rate) = 0;
  // 0..1.
  virtual PlatformError setVolume(double volume) = 0;
  // The value is false when the engine did not take the text.
  virtual PlatformResult<bool> speak(const QString& text) = 0;
  virtual PlatformError stop() = 0;
  virtual void setEventListener(SpeechEngineEvents events) = 0;

  // An engine may need a while to reach its speech server; until it is ready its operations fail.
  virtual bool isReady() const { return true; }
  // Called only while not ready: `ready` runs later on the UI thread, once the engine is ready or
  // known to be unusable.
  virtual void whenReady(std::function<void()> ready) { ready(); }
  // Once ready: why the engine cannot speak at all (it never reached its server); none while it can.
  virtual PlatformError unavailable() const { return {}; }
  // An unavailable engine tries to reach its server again; until that try ends it is not ready.
  virtual void startAgain() {}
};

// The application's pitch and rate on the engine's scale of -1..1 with 0 neutral: pitch 0.5..1..2
// and rate 0..0.5..1 are stretched piecewise onto -1..0..1; values beyond the ends are clamped.
namespace SpeechScale {
double enginePitch(double pitch);
double engineRate(double rate);
}  // namespace SpeechScale

// QTextToSpeech on the system's engine (speech-dispatcher on Linux), on a thread of its own. Qt
// reports no per-utterance events, so they are derived from its state changes. Without a back end,
// or when the server does not answer in time, every call fails.
std::unique_ptr<SpeechEngine> makeSystemSpeechEngine();
