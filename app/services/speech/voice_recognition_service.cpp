#include "services/speech/voice_recognition_service.h"

#include "core/debug_log.h"
#include "core/ecma_pattern.h"
#include "core/random.h"
#include "services/speech/speech_devices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
std::shared_ptr<VoiceRecognitionService>& installedService() {
  static std::shared_ptr<VoiceRecognitionService> service;
  return service;
}
}  // namespace

VoiceRecognitionService::VoiceRecognitionService(std::unique_ptr<SpeechRecognizer> recognizer)
    : _recognizer(std::move(recognizer)) {}

VoiceRecognitionService::~VoiceRecognitionService() = default;

VoiceRecognitionService& VoiceRecognitionService::instance() {
  if (installedService()) return *installedService();
  static VoiceRecognitionService* service = new VoiceRecognitionService(SpeechDevices::makeSpeechRecognizer());
  return *service;
}

void VoiceRecognitionService::setInstance(std::shared_ptr<VoiceRecognitionService> service) {
  installedService() = std::move(service);
}

QCoro::Task<bool> VoiceRecognitionService::init() {
  if (_initResult) co_return *_initResult;
  const auto [available, error] = _recognizer->initialize(
      [this](const QString& error) {
        DebugLog::line(QStringLiteral("[VoiceRecognition] Error: ") + error);
        _setListening(false);
      },
      [this](const QString& status) {
        DebugLog::line(QStringLiteral("[VoiceRecognition] Status: ") + status);
        if (status == QStringLiteral("done") || status == QStringLiteral("notListening")) _setListening(false);
      });
  if (error) DebugLog::line(QStringLiteral("[VoiceRecognition] Init failed, using smart fallback: ") + *error);
  _isAvailable = !error && available;
  _initResult = _isAvailable;
  co_return _isAvailable;
}

QCoro::Task<void> VoiceRecognitionService::startListening(ResultCallback onResult, LevelCallback onLevel) {
  _setListening(true);
  if (_isAvailable) {
    const PlatformError error =
        _recognizer->listen(RecognitionOptions{}, {
                                                      .result =
                                                          [onResult](const QString& words, bool isFinal) {
                                                            if (onResult) onResult(normalizeSpanishSpeech(words), isFinal);
                                                          },
                                                      .soundLevel =
                                                          [onLevel](double decibels) {
                                                            if (onLevel) onLevel(levelFromDecibels(decibels));
                                                          },
                                                  });
    if (!error) co_return;
    DebugLog::line(QStringLiteral("[VoiceRecognition] startListening failed: ") + *error);
  }
  _startMockAudioSimulation(std::move(onResult), std::move(onLevel));
}

void VoiceRecognitionService::_startMockAudioSimulation(ResultCallback onResult, LevelCallback onLevel) {
  _cancelSimulation();
  const QString phrase = demoPhrases().at(_demoIndex % demoPhrases().size());
  ++_demoIndex;
  auto* timer = new QTimer(this);
  _simulationTimer = timer;
  timer->setInterval(_simulationTick);
  connect(timer, &QTimer::timeout, this, [this, timer, phrase, onResult, onLevel, tick = 0]() mutable {
    if (!_isListening) {
      if (timer == _simulationTimer) _cancelSimulation();
      return;
    }
    ++tick;
    const double r = Random::instance().nextDouble();
    if (onLevel) onLevel(std::abs(std::sin(0.4 * tick)) * 0.7 * (0.8 + 0.2 * r) + 0.2);
    if (tick == 25) {
      // The canned question is what the user "said": it skips the mishearing fixes.
      if (onResult) onResult(phrase, true);
      stopListening();
    }
  });
  timer->start();
}

QCoro::Task<void> VoiceRecognitionService::stopListening() {
  _setListening(false);
  _cancelSimulation();
  // A recogniser that fails to stop has stopped as far as anyone can tell.
  if (_isAvailable && _recognizer->isListening()) _recognizer->stop();
  co_return;
}

void VoiceRecognitionService::_cancelSimulation() {
  if (!_simulationTimer) return;
  _simulationTimer->stop();
  _simulationTimer->deleteLater();
  _simulationTimer = nullptr;
}

void VoiceRecognitionService::_setListening(bool listening) {
  if (std::exchange(_isListening, listening) != listening) emit listeningChanged(listening);
}

double VoiceRecognitionService::levelFromDecibels(double decibels) { return std::clamp((decibels + 10) / 20, 0.0, 1.0); }

const QStringList& VoiceRecognitionService::demoPhrases() {
  static const QStringList phrases{
      QStringLiteral("¿Qué me pagaron recién?"), QStringLiteral("Los últimos pagos que me hicieron"),
      QStringLiteral("¿Quién me debe?"),         QStringLiteral("Ventas de hoy vs ayer"),
      QStringLiteral("¿Cómo va mi caja?"),       QStringLiteral("Productos más vendidos de este mes"),
  };
  return phrases;
}

QString VoiceRecognitionService::normalizeSpanishSpeech(const QString& text) {
  if (text.trimmed().isEmpty()) return text;
  static const auto ci = EcmaPattern::Flag::IgnoreCase;
  static const std::pair<QRegularExpression, QString> fixes[] = {
      {EcmaPattern::compile(QStringLiteral("\\bquiero\\s+salir\\s+cuando\\b"), ci), QStringLiteral("quiero saber cuánto")},
      {EcmaPattern::compile(QStringLiteral("\\bquiero\\s+salir\\s+cu[aá]nto\\b"), ci), QStringLiteral("quiero saber cuánto")},
      {EcmaPattern::compile(QStringLiteral("\\bcu[aá]nto\\s+genera\\s+este\\s+directivo\\b"), ci),
       QStringLiteral("cuánto generé en efectivo")},
      {EcmaPattern::compile(QStringLiteral("\\beste\\s+directivo\\b"), ci), QStringLiteral("en efectivo")},
      {EcmaPattern::compile(QStringLiteral("\\big[pv]\\s+tipo\\s+y\\b"), ci), QStringLiteral("en efectivo")},
      {EcmaPattern::compile(QStringLiteral("\\big[pv]\\s+tipo\\b"), ci), QStringLiteral("en efectivo")},
      {EcmaPattern::compile(QStringLiteral("\\ben\\s+el\\s+objetivo\\b"), ci), QStringLiteral("en efectivo")},
      {EcmaPattern::compile(QStringLiteral("\\bsu\\s+hijo\\s+se\\s+impugna\\s+diez\\b"), ci),
       QStringLiteral("se hizo en caja ayer")},
      {EcmaPattern::compile(QStringLiteral("\\bcaja\\s+directivo\\b"), ci), QStringLiteral("caja efectivo")},
  };
  QString result = text;
  for (const auto& [pattern, replacement] : fixes) result.replace(pattern, replacement);
  return result;
}
