/*
 * Records each accepted call as a line of text instead of playing anything, so a script can check
 * what was asked and in which order.
 */
#include "platform/scripted_sound_player.h"

PlatformError ScriptedSoundPlayer::record(const QString& operation, const QString& call) {
  // A failing call leaves no entry in `calls`, and it keeps failing for as long as `failures`
  // holds its operation.
  if (failures.contains(operation)) return failures.value(operation);
  calls.append(call);
  return {};
}

PlatformError ScriptedSoundPlayer::setLowLatency(bool enabled) {
  return record(QStringLiteral("setLowLatency"), enabled ? QStringLiteral("lowLatency true") : QStringLiteral("lowLatency false"));
}

PlatformError ScriptedSoundPlayer::setVolume(double volume) {
  return record(QStringLiteral("setVolume"), QStringLiteral("volume ") + QString::number(volume));
}

PlatformError ScriptedSoundPlayer::stop() { return record(QStringLiteral("stop"), QStringLiteral("stop")); }

PlatformError ScriptedSoundPlayer::play(const QString& assetPath) {
  return record(QStringLiteral("play"), QStringLiteral("play ") + assetPath);
}

QStringList ScriptedSoundPlayer::played() const {
  QStringList sounds;
  // "play " is five characters long, so "play a.wav" gives "a.wav".
  for (const QString& call : calls)
    if (call.startsWith(QStringLiteral("play "))) sounds.append(call.mid(5));
  return sounds;
}

void ScriptedSoundPlayer::completePlayback() {
  if (_listener) _listener();
}
