#pragma once
#include "platform/platform_error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One player of short sound effects. Sounds are named by their asset path ("sounds/pop.wav");
// a player plays one sound at a time.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  virtual PlatformError setLowLatency(bool enabled) = 0;
  // 0..1.
  virtual PlatformError setVolume(double volume) = 0;
  virtual PlatformError stop() = 0;
  // Cuts the player's current sound, then starts this one; success means the player took the request.
  virtual PlatformError play(const QString& assetPath) = 0;
  // Called on the UI thread whenever a sound has played to its end; an empty listener removes it.
  virtual void setPlaybackCompleteListener(std::function<void()> listener) = 0;
};

// The application's eight sound effects, as asset paths.
const QStringList& soundEffectAssets();

// QSoundEffect over the WAV files compiled into the application (":/sounds/..."): one effect per
// asset, loaded when the player is made, so a play starts without decoding.
std::unique_ptr<SoundPlayer> makeSystemSoundPlayer();
