#pragma once

class PluginRegistry;

// Registers the native halves of the audio playback, text-to-speech and speech recognition
// plug-ins, in that order.
void registerNativePlugins(PluginRegistry& registry);
