/*
 * Answers as a speech engine from its public fields. The setters, speak and stop go through
 * record(), which either returns the scripted failure or logs the call. speak and stop change
 * _speaking at once but queue their notices, so those need a running event loop, while
 * finishUtterance and reportError call the listener before they return.
 */
#include "platform/scripted_speech_engine.h"

#include <QMetaObject>

// A failed operation is not logged: `calls` holds only those that reported no error.
PlatformError ScriptedSpeechEngine::record(const QString& operation, const QString& call) {
  if (failures.contains(operation)) return failures.value(operation);
  calls.append(call);
  return {};
}

// _deliveries is the context object, so work still queued when it is destroyed is dropped.
void ScriptedSpeechEngine::later(std::function<void()> work) {
  QMetaObject::invokeMethod(&_deliveries, std::move(work), Qt::QueuedConnection);
}

PlatformResult<QList<SpeechVoice>> ScriptedSpeechEngine::voices() {
  ++voiceQueries;
  if (failures.contains(QStringLiteral("voices"))) return {{}, failures.value(QStringLiteral("voices"))};
  return {installedVoices, {}};
}

PlatformError ScriptedSpeechEngine::setLanguage(const QString& locale) {
  return record(QStringLiteral("setLanguage"), QStringLiteral("language ") + locale);
}

PlatformError ScriptedSpeechEngine::setVoice(const SpeechVoice& voice) {
  return record(QStringLiteral("setVoice"), QStringLiteral("voice %1 %2").arg(voice.name, voice.locale));
}

PlatformError ScriptedSpeechEngine::setPitch(double pitch) {
  return record(QStringLiteral("setPitch"), QStringLiteral("pitch ") + QString::number(pitch));
}

PlatformError ScriptedSpeechEngine::setRate(double rate) {
  return record(QStringLiteral("setRate"), QStringLiteral("rate ") + QString::number(rate));
}

PlatformError ScriptedSpeechEngine::setVolume(double volume) {
  return record(QStringLiteral("setVolume"), QStringLiteral("volume ") + QString::number(volume));
}

PlatformResult<bool> ScriptedSpeechEngine::speak(const QString& text) {
  if (auto error = record(QStringLiteral("speak"), QStringLiteral("speak ") + text)) return {false, error};
  // The call is already logged, so spoken() also lists a text that was declined.
  if (!takesText) return {false, {}};
  _speaking = true;
  later([this] {
    // Checked on delivery: after speak and stop in the same turn, only the cancel is reported.
    if (_speaking && _events.started) _events.started();
  });
  return {true, {}};
}

PlatformError ScriptedSpeechEngine::stop() {
  if (auto error = record(QStringLiteral("stop"), QStringLiteral("stop"))) return error;
  if (std::exchange(_speaking, false))
    later([this] {
      if (_events.cancelled) _events.cancelled();
    });
  return {};
}

QStringList ScriptedSpeechEngine::spoken() const {
  QStringList texts;
  // Cutting the six characters of the prefix turns "speak Hola" into "Hola".
  for (const QString& call : calls)
    if (call.startsWith(QStringLiteral("speak "))) texts.append(call.mid(6));
  return texts;
}

void ScriptedSpeechEngine::finishUtterance() {
  if (!std::exchange(_speaking, false)) return;
  if (_events.completed) _events.completed();
}

void ScriptedSpeechEngine::reportError(const QString& message) {
  _speaking = false;
  if (_events.error) _events.error(message);
}

void ScriptedSpeechEngine::startAgain() {
  ++startTries;
  if (reachesServerOnStart) problem.reset();
}

void ScriptedSpeechEngine::becomeReady() {
  ready = true;
  // The list is emptied first, so a callback that calls whenReady again does not grow the vector
  // being walked.
  for (auto& callback : std::exchange(_waiting, {})) callback();
}
