/*
 * Runs the voice side of the main screen. _toggleMic cancels processing, silences speech, stops
 * listening or starts it, depending on the current flags. Once listening, recognised text arrives
 * in _onVoiceResult, and a final one stops listening and goes on to _sendMessage. The coroutines
 * can outlive the object or its time on screen, so after a wait they check both before they write
 * state.
 */
#include "core/clock.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "services/context/business_context_service.h"

#include <QPointer>

namespace {
constexpr qint64 kIdleAfterMicMs = 9000;
constexpr double kListeningStartLevel = 0.25;
}  // namespace

QCoro::Task<void> IxaMainScreenState::_toggleMic() {
  QPointer<IxaMainScreenState> self(this);
  // Processing, speech and listening each turn the call into a stop, so it counts as going to
  // listen only with all three flags false.
  const bool goingToListen = !_isListening && !_isSpeaking && !_isProcessing;
  _registerUserActivity(goingToListen);
  if (_isProcessing) {
    co_await _cancelProcessing();
  } else if (_isSpeaking) {
    _choreographyTimer.cancel();
    BusinessContextService::instance().clearFloatingBadges();
    co_await MainScreenServices::instance().stopSpeech(true);
    if (!self || !_shown) co_return;
    _isSpeaking = false;
    _mascotState = MascotState::idle;
    emit changed();
    _scheduleNextAutonomousStep(kIdleAfterMicMs);
  } else if (_isListening) {
    co_await _stopListening();
  } else {
    co_await _startListening();
  }
}

QCoro::Task<void> IxaMainScreenState::_startListening() {
  QPointer<IxaMainScreenState> self(this);
  auto& services = MainScreenServices::instance();
  _autonomousTimer.cancel();
  _choreographyTimer.cancel();
  co_await services.stopSpeech(true);
  if (!self || !_shown) co_return;
  co_await services.playListening();
  if (!self || !_shown) co_return;
  // Set before the service starts, because the level callback and the listeningEnded handler both
  // ignore what reaches them while this is false.
  _isListening = true;
  _mascotState = MascotState::listening;
  _soundLevel = kListeningStartLevel;
  emit changed();
  // A recogniser that stops by itself, without a final result, must not leave the screen listening.
  disconnect(_listeningEnd);
  _listeningEnd = connect(&services, &MainScreenServices::listeningEnded, this, [this] {
    if (_shown && _isListening) _stopListening();
  });
  // Named, not temporaries in the co_await: this compiler destroys such temporaries twice.
  VoiceRecognitionService::ResultCallback onResult = [self](const QString& text, bool isFinal) {
    if (self) self->_onVoiceResult(text, isFinal);
  };
  VoiceRecognitionService::LevelCallback onLevel = [self](double level) {
    if (!self || !self->_shown || !self->_isListening) return;
    self->_soundLevel = level;
    emit self->changed();
  };
  co_await services.startListening(std::move(onResult), std::move(onLevel));
}

void IxaMainScreenState::_onVoiceResult(const QString& text, bool isFinal) {
  if (!_shown) return;
  _lastActivityMs = Clock::instance().nowMs();
  if (!text.isEmpty()) {
    _inputController->setText(text);
    auto& context = BusinessContextService::instance();
    context.updateFloatingBadgesForQuery(text, context.currentSituation());
  }
  // Partial results only fill the input and the badges. A final " ventas " is shown as it came but
  // sent as "ventas"; a final of blanks alone is not sent and does not stop listening here.
  const QString question = text.trimmed();
  if (!isFinal || question.isEmpty()) return;
  _stopListening();
  _sendMessage(question, true);
}

QCoro::Task<void> IxaMainScreenState::_stopListening() {
  QPointer<IxaMainScreenState> self(this);
  auto& services = MainScreenServices::instance();
  // This stop is ours: the service's own end notice must not start a second one.
  disconnect(_listeningEnd);
  // Read before the wait, since the flag may change during it; the stop sound plays only if
  // listening was on at the call.
  const bool wasListening = _isListening;
  co_await services.stopListening();
  if (!self) co_return;
  if (wasListening) {
    co_await services.playStopListening();
    if (!self) co_return;
  }
  if (!_shown) co_return;
  _isListening = false;
  _mascotState = MascotState::idle;
  _soundLevel = 0;
  emit changed();
  _scheduleNextAutonomousStep(kIdleAfterMicMs);
}
