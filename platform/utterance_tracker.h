#pragma once
#include "platform/speech_engine.h"

// Engines that report only their state (ready, speaking, paused) give no per-utterance events;
// this derives them: ready → speaking starts an utterance, speaking → ready ends it, as a cancel
// when our own stop is pending, else as completed.
class UtteranceTracker {
 public:
  enum class State { Ready, Speaking, Paused, Error };

  explicit UtteranceTracker(State initial = State::Ready) : _state(initial) {}

  // Called before asking the engine to stop.
  void stopRequested();
  // Reports the event the change amounts to, if any.
  void stateChanged(State state, const SpeechEngineEvents& events);
  // An error ends whatever stop was pending.
  void errorReported() { _stopPending = false; }

 private:
  State _state;
  bool _stopPending = false;
};
