#pragma once
#include "platform/speech_engine.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <vector>

// A speech engine for tests. It records every call as text ("language es-MX", "voice Jorge es-MX",
// "pitch 0.84", "rate 0.5", "volume 1", "speak Hola", "stop"), fails the operations it is told to,
// and reports utterances like a real engine, on a later turn of the event loop: a taken text
// starts speaking, a stop while speaking cancels, and finishUtterance() completes.
class ScriptedSpeechEngine : public SpeechEngine {
 public:
  QList<SpeechVoice> installedVoices;
  // Operation name ("voices", "setLanguage", "setVoice", "setPitch", "setRate", "setVolume",
  // "speak", "stop") → the error it reports.
  QHash<QString, QString> failures;
  // False: speak answers that the engine did not take the text.
  bool takesText = true;
  QStringList calls;
  int voiceQueries = 0;

  PlatformResult<QList<SpeechVoice>> voices() override;
  PlatformError setLanguage(const QString& locale) override;
  PlatformError setVoice(const SpeechVoice& voice) override;
  PlatformError setPitch(double pitch) override;
  PlatformError setRate(double rate) override;
  PlatformError setVolume(double volume) override;
  PlatformResult<bool> speak(const QString& text) override;
  PlatformError stop() override;
  void setEventListener(SpeechEngineEvents events) override { _events = std::move(events); }

  // False: the engine is still reaching its server until becomeReady().
  bool ready = true;
  bool isReady() const override { return ready; }
  void whenReady(std::function<void()> callback) override { _waiting.push_back(std::move(callback)); }
  void becomeReady();
  // Set: the engine never reached its server. Each startAgain() is counted and answers at once,
  // reaching the server when `reachesServerOnStart`.
  PlatformError problem;
  bool reachesServerOnStart = false;
  int startTries = 0;
  PlatformError unavailable() const override { return problem; }
  void startAgain() override;

  bool isSpeaking() const { return _speaking; }
  // The texts handed to speak, in order.
  QStringList spoken() const;
  // The running utterance ends by itself.
  void finishUtterance();
  void reportError(const QString& message);

 private:
  PlatformError record(const QString& operation, const QString& call);
  void later(std::function<void()> work);

  QObject _deliveries;
  bool _speaking = false;
  SpeechEngineEvents _events;
  std::vector<std::function<void()>> _waiting;
};
