/*
 * Checks the repair of phrases that speech recognition tends to mishear, from the recognised text
 * to the text the assistant works on. One table drives a static function, so no microphone or
 * recogniser is involved.
 */
#include "services/speech/voice_recognition_service.h"

#include "assistant_fixture.h"
#include "support/test_names.h"

namespace {

using TextPair = std::pair<const char*, const char*>;

class SpeechNormalizationTest : public ::testing::TestWithParam<TextPair> {};

TEST_P(SpeechNormalizationTest, RepairsMisheardPhrases) {
  EXPECT_EQ(VoiceRecognitionService::normalizeSpanishSpeech(QString::fromUtf8(GetParam().first)),
            QString::fromUtf8(GetParam().second));
}

// A repaired text comes back in lower case, but "Hola IXA", with nothing to repair, keeps its
// capitals. Phrases match whole words, so "este directivos" stays. No-break and em spaces separate
// words like a plain space. The long s (U+017F) folds to "s" in Unicode matching that ignores
// case, and must not match here.
INSTANTIATE_TEST_SUITE_P(
    Phrases, SpeechNormalizationTest,
    ::testing::Values(TextPair{"", ""}, TextPair{"   ", "   "},
                      TextPair{"Quiero  Salir cuando vendí", "quiero saber cuánto vendí"},
                      TextPair{"quiero salir CUÁNTO", "quiero saber cuánto"},
                      TextPair{"quiero salir cuanto", "quiero saber cuánto"},
                      TextPair{"cuanto genera este directivo hoy", "cuánto generé en efectivo hoy"},
                      TextPair{"pagos este directivo", "pagos en efectivo"},
                      TextPair{"cobros igp tipo y yape", "cobros en efectivo yape"},
                      TextPair{"IGV tipo", "en efectivo"},
                      TextPair{"ventas en el objetivo", "ventas en efectivo"},
                      TextPair{"Su hijo se impugna diez", "se hizo en caja ayer"},
                      TextPair{" Caja directivo ", " caja efectivo "},
                      TextPair{"este directivos", "este directivos"},
                      TextPair{"Hola IXA", "Hola IXA"},
                      TextPair{"este\u00a0directivo", "en efectivo"},
                      TextPair{"caja\u2003directivo", "caja efectivo"},
                      TextPair{"\u017fu hijo se impugna diez", "\u017fu hijo se impugna diez"}),
    [](const auto& info) { return testNameFrom(info.index, info.param.first); });

}  // namespace
