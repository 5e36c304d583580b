/*
 * Forwards the main screen's requests for sound, speech, voice input, window mode and cloud files
 * to the process-wide services that do the work. Signals travel the other way: changes in the
 * window, file and voice services are re-emitted as this object's own. The file and voice services
 * can be swapped while it lives, so it remembers which one it is connected to and reconnects when
 * it meets a different one.
 */
#include "screens/main/main_screen_services.h"

#include "services/speech/audio_service.h"
#include "services/speech/voice_recognition_service.h"
#include "services/window/desktop_window_service.h"

namespace {
// Returns the holder itself, not a copy, so setInstance can assign through it. The default object
// is built on the first call, and its constructor connects to the window and file services at that
// moment.
std::shared_ptr<MainScreenServices>& current() {
  static std::shared_ptr<MainScreenServices> services = std::make_shared<MainScreenServices>();
  return services;
}
}  // namespace

MainScreenServices::MainScreenServices(bool relayWindow) {
  if (!relayWindow) return;
  connect(&DesktopWindowService::instance(), &DesktopWindowService::changed, this, &MainScreenServices::windowChanged);
  relayFiles();
}

void MainScreenServices::relayFiles() {
  DesktopDropService& files = DesktopDropService::instance();
  // The same object means the connection already stands; a second one would emit filesChanged
  // twice for one change. The QPointer turns null when the old service is destroyed, so the
  // disconnect below cannot touch a dead object.
  if (_relayedFiles == &files) return;
  if (_relayedFiles) disconnect(_relayedFiles, nullptr, this, nullptr);
  _relayedFiles = &files;
  connect(&files, &DesktopDropService::changed, this, &MainScreenServices::filesChanged);
}

MainScreenServices& MainScreenServices::instance() { return *current(); }

// Drops the holder's share of the previous object, so a reference kept from instance() stays valid
// only while someone else owns that object.
void MainScreenServices::setInstance(std::shared_ptr<MainScreenServices> services) {
  current() = services ? std::move(services) : std::make_shared<MainScreenServices>();
}

QCoro::Task<void> MainScreenServices::initAudio() { co_await AudioService::instance().init(); }
QCoro::Task<void> MainScreenServices::playPop() { co_await AudioService::instance().playPop(); }
QCoro::Task<void> MainScreenServices::playThinking() { co_await AudioService::instance().playThinking(); }
QCoro::Task<void> MainScreenServices::playSuccess() { co_await AudioService::instance().playSuccess(); }
QCoro::Task<void> MainScreenServices::playAlert() { co_await AudioService::instance().playAlert(); }
QCoro::Task<void> MainScreenServices::playListening() { co_await AudioService::instance().playListening(); }
QCoro::Task<void> MainScreenServices::playStopListening() { co_await AudioService::instance().playStopListening(); }
QCoro::Task<void> MainScreenServices::speak(QString text) { co_await AudioService::instance().speak(std::move(text)); }
QCoro::Task<void> MainScreenServices::stopSpeech(bool notifyEnd) { co_await AudioService::instance().stop(notifyEnd); }
bool MainScreenServices::isMuted() const { return AudioService::instance().isMuted(); }
void MainScreenServices::toggleMute() { AudioService::instance().toggleMute(); }

void MainScreenServices::setSpeechHandlers(std::function<void()> onStart, std::function<void()> onEnd,
                                           std::function<void()> onUnavailable) {
  AudioService& audio = AudioService::instance();
  audio.onSpeechStart = std::move(onStart);
  audio.onSpeechEnd = std::move(onEnd);
  audio.onSpeechUnavailable = std::move(onUnavailable);
}

QCoro::Task<void> MainScreenServices::initVoice() { co_await VoiceRecognitionService::instance().init(); }

QCoro::Task<void> MainScreenServices::startListening(VoiceRecognitionService::ResultCallback onResult,
                                                     VoiceRecognitionService::LevelCallback onLevel) {
  VoiceRecognitionService& voice = VoiceRecognitionService::instance();
  // Connected once per voice service: a repeated start on the same one skips this, or one stop
  // would emit listeningEnded twice. It comes before the start so that a stop during it is relayed
  // too.
  if (_relayedVoice != &voice) {
    if (_relayedVoice) disconnect(_relayedVoice, nullptr, this, nullptr);
    _relayedVoice = &voice;
    connect(&voice, &VoiceRecognitionService::listeningChanged, this, [this](bool listening) {
      if (!listening) emit listeningEnded();
    });
  }
  co_await voice.startListening(std::move(onResult), std::move(onLevel));
}

QCoro::Task<void> MainScreenServices::stopListening() { co_await VoiceRecognitionService::instance().stopListening(); }

bool MainScreenServices::isFloating() const { return DesktopWindowService::instance().mode() != DesktopWindowMode::normal; }
QCoro::Task<void> MainScreenServices::exitFloatingMode() { co_await DesktopWindowService::instance().exitFloatingMode(); }
void MainScreenServices::enterFloatingCard() { DesktopWindowService::instance().enterFloatingCard(); }

void MainScreenServices::startCloudFilePolling(FileReceived onFileReceived) {
  // The file service may have been swapped since construction, so the relay is checked again.
  relayFiles();
  DesktopDropService::instance().startWindowsPolling(
      [onFileReceived = std::move(onFileReceived)](const ExportResult& result, const QString& reportTitle) {
        // Calling an empty std::function throws, hence the test.
        if (onFileReceived) onFileReceived(result, reportTitle);
      });
}

void MainScreenServices::stopCloudFilePolling() { DesktopDropService::instance().stopWindowsPolling(); }
int MainScreenServices::cloudFileCount() const { return int(DesktopDropService::instance().cloudFiles().size()); }
int MainScreenServices::unreadFileCount() const { return DesktopDropService::instance().unreadCount(); }
