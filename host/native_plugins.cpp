/*
 * Walks a fixed table of plug-ins, making a registrar for each name and storing its factory
 * function in the registry's one SpeechPlugins.
 */
#include "host/native_plugins.h"

#include "platform/plugin_registry.h"
#include "platform/speech_plugins.h"

namespace {

// Each native half publishes the factory of its platform object; the application's services
// make theirs through it.
void registerAudioPlaybackPlugin(SpeechPlugins& plugins) { plugins.makeSoundPlayer = makeSystemSoundPlayer; }
void registerTextToSpeechPlugin(SpeechPlugins& plugins) { plugins.makeSpeechEngine = makeSystemSpeechEngine; }
void registerSpeechRecognitionPlugin(SpeechPlugins& plugins) { plugins.makeSpeechRecognizer = makeSystemSpeechRecognizer; }

struct NativePlugin {
  const char* name;
  void (*registerWith)(SpeechPlugins&);
};

// The order here is the order of registration; a new plug-in needs a row and a function that sets
// its factory.
constexpr NativePlugin kNativePlugins[] = {
    {"audio_playback", registerAudioPlaybackPlugin},
    {"text_to_speech", registerTextToSpeechPlugin},
    {"speech_recognition", registerSpeechRecognitionPlugin},
};

}  // namespace

void registerNativePlugins(PluginRegistry& registry) {
  for (const NativePlugin& plugin : kNativePlugins) {
    // Called for its effect alone: HostPluginRegistry adds the name, which pluginNames then lists.
    registry.registrarFor(QString::fromUtf8(plugin.name));
    plugin.registerWith(registry.speechPlugins());
  }
}
