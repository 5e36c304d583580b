#include "host/native_plugins.h"

#include "platform/plugin_registry.h"

namespace {

// Each native half needs nothing from the host yet: the application reaches sound, speech and
// recognition through the platform layer directly.
void registerAudioPlaybackPlugin(PluginRegistrar&) {}
void registerTextToSpeechPlugin(PluginRegistrar&) {}
void registerSpeechRecognitionPlugin(PluginRegistrar&) {}

struct NativePlugin {
  const char* name;
  void (*registerWith)(PluginRegistrar&);
};

constexpr NativePlugin kNativePlugins[] = {
    {"audio_playback", registerAudioPlaybackPlugin},
    {"text_to_speech", registerTextToSpeechPlugin},
    {"speech_recognition", registerSpeechRecognitionPlugin},
};

}  // namespace

void registerNativePlugins(PluginRegistry& registry) {
  for (const NativePlugin& plugin : kNativePlugins)
    plugin.registerWith(registry.registrarFor(QString::fromUtf8(plugin.name)));
}
