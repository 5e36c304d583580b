#pragma once
// The single audio and speech service. For now it only answers the short interface sounds, and
// silently: the effects player lands with the assistant screen's audio.
#include <QCoro/QCoroTask>

class AudioService {
 public:
  static AudioService& instance();

  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // The short pop of a toggle; never fails.
  QCoro::Task<void> playPop();

 private:
  AudioService() = default;
};
