#include "screens/main/main_screen_services.h"

#include "services/speech/audio_service.h"

namespace {
std::shared_ptr<MainScreenServices>& current() {
  static std::shared_ptr<MainScreenServices> services = std::make_shared<MainScreenServices>();
  return services;
}
}  // namespace

MainScreenServices& MainScreenServices::instance() { return *current(); }

void MainScreenServices::setInstance(std::shared_ptr<MainScreenServices> services) {
  current() = services ? std::move(services) : std::make_shared<MainScreenServices>();
}

QCoro::Task<void> MainScreenServices::initAudio() { co_return; }
QCoro::Task<void> MainScreenServices::playPop() { co_await AudioService::instance().playPop(); }
QCoro::Task<void> MainScreenServices::playThinking() { co_return; }
QCoro::Task<void> MainScreenServices::playSuccess() { co_return; }
QCoro::Task<void> MainScreenServices::playAlert() { co_return; }

QCoro::Task<void> MainScreenServices::speak(QString) {
  // No speech engine yet: the speech starts and ends at once, so the screen never stays speaking.
  if (_muted) co_return;
  speechStarted();
  speechEnded();
}

QCoro::Task<void> MainScreenServices::stopSpeech(bool notifyEnd) {
  if (notifyEnd) speechEnded();
  co_return;
}

void MainScreenServices::toggleMute() {
  _muted = !_muted;
  if (_muted) stopSpeech(true);
}

void MainScreenServices::setSpeechHandlers(std::function<void()> onStart, std::function<void()> onEnd) {
  _onSpeechStart = std::move(onStart);
  _onSpeechEnd = std::move(onEnd);
}

QCoro::Task<void> MainScreenServices::initVoice() { co_return; }
void MainScreenServices::stopListening() {}
QCoro::Task<void> MainScreenServices::exitFloatingMode() { co_return; }
void MainScreenServices::enterFloatingCard() {}
void MainScreenServices::startCloudFilePolling(FileReceived) {}
void MainScreenServices::stopCloudFilePolling() {}
