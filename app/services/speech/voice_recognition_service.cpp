#include "services/speech/voice_recognition_service.h"

#include <QRegularExpression>
#include <utility>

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
