#pragma once
// Speech input for the assistant. For now only the repair of phrases the recogniser commonly
// mishears in Spanish; every question, typed or spoken, passes through it.
#include <QString>

class VoiceRecognitionService {
 public:
  // Applies the known mishearing fixes in order; the rest of the text is left as it is.
  static QString normalizeSpanishSpeech(const QString& text);
};
