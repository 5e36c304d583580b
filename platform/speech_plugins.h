#pragma once
#include "platform/sound_player.h"
#include "platform/speech_engine.h"
#include "platform/speech_recognizer.h"

#include <functional>
#include <memory>

// The native halves of the audio playback, text-to-speech and speech recognition plug-ins: each
// makes the platform object that one of the application's services drives. The host fills them in
// when it registers the plug-ins; the application takes them from the engine's registry at start.
struct SpeechPlugins {
  std::function<std::unique_ptr<SoundPlayer>()> makeSoundPlayer;
  std::function<std::unique_ptr<SpeechEngine>()> makeSpeechEngine;
  std::function<std::unique_ptr<SpeechRecognizer>()> makeSpeechRecognizer;
};
