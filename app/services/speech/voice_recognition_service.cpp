#include "services/speech/voice_recognition_service.h"

#include "services/speech/speech_devices.h"

#include <QRegularExpression>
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

QCoro::Task<bool> VoiceRecognitionService::init() { co_return false; }
QCoro::Task<void> VoiceRecognitionService::startListening(ResultCallback, LevelCallback) { co_return; }
QCoro::Task<void> VoiceRecognitionService::stopListening() { co_return; }
double VoiceRecognitionService::levelFromDecibels(double decibels) { return std::clamp((decibels + 10) / 20, 0.0, 1.0); }
const QStringList& VoiceRecognitionService::demoPhrases() {
  static const QStringList phrases;
  return phrases;
}
void VoiceRecognitionService::_startMockAudioSimulation(ResultCallback, LevelCallback) {}
void VoiceRecognitionService::_setListening(bool listening) { _isListening = listening; }

QString VoiceRecognitionService::normalizeSpanishSpeech(const QString& text) {
  if (text.trimmed().isEmpty()) return text;
  static const auto ci = QRegularExpression::CaseInsensitiveOption;
  static const std::pair<QRegularExpression, QString> fixes[] = {
      {QRegularExpression(QStringLiteral("\\bquiero\\s+salir\\s+cuando\\b"), ci), QStringLiteral("quiero saber cuánto")},
      {QRegularExpression(QStringLiteral("\\bquiero\\s+salir\\s+cu[aá]nto\\b"), ci), QStringLiteral("quiero saber cuánto")},
      {QRegularExpression(QStringLiteral("\\bcu[aá]nto\\s+genera\\s+este\\s+directivo\\b"), ci),
       QStringLiteral("cuánto generé en efectivo")},
      {QRegularExpression(QStringLiteral("\\beste\\s+directivo\\b"), ci), QStringLiteral("en efectivo")},
      {QRegularExpression(QStringLiteral("\\big[pv]\\s+tipo\\s+y\\b"), ci), QStringLiteral("en efectivo")},
      {QRegularExpression(QStringLiteral("\\big[pv]\\s+tipo\\b"), ci), QStringLiteral("en efectivo")},
      {QRegularExpression(QStringLiteral("\\ben\\s+el\\s+objetivo\\b"), ci), QStringLiteral("en efectivo")},
      {QRegularExpression(QStringLiteral("\\bsu\\s+hijo\\s+se\\s+impugna\\s+diez\\b"), ci),
       QStringLiteral("se hizo en caja ayer")},
      {QRegularExpression(QStringLiteral("\\bcaja\\s+directivo\\b"), ci), QStringLiteral("caja efectivo")},
  };
  QString result = text;
  for (const auto& [pattern, replacement] : fixes) result.replace(pattern, replacement);
  return result;
}
