#include "services/speech/audio_service.h"

AudioService& AudioService::instance() {
  static AudioService* service = new AudioService();
  return *service;
}

QCoro::Task<void> AudioService::playPop() { co_return; }
