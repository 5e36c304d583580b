#pragma once
#include "platform/speech_recognizer.h"

#include <optional>

// A speech recogniser for tests: available or not as told, records the options of each listen,
// and sends results, levels, status changes and errors when the test says so.
class ScriptedSpeechRecognizer : public SpeechRecognizer {
 public:
  bool available = true;
  PlatformError initializeError;
  PlatformError listenError;
  PlatformError stopError;
  std::optional<RecognitionOptions> lastOptions;
  int listenCalls = 0;
  int stopCalls = 0;

  PlatformResult<bool> initialize(std::function<void(const QString&)> onError,
                                  std::function<void(const QString&)> onStatus) override;
  PlatformError listen(const RecognitionOptions& options, RecognitionCallbacks callbacks) override;
  bool isListening() const override { return _listening; }
  PlatformError stop() override;

  void sendResult(const QString& words, bool isFinal);
  void sendSoundLevel(double decibels);
  // "done" and "notListening" also end the listening.
  void sendStatus(const QString& status);
  void sendError(const QString& error);

 private:
  std::function<void(const QString&)> _onError;
  std::function<void(const QString&)> _onStatus;
  RecognitionCallbacks _callbacks;
  bool _listening = false;
};
