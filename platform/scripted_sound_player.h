#pragma once
#include "platform/sound_player.h"

#include <QHash>
#include <QStringList>

// A sound player for tests: records every call as text ("lowLatency true", "volume 0.9", "stop",
// "play sounds/pop.wav") and fails the operations it is told to.
class ScriptedSoundPlayer : public SoundPlayer {
 public:
  // Operation name ("setLowLatency", "setVolume", "stop", "play") → the error it reports.
  QHash<QString, QString> failures;
  QStringList calls;

  PlatformError setLowLatency(bool enabled) override;
  PlatformError setVolume(double volume) override;
  PlatformError stop() override;
  PlatformError play(const QString& assetPath) override;
  void setPlaybackCompleteListener(std::function<void()> listener) override { _listener = std::move(listener); }

  // The sounds played, in order.
  QStringList played() const;
  // As if the current sound had played to its end.
  void completePlayback();

 private:
  PlatformError record(const QString& operation, const QString& call);
  std::function<void()> _listener;
};
