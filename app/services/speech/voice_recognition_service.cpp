/*
 * Repairs misheard Spanish phrases with an ordered list of case-insensitive replacements, each
 * working on the result of those before it.
 */
#include "services/speech/voice_recognition_service.h"

#include "core/ecma_pattern.h"

#include <utility>

QString VoiceRecognitionService::normalizeSpanishSpeech(const QString& text) {
  // Blank text goes back as it came, not trimmed.
  if (text.trimmed().isEmpty()) return text;
  constexpr auto ci = EcmaPattern::Flag::IgnoreCase;
  // Longer phrases must stand before the shorter ones they contain. "cuánto genera este directivo"
  // becomes "cuánto generé en efectivo"; were the "este directivo" rule first, it would leave
  // "cuánto genera en efectivo". Likewise "igv tipo y" has to match before "igv tipo", or the "y"
  // would stay behind.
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
