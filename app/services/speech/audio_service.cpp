#include "services/speech/audio_service.h"

#include "services/speech/speech_devices.h"

namespace {
std::shared_ptr<AudioService>& installedService() {
  static std::shared_ptr<AudioService> service;
  return service;
}
}  // namespace

AudioService::AudioService(Devices devices) : _devices(std::move(devices)) {}

AudioService::~AudioService() = default;

AudioService& AudioService::instance() {
  if (installedService()) return *installedService();
  static AudioService* service = new AudioService(Devices{SpeechDevices::makeSoundPlayer(), SpeechDevices::makeSoundPlayer(),
                                                          SpeechDevices::makeSoundPlayer(), SpeechDevices::makeSpeechEngine()});
  return *service;
}

void AudioService::setInstance(std::shared_ptr<AudioService> service) { installedService() = std::move(service); }

QCoro::Task<void> AudioService::init() { co_return; }
QCoro::Task<void> AudioService::playPop() { co_return; }
QCoro::Task<void> AudioService::playQuestionAsk() { co_return; }
QCoro::Task<void> AudioService::playDownload() { co_return; }
QCoro::Task<void> AudioService::playAlert() { co_return; }
QCoro::Task<void> AudioService::playChatIncoming(bool) { co_return; }
QCoro::Task<void> AudioService::playSuccess() { co_return; }
QCoro::Task<void> AudioService::playThinking() { co_return; }
QCoro::Task<void> AudioService::playListening() { co_return; }
QCoro::Task<void> AudioService::playStopListening() { co_return; }
QCoro::Task<void> AudioService::speak(QString) { co_return; }
QCoro::Task<void> AudioService::stop(bool) { co_return; }
void AudioService::toggleMute() { _isMuted = !_isMuted; }
QString AudioService::formatTextForSpeech(const QString& text) { return text.trimmed(); }
bool AudioService::_isMaleSpanishVoiceName(const QString&) { return false; }
bool AudioService::_isFemaleSpanishVoiceName(const QString&) { return false; }
