#pragma once
// Where the speech services get their platform objects: the host's plug-ins when the application
// runs in the host, else silent stand-ins, so tests and a machine without sound stay quiet but
// working.
#include "platform/speech_plugins.h"

namespace SpeechDevices {

// Called once at start, before any speech service is used.
void install(const SpeechPlugins& plugins);

std::unique_ptr<SoundPlayer> makeSoundPlayer();
std::unique_ptr<SpeechEngine> makeSpeechEngine();
std::unique_ptr<SpeechRecognizer> makeSpeechRecognizer();

}  // namespace SpeechDevices
