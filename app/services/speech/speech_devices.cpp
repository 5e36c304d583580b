/*
 * Keeps one process-wide set of factories for sound, speech and recognition objects. install()
 * replaces that set, and each make function consults its own factory at the moment of the call, so
 * an object made earlier stays the one it was. Without a factory, sound and speech fall back to
 * objects that do nothing, while recognition falls back to the system's recogniser.
 */
#include "services/speech/speech_devices.h"

namespace {

// Without the host's plug-in: every sound is taken and stays silent.
class SilentSoundPlayer : public SoundPlayer {
 public:
  PlatformError setLowLatency(bool) override { return {}; }
  PlatformError setVolume(double) override { return {}; }
  PlatformError stop() override { return {}; }
  PlatformError play(const QString&) override { return {}; }
  void setPlaybackCompleteListener(std::function<void()>) override {}
};

// Without the host's plug-in: no voices, and no text is taken, so speech ends as soon as it starts.
class SilentSpeechEngine : public SpeechEngine {
 public:
  PlatformResult<QList<SpeechVoice>> voices() override { return {}; }
  PlatformError setLanguage(const QString&) override { return {}; }
  PlatformError setVoice(const SpeechVoice&) override { return {}; }
  PlatformError setPitch(double) override { return {}; }
  PlatformError setRate(double) override { return {}; }
  PlatformError setVolume(double) override { return {}; }
  PlatformResult<bool> speak(const QString&) override { return {false, {}}; }
  PlatformError stop() override { return {}; }
  void setEventListener(SpeechEngineEvents) override {}
};

// Function-local, so the set is constructed at its first use, whatever the order in which other
// statics are initialised.
SpeechPlugins& installed() {
  static SpeechPlugins plugins;
  return plugins;
}
}  // namespace

namespace SpeechDevices {

// Overwrites the whole set: a factory left empty here also removes one installed earlier.
void install(const SpeechPlugins& plugins) { installed() = plugins; }

std::unique_ptr<SoundPlayer> makeSoundPlayer() {
  return installed().makeSoundPlayer ? installed().makeSoundPlayer() : std::make_unique<SilentSoundPlayer>();
}

std::unique_ptr<SpeechEngine> makeSpeechEngine() {
  return installed().makeSpeechEngine ? installed().makeSpeechEngine() : std::make_unique<SilentSpeechEngine>();
}

std::unique_ptr<SpeechRecognizer> makeSpeechRecognizer() {
  return installed().makeSpeechRecognizer ? installed().makeSpeechRecognizer() : makeSystemSpeechRecognizer();
}

}  // namespace SpeechDevices
