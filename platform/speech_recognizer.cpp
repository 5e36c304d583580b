/*
 * Provides a recogniser that never listens: initialize answers unavailable, listen fails with a
 * message, and the callbacks it is given are dropped.
 */
#include "platform/speech_recognizer.h"

namespace {

class UnavailableSpeechRecognizer : public SpeechRecognizer {
 public:
  PlatformResult<bool> initialize(std::function<void(const QString&)>, std::function<void(const QString&)>) override {
    // No error goes with the false: being unavailable is an answer, not a failure.
    return {false, {}};
  }
  PlatformError listen(const RecognitionOptions&, RecognitionCallbacks) override {
    return QStringLiteral("no speech recogniser on this system");
  }
  bool isListening() const override { return false; }
  PlatformError stop() override { return {}; }
};

}  // namespace

std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer() { return std::make_unique<UnavailableSpeechRecognizer>(); }
