#pragma once
#include "platform/speech_engine.h"

#include <chrono>
#include <functional>
#include <memory>

// How long the UI side waits for an engine that runs off its thread before it gives up on an answer.
struct OffThreadBounds {
  // From start, or a try again, until the engine has reached its server (listing its voices may
  // take longer); past it, speech is off until the server answers.
  std::chrono::milliseconds ready{6000};
  // From a stop until the engine reports the utterance cancelled; past it, the stop counts as done.
  std::chrono::milliseconds stop{400};
};

// A speech server that stops answering must delay only speech, never the window: the engine that
// `make` builds is built and driven on a thread of its own. Calls from the UI thread are posted and
// never wait; settings and texts reach the engine in order, and its events come back on the UI
// thread. Voices are those the engine listed last (each query asks anew for the next one).
std::unique_ptr<SpeechEngine> makeOffThreadSpeechEngine(std::function<std::unique_ptr<SpeechEngine>()> make,
                                                        OffThreadBounds bounds = {});
