#pragma once
// Speech input for the assistant over the platform's recogniser, with the repair of phrases the
// recogniser commonly mishears in Spanish (every question, typed or spoken, passes through it).
// Without a recogniser, or when it refuses to listen, listening is simulated: a moving level for
// 2.5 s, then the next of six canned questions.
#include "platform/speech_recognizer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class VoiceRecognitionService : public QObject {
  Q_OBJECT

 public:
  using ResultCallback = std::function<void(const QString& text, bool isFinal)>;
  // 0..1.
  using LevelCallback = std::function<void(double level)>;

  explicit VoiceRecognitionService(std::unique_ptr<SpeechRecognizer> recognizer);
  ~VoiceRecognitionService() override;

  static VoiceRecognitionService& instance();
  // Tests put a service over a scripted recogniser in place; nullptr restores the real one.
  static void setInstance(std::shared_ptr<VoiceRecognitionService> service);

  // Prepares the recogniser once; true when real recognition is available.
  QCoro::Task<bool> init();
  // Completes when listening (real or simulated) has started.
  QCoro::Task<void> startListening(ResultCallback onResult, LevelCallback onLevel);
  QCoro::Task<void> stopListening();

  // Applies the known mishearing fixes in order; the rest of the text is left as it is.
  static QString normalizeSpanishSpeech(const QString& text);
  // A recogniser level in decibels as 0..1: -10 dB and below give 0, +10 dB and above give 1.
  static double levelFromDecibels(double decibels);
  // The canned questions of the simulated listening, in the order they are delivered.
  static const QStringList& demoPhrases();

  bool isAvailable() const { return _isAvailable; }
  bool isListening() const { return _isListening; }
  int demoIndex() const { return _demoIndex; }

  // Tests shorten the simulated listening's tick (100 ms).
  void setSimulationTickInterval(std::chrono::milliseconds interval) { _simulationTick = interval; }

 signals:
  // Listening started or ended, also when the recogniser ended it by itself (status "done" or
  // "notListening", or an error), so a screen never stays listening without a recogniser.
  void listeningChanged(bool isListening);

 private:
  void _startMockAudioSimulation(ResultCallback onResult, LevelCallback onLevel);
  void _setListening(bool listening);

  std::unique_ptr<SpeechRecognizer> _recognizer;
  bool _isAvailable = false;
  bool _isListening = false;
  std::unique_ptr<QTimer> _simulationTimer;
  int _demoIndex = 0;
  bool _initStarted = false;
  std::chrono::milliseconds _simulationTick{100};
};
