#pragma once
#include "platform/platform_error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// How one listening runs.
struct RecognitionOptions {
  bool partialResults = true;
  // "confirmation", "search" or "dictation".
  QString listenMode = QStringLiteral("confirmation");
  bool cancelOnError = true;
  bool onDevice = false;
  // 0 leaves the recogniser's own rate.
  int sampleRate = 0;
  bool autoPunctuation = false;
  bool hapticFeedback = false;
  // Empty: the system's language.
  QString localeId;
  std::optional<int> listenForMs;
  std::optional<int> pauseForMs;
};

// The callbacks a recogniser reports through, all on the UI thread.
struct RecognitionCallbacks {
  // Recognised words so far; `isFinal` when the recogniser has settled on them.
  std::function<void(const QString& words, bool isFinal)> result;
  // Input level in decibels, roughly -10..10.
  std::function<void(double decibels)> soundLevel;
};

// The platform's speech recogniser.
class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;

  // Prepares the recogniser; the value says whether recognition is available. Errors and status
  // changes ("listening", "notListening", "done") are reported through the callbacks afterwards.
  virtual PlatformResult<bool> initialize(std::function<void(const QString& error)> onError,
                                          std::function<void(const QString& status)> onStatus) = 0;
  virtual PlatformError listen(const RecognitionOptions& options, RecognitionCallbacks callbacks) = 0;
  virtual bool isListening() const = 0;
  virtual PlatformError stop() = 0;
};

// This platform offers no offline Spanish recogniser: the system's recogniser reports itself
// unavailable, and the voice service simulates listening instead.
std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer();
