/*
 * Keeps the callbacks given to initialize and listen, and calls them directly, within the send
 * call, when a test sends something.
 */
#include "platform/scripted_speech_recognizer.h"

PlatformResult<bool> ScriptedSpeechRecognizer::initialize(std::function<void(const QString&)> onError,
                                                          std::function<void(const QString&)> onStatus) {
  // A failed initialize leaves the earlier callbacks in place.
  if (initializeError) return {false, initializeError};
  _onError = std::move(onError);
  _onStatus = std::move(onStatus);
  return {available, {}};
}

PlatformError ScriptedSpeechRecognizer::listen(const RecognitionOptions& options, RecognitionCallbacks callbacks) {
  ++listenCalls;
  lastOptions = options;
  // The count and the options are stored before this check, so a refused listen can still be
  // inspected.
  if (listenError) return listenError;
  _callbacks = std::move(callbacks);
  _listening = true;
  return {};
}

PlatformError ScriptedSpeechRecognizer::stop() {
  ++stopCalls;
  // Listening ends even when stopError is reported.
  _listening = false;
  return stopError;
}

void ScriptedSpeechRecognizer::sendResult(const QString& words, bool isFinal) {
  if (_callbacks.result) _callbacks.result(words, isFinal);
}

void ScriptedSpeechRecognizer::sendSoundLevel(double decibels) {
  if (_callbacks.soundLevel) _callbacks.soundLevel(decibels);
}

void ScriptedSpeechRecognizer::sendStatus(const QString& status) {
  // Cleared before the callback runs, so a listener that asks isListening() already gets false.
  if (status == QStringLiteral("done") || status == QStringLiteral("notListening")) _listening = false;
  if (_onStatus) _onStatus(status);
}

void ScriptedSpeechRecognizer::sendError(const QString& error) {
  _listening = false;
  if (_onError) _onError(error);
}
