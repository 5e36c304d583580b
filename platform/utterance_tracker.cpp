/*
 * Compares each engine state with the one before and sends the notice that the step stands for.
 */
#include "platform/utterance_tracker.h"

#include <utility>

void UtteranceTracker::stopRequested() {
  // Stopping an engine that is not speaking cancels nothing.
  if (_state == State::Speaking || _state == State::Paused) _stopPending = true;
}

void UtteranceTracker::stateChanged(State state, const SpeechEngineEvents& events) {
  const State previous = std::exchange(_state, state);
  if (state == previous) return;
  // Going from paused to speaking is a resume, not a start. A real start drops a stop left from
  // before.
  if (state == State::Speaking && previous != State::Paused) {
    _stopPending = false;
    if (events.started) events.started();
  } else if (state == State::Ready && (previous == State::Speaking || previous == State::Paused)) {
    const bool cancelled = std::exchange(_stopPending, false);
    const auto& notice = cancelled ? events.cancelled : events.completed;
    if (notice) notice();
  }
}
