// Replies with mark-up, abbreviations, links and amounts, generated: every place that shows or
// speaks a part of a reply cuts it into the sentences it was written in, never inside an amount,
// an abbreviation or a link, and never passes on its mark-up.
#include "core/reply_markup.h"
#include "core/sentence_text.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/speech/audio_service.h"
#include "widgets/overlay/floating_overlay_state.h"
#include "widgets/panel/card_router.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "support/whole_range.h"

namespace {

std::string digits(int value) { return std::to_string(value); }

// "1,234.56" for 123456 cents.
std::string groupedAmount(long long cents) {
  std::string whole = std::to_string(cents / 100);
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(size_t(at), ",");
  const int fraction = int(cents % 100);
  return whole + "." + (fraction < 10 ? "0" : "") + digits(fraction);
}

rc::Gen<std::string> amount() {
  return rc::gen::oneOf(
      rc::gen::map(wholeRange<long long>(0, 1'000'000'000), [](long long c) { return "S/ " + groupedAmount(c); }),
      rc::gen::map(wholeRange(0, 100000), [](int n) { return "S/. " + digits(n); }),
      rc::gen::map(wholeRange(0, 1000), [](int n) { return "S/ " + digits(n); }),
      rc::gen::map(rc::gen::pair(wholeRange(0, 100), wholeRange(0, 10)),
                   [](std::pair<int, int> p) { return digits(p.first) + "." + digits(p.second) + "%"; }),
      rc::gen::map(rc::gen::pair(wholeRange(0, 1000), wholeRange(0, 100)),
                   [](std::pair<int, int> p) { return digits(p.first) + "." + digits(p.second) + " kg"; }));
}

rc::Gen<std::string> word() {
  return rc::gen::element<std::string>("llevas", "en", "tickets", "vendiste", "hoy", "Yape", "caja", "48", "ventas",
                                       "ganancia", "de", "más", "día", "¡bien", "¿cuánto", "R.U.C.", "R. U. C.", "S.A.",
                                       "Sr.", "[el reporte](https://ixa.pe/r.xlsx)", "ixa.pe");
}

// A piece of a sentence, sometimes between mark-up.
rc::Gen<std::string> piece() {
  return rc::gen::mapcat(rc::gen::pair(rc::gen::oneOf(word(), amount()), rc::gen::element<std::string>("", "**", "*", "__")),
                         [](const std::pair<std::string, std::string>& p) {
                           return rc::gen::just(p.second + p.first + p.second);
                         });
}

// A written sentence opens with a capital, "¿" or "¡".
rc::Gen<std::string> sentence() {
  return rc::gen::map(rc::gen::tuple(rc::gen::element<std::string>("Hoy", "Vendiste", "Llevas", "Tu", "¡Bien", "¿Cuánto", "Él"),
                                     rc::gen::resize(6, rc::gen::container<std::vector<std::string>>(piece())),
                                     rc::gen::element<std::string>(".", "!", "?", "...", "!!")),
                      [](const std::tuple<std::string, std::vector<std::string>, std::string>& t) {
                        std::string text = std::get<0>(t);
                        for (const std::string& part : std::get<1>(t)) text += " " + part;
                        return text + std::get<2>(t);
                      });
}

// A short capitalised word and its point, as an address or a title is written ("Mza.", "Dpto.",
// "Ñv."), and what follows it there: a lone capital, a figure or a lower-case word.
rc::Gen<std::string> abbreviated() {
  const auto lower = rc::gen::element<std::string>("a", "e", "i", "o", "u", "z", "t", "p", "r", "í", "ñ");
  const auto upper = rc::gen::element<std::string>("B", "L", "M", "D", "Ñ", "Á", "Í");
  const auto follower = rc::gen::oneOf(upper,
                                       rc::gen::map(wholeRange(0, 999), [](int n) { return digits(n); }),
                                       rc::gen::element<std::string>("de", "en", "la", "del", "señorío", "ñaña"));
  return rc::gen::map(rc::gen::tuple(upper, rc::gen::resize(4, rc::gen::container<std::vector<std::string>>(lower)), follower),
                      [](const std::tuple<std::string, std::vector<std::string>, std::string>& t) {
                        std::string word = std::get<0>(t);
                        for (const std::string& letter : std::get<1>(t)) word += letter;
                        return word + ". " + std::get<2>(t);
                      });
}

QString q(const std::string& text) { return QString::fromStdString(text); }

QString joined(const std::vector<std::string>& sentences) {
  QStringList parts;
  for (const std::string& s : sentences) parts.append(q(s));
  return parts.join(QLatin1Char(' '));
}

TEST(ReplySentencesTest, AbbreviationsAndLinksEndNoSentence) {
  const struct {
    const char* text;
    QStringList sentences;
  } cases[] = {
      {"El cliente con R. U. C. 20547136982 debe S/ 120. Paga hoy.",
       {"El cliente con R. U. C. 20547136982 debe S/ 120.", "Paga hoy."}},
      {"Norvia S.A. con R.U.C. 20547136982 pagó. Bien.", {"Norvia S.A. con R.U.C. 20547136982 pagó.", "Bien."}},
      {"La Sra. Rosa pagó S/ 50. Listo.", {"La Sra. Rosa pagó S/ 50.", "Listo."}},
      {"Mira [el reporte](https://ixa.pe/r.xlsx) hoy. Bien.", {"Mira [el reporte](https://ixa.pe/r.xlsx) hoy.", "Bien."}},
      {"Compró vitamina C.", {"Compró vitamina C."}},
  };
  for (const auto& c : cases) EXPECT_EQ(SentenceText::sentences(QString::fromUtf8(c.text)), c.sentences) << c.text;
}

TEST(ReplySentencesTest, MarkupLeavesTheShownText) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"Vendiste *S/ 120.00* hoy", "Vendiste S/ 120.00 hoy"},
      {"Vendiste __S/ 120.00__ hoy", "Vendiste S/ 120.00 hoy"},
      {"### Resumen\nBien", "Resumen\nBien"},
      {"Mira [el reporte](https://ixa.pe/r) hoy", "Mira el reporte hoy"},
      {"**Total**: S/ 5", "Total: S/ 5"},
      {"5 * 3 * 2", "5 * 3 * 2"},
      // Struck text is no longer meant: it goes with its marks.
      {"> Nota: hoy. ~~Ayer~~ <b>Hoy</b> cerraste bien.", "Nota: hoy. Hoy cerraste bien."},
      {"~~Ayer~~ Hoy\nVendiste ~~S/ 4~~ S/ 5", "Hoy\nVendiste S/ 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplyMarkup::plain(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain)) << c.text;
  }
}

RC_GTEST_PROP(ReplySentences, SplitWhereTheWriterEndedASentenceAndNowhereElse, ()) {
  const auto written = *rc::gen::resize(8, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(sentence())));
  std::vector<std::string> found;
  for (const QString& s : SentenceText::sentences(joined(written))) found.push_back(s.toStdString());
  RC_ASSERT(found == written);
}

RC_GTEST_PROP(ReplySentences, SummaryBubbleExcerptAndVoiceKeepAmountsWholeAndLoseTheMarkup, ()) {
  const auto written = *rc::gen::resize(8, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(sentence())));
  const QString reply = joined(written);

  // The model: the first two sentences as written when there are three or more, else the whole.
  const QString expected = written.size() < 3 ? reply : q(written[0]) + QLatin1Char(' ') + q(written[1]);
  const QString summary = IxaAgentService::_extractSpokenSummary(reply);
  RC_ASSERT(summary.toStdString() == ReplyMarkup::plain(expected).toStdString());

  ChatMessage message;
  message.sender = MessageSender::ixa;
  message.text = reply;
  for (const std::optional<QString>& spoken : {std::optional<QString>(summary), std::optional<QString>()}) {
    message.spokenText = spoken;
    const QString bubble = FloatingOverlayState::bubbleTextOf(message);
    for (const QString& shown : {bubble, CardRouter::chartExcerpt(message),
                                 AudioService::formatTextForSpeech(message.voiceText())}) {
      for (const char* mark : {"*", "__", "](", "#"}) RC_ASSERT_FALSE(shown.contains(QString::fromUtf8(mark)));
    }
    // No line breaks between "S/" and its figure.
    RC_ASSERT_FALSE(bubble.contains(QStringLiteral("S/ ")) || bubble.contains(QStringLiteral("S/. ")));
  }
}

// Whatever abbreviations come before it, the amount a sentence is about reaches the summary, the
// floating bubble and the voice.
RC_GTEST_PROP(ReplySentences, AnAmountAfterAbbreviationsReachesTheBubbleAndTheVoice, ()) {
  const auto tokens = *rc::gen::resize(5, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(abbreviated())));
  const int soles = *wholeRange(2, 99999);
  std::string first = "Tu cliente de";
  for (const std::string& token : tokens) first += " " + token;
  first += " te debe S/ " + digits(soles) + ".00.";
  const QString reply = q(first + " Cóbrale hoy. Gracias.");

  ChatMessage message;
  message.sender = MessageSender::ixa;
  message.text = reply;
  message.spokenText = IxaAgentService::_extractSpokenSummary(reply);
  RC_ASSERT(message.spokenText->toStdString() == first + " Cóbrale hoy.");
  const QString bubble = FloatingOverlayState::bubbleTextOf(message);
  RC_ASSERT(bubble.contains(QStringLiteral("S/\u00A0%1.00").arg(soles)));
  RC_ASSERT(AudioService::formatTextForSpeech(message.voiceText()).contains(QStringLiteral(" %1 soles").arg(soles)));
}

// A reply that opens with a quote, a heading or a list: the floating bubble and the voice carry
// what it says, never only the quote or the heading, nor the bullet or the number.
TEST(ReplySentencesTest, TheBubbleAndTheVoiceTellWhatAMarkedOpeningLeadsTo) {
  const struct {
    const char* reply;
    const char* bubble;
    const char* voice;
  } cases[] = {
      {"> ¿Cuánto vendí en el día?\n\nVendiste S/ 500.00 en el día. Mañana cierras a las 8 p. m. Éxitos.",
       "Vendiste S/\u00A0500.00 en el día. Mañana cierras a las 8 PM.",
       "Vendiste 500 soles en el día. Mañana cierras a las 8 pm."},
      {"## Cobranza de la Mz. B\nTu cliente de la Mz. B Lt. 4 te debe S/ 0.50. Cóbrale. Fin.",
       "Tu cliente de la Mz. B Lt. 4 te debe S/\u00A00.50. Cóbrale.", "Tu cliente de la Mz. B Lt. 4 te debe 50 céntimos. Cóbrale."},
      {"- Ferretería Hnos. Díaz pagó S/ 12.5k.\n- Bodega: S/ 3.00", "Ferretería Hnos. Díaz pagó S/\u00A012.5k.",
       "Ferretería Hnos. Díaz pagó 12500 soles."},
      {"1. Llegó la mercadería aprox. a las 9 a.m.\n2. Pagaste S/ 40.", "Llegó la mercadería aprox. a las 9 AM.",
       "Llegó la mercadería aprox. a las 9 am."},
  };
  for (const auto& c : cases) {
    ChatMessage message;
    message.sender = MessageSender::ixa;
    message.text = QString::fromUtf8(c.reply);
    message.spokenText = IxaAgentService::_extractSpokenSummary(message.text);
    EXPECT_EQ(FloatingOverlayState::bubbleTextOf(message), QString::fromUtf8(c.bubble)) << c.reply;
    EXPECT_EQ(AudioService::formatTextForSpeech(message.voiceText()), QString::fromUtf8(c.voice)) << c.reply;
  }
}

// Quotes and headings before the prose change nothing of what is summed up, bubbled and spoken.
RC_GTEST_PROP(ReplySentences, AQuoteOrAHeadingBeforeTheProseNeverStandsInForIt, ()) {
  const auto written = *rc::gen::resize(6, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(sentence())));
  const auto marked = *rc::gen::resize(
      3, rc::gen::nonEmpty(rc::gen::container<std::vector<std::string>>(rc::gen::mapcat(
             rc::gen::pair(rc::gen::element<std::string>("> ", ">", "# ", "## ", "### ", "> > "), sentence()),
             [](const std::pair<std::string, std::string>& p) { return rc::gen::just(p.first + p.second); }))));
  std::string opening;
  for (const std::string& line : marked) opening += line + (*rc::gen::arbitrary<bool>() ? "\n\n" : "\n");
  const QString prose = joined(written);
  RC_ASSERT(IxaAgentService::_extractSpokenSummary(q(opening) + prose).toStdString() ==
            IxaAgentService::_extractSpokenSummary(prose).toStdString());
}

}  // namespace

// Each blank between "S/" and its figure becomes a no-break space where the pattern
// "(S/\.?)([ ]+)(?=[-−(\d])" finds them, and nothing else changes.
RC_GTEST_PROP(ReplySentencesProperty, AmountsAreHeldToTheirFiguresWhereThePatternFindsThem, ()) {
  const std::vector<std::string> pieces =
      *rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
          "S/", "S/.", "S", "/", ".", " ", "  ", "\t", "\n", "-", "\u2212", "(", "1", "0", "9", "a", "ñ", "\u00A0", "😀"));
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  const QString text = QString::fromStdString(joined);
  static const QRegularExpression currency(QStringLiteral("(S/\\.?)([ ]+)(?=[-\u2212(0-9])"));
  QString expected = text;
  for (auto matches = currency.globalMatch(text); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    for (qsizetype blank = match.capturedStart(2); blank < match.capturedEnd(2); ++blank) expected[blank] = QChar(0x00A0);
  }
  RC_ASSERT(SentenceText::withAmountsUnbroken(text) == expected);
}

// Any part held on its own reads as the same part of the whole text held.
RC_GTEST_PROP(ReplySentencesProperty, APartHeldOnItsOwnIsThatPartOfTheWholeTextHeld, ()) {
  const std::vector<std::string> pieces = *rc::gen::container<std::vector<std::string>>(
      rc::gen::element<std::string>("S/", "S/.", "S", "/", ".", " ", "   ", "-", "(", "1", "a", "*"));
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  const QString text = QString::fromStdString(joined);
  const qsizetype from = *rc::gen::inRange<qsizetype>(0, text.size() + 1);
  const qsizetype end = *rc::gen::inRange<qsizetype>(from, text.size() + 1);
  RC_ASSERT(SentenceText::heldPart(text, from, end) == SentenceText::withAmountsUnbroken(text).mid(from, end - from));
}
