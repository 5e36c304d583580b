// A reply's mark-up reads the same in every view: the chat, the response panel, the floating
// bubble, the voice and the report preview's summary.
#include "models/chat_message.h"
#include "models/export_result.h"
#include "services/speech/audio_service.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/export/report_download_preview_modal.h"
#include "widgets/overlay/floating_overlay_state.h"
#include "widgets/panel/answer_text.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// What a view shows: its text with blanks simplified, and its bold words in order.
struct Shown {
  // Blanks are simplified, so a line break or a no-break space in the reply counts as one space.
  QString text;
  // One entry per word, not per bold run: "S/ 5" in bold is kept as "S/" and "5", so views that
  // cut their runs differently still compare equal.
  QStringList bold;
};

// Joins the spans before simplifying, so the blank between two of them survives as one space:
// "Ventas:" and " subieron" give "Ventas: subieron". Simplifying each span first would glue the
// words together. Bold words are split span by span, so a word that is bold in part adds just its
// bold part.
Shown fromSpans(const QList<std::pair<QString, bool>>& spans) {
  Shown shown;
  for (const auto& [text, bold] : spans) {
    shown.text += text;
    if (bold) shown.bold += text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  shown.text = shown.text.simplified();
  return shown;
}

// The base style has a default font, so an ExtraBold weight on a run can come only from the
// parser. A run set in any other weight, plain Bold included, counts as not bold here.
Shown inTheChat(const QString& text) {
  const IxaTextStyle plain{QFont(), Qt::black};
  QList<std::pair<QString, bool>> spans;
  for (const IxaTextRun& run : IxaRichText::parseBoldSpans(text, plain))
    spans.append({run.text, run.style.font.weight() == QFont::ExtraBold});
  return fromSpans(spans);
}

Shown inThePanel(const QString& text) {
  QList<std::pair<QString, bool>> spans;
  for (const auto& span : AnswerText::boldSpans(text)) spans.append({span.text, span.bold});
  return fromSpans(spans);
}

// The bubble's text is a plain string, so the bold list stays empty and callers must compare the
// text alone.
Shown inTheBubble(const QString& text) {
  ChatMessage reply;
  reply.sender = MessageSender::ixa;
  reply.text = text;
  return {FloatingOverlayState::bubbleTextOf(reply).simplified(), {}};
}

// Builds the modal without showing it and reads the label that holds the summary. A missing label
// gives an empty result, which then fails the caller's text comparison instead of dereferencing
// null.
Shown inThePreview(const QString& text) {
  InsightCardModel card;
  card.title = QStringLiteral("Ventas");
  ExportResult saved;
  saved.success = true;
  const ReportDownloadPreviewModal preview(card, QStringLiteral("PDF"), text, saved);
  const QLabel* label = preview.findChild<QLabel*>(QStringLiteral("summary"));
  if (!label) return {};
  // The label holds HTML. A text document turns its tags and entities into the characters a user
  // reads, so the result compares with the plain text of the other views.
  QTextDocument document;
  document.setHtml(label->text());
  Shown shown{document.toPlainText().simplified(), {}};
  // The lazy group stops at the nearest closing tag. A greedy one would take "<b>a</b> y <b>b</b>"
  // as one match and count the "y" as bold. A dot does not match a line break, so a bold piece
  // must lie on one line of the HTML.
  static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"));
  for (auto matches = bold.globalMatch(label->text()); matches.hasNext();) {
    // The captured piece is still HTML, so its entities are decoded in a document of their own
    // before it is split into words.
    QTextDocument piece;
    piece.setHtml(matches.next().captured(1));
    shown.bold += piece.toPlainText().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  return shown;
}

// The expected text is what is left once marks and struck words are gone, on a single line. Bold
// is listed word by word, in the order of the text, as the views' results are.
struct MarkupCase {
  const char* name;
  const char* text;
  const char* shown;
  std::vector<const char*> bold;
  // A word the reply struck out, heard and shown nowhere.
  const char* struck = "";
};
// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class MarkupViewsTest : public ::testing::TestWithParam<MarkupCase> {};

}  // namespace

TEST_P(MarkupViewsTest, EveryViewShowsWhatTheReplyMeans) {
  const MarkupCase& given = GetParam();
  const QString text = QString::fromUtf8(given.text);
  QStringList bold;
  for (const char* word : given.bold) bold << QString::fromUtf8(word);
  const QString shown = QString::fromUtf8(given.shown);

  // The four views are computed up front, and the loop uses EXPECT, so one view that differs does
  // not hide the result of the others.
  const std::pair<const char*, Shown> views[] = {{"chat", inTheChat(text)},
                                                 {"panel", inThePanel(text)},
                                                 {"bubble", inTheBubble(text)},
                                                 {"preview", inThePreview(text)}};
  for (const auto& [view, seen] : views) {
    EXPECT_EQ(seen.text, shown) << view;
    // Wrapped in a string_view to compare characters; two plain char pointers would compare
    // addresses.
    if (std::string_view(view) != "bubble") {
      EXPECT_EQ(seen.bold, bold) << view;
    }
  }
  const QString heard = AudioService::formatTextForSpeech(text);
  // Speech is checked for what it must leave out, not for exact wording. This holds also for the
  // case whose entities decode to asterisks: the views show "**no**", the voice gets no such pair.
  for (const char* mark : {"~~", "**", "`", "<", ">", "#"}) EXPECT_FALSE(heard.contains(QString::fromUtf8(mark))) << heard.toStdString();
  // Guarded because QString::contains finds an empty string in any text, so a case that strikes
  // nothing would fail the check.
  if (*given.struck) {
    EXPECT_FALSE(heard.contains(QString::fromUtf8(given.struck))) << heard.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, MarkupViewsTest,
    ::testing::Values(
        MarkupCase{"StruckAndTagged", "~~Ayer~~ <b>Hoy</b> cerraste la caja", "Hoy cerraste la caja", {}, "Ayer"},
        MarkupCase{"QuotedBold", "> **Ventas:** subieron", "Ventas: subieron", {"Ventas:"}},
        MarkupCase{"Backticks", "Usa `@ixa abre caja` para abrir", "Usa @ixa abre caja para abrir", {}},
        MarkupCase{"HeadingAndBold", "# Resumen\n**Total** hoy", "Resumen Total hoy", {"Total"}},
        MarkupCase{"LonePairs", "**\n**Caja** abierta **", "Caja abierta", {"Caja"}},
        MarkupCase{"StruckInsideBold", "**~~Lunes~~ Martes** cierra", "Martes cierra", {"Martes"}, "Lunes"},
        MarkupCase{"BoldItalicAndItalic", "***Importante*** revisa *hoy*", "Importante revisa hoy", {"Importante"}},
        MarkupCase{"LinkUnderlineStruck", "[Ver detalle](https://x.pe/d) ~~nunca~~ __sí__", "Ver detalle sí", {}, "nunca"},
        MarkupCase{"Entities", "Pan &amp; leche &quot;fresca&quot; a **S/&nbsp;5** &#8212; a&ntilde;ejo &#xF1;",
                   "Pan & leche \"fresca\" a S/ 5 — añejo ñ", {"S/", "5"}},
        // Decoded once: what an entity stands for is text, never read again as an entity or a mark.
        MarkupCase{"EntitiesDecodedOnce", "&amp;amp; &amp;#241; &#42;&#42;no&#42;&#42; &bogus; &#1114112; &#xD800; &#0;",
                   "&amp; &#241; **no** &bogus; &#1114112; &#xD800; &#0;", {}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One word of a generated reply and how it is marked.
enum class Mark { Plain, Bold, Struck, Italic, Code, Underlined, Tagged, Link, BoldItalic };

struct Word {
  QString text;
  Mark mark;
};

// Wraps one word in its mark. The link repeats the word inside its address, so a view that let the
// address through would show extra text and fail the comparison.
QString marked(const Word& word) {
  switch (word.mark) {
    case Mark::Plain:
      return word.text;
    case Mark::Bold:
      return QStringLiteral("**") + word.text + QStringLiteral("**");
    case Mark::Struck:
      return QStringLiteral("~~") + word.text + QStringLiteral("~~");
    case Mark::Italic:
      return QLatin1Char('*') + word.text + QLatin1Char('*');
    case Mark::Code:
      return QLatin1Char('`') + word.text + QLatin1Char('`');
    case Mark::Underlined:
      return QStringLiteral("__") + word.text + QStringLiteral("__");
    case Mark::Tagged:
      return QStringLiteral("<i>") + word.text + QStringLiteral("</i>");
    case Mark::Link:
      return QLatin1Char('[') + word.text + QStringLiteral("](https://ixa.pe/") + word.text + QLatin1Char(')');
    case Mark::BoldItalic:
      return QStringLiteral("***") + word.text + QStringLiteral("***");
  }
  // Reached just for a value outside the enumerators. The switch has no default, so a compiler
  // that checks enum switches can point at a mark added without a case.
  return word.text;
}

}  // namespace

// Whatever marks a reply mixes, the chat and the panel show each word it did not strike, in order,
// bold where it was bold, and no mark; the bubble shows the same words.
RC_GTEST_PROP(MarkupViews, TheChatThePanelAndTheBubbleShowEveryWordAsMarked, ()) {
  using Letters = std::vector<std::string>;
  // Letters are strings, not chars, because "ñ" and "á" take two bytes each in UTF-8. The alphabet
  // holds no blank and no mark, so each word comes back from a view unchanged and as one word.
  const auto anyWord = rc::gen::nonEmpty(
      rc::gen::container<Letters>(rc::gen::elementOf(Letters{"a", "b", "c", "ñ", "á", "x", "y", "z"})));
  // A reply is a list of lines, each with a prefix number 0 to 2 and at least one word with a mark
  // number 0 to 8; inRange leaves out its upper bound. The outer list may be empty, which tests
  // the empty reply.
  const auto lines = *rc::gen::container<std::vector<std::pair<int, std::vector<std::pair<Letters, int>>>>>(
      rc::gen::pair(rc::gen::inRange(0, 3), rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<Letters, int>>>(
                                                rc::gen::pair(anyWord, rc::gen::inRange(0, 9))))));
  QStringList written;
  QStringList words;
  QStringList bold;
  for (const auto& [prefix, line] : lines) {
    QStringList pieces;
    for (const auto& [letters, mark] : line) {
      QString text;
      for (const std::string& letter : letters) text += QString::fromStdString(letter);
      // The cast relies on the generator's bound of 9 matching the nine enumerators. A new mark
      // needs that bound raised, or it is never generated.
      const Word word{text, Mark(mark)};
      pieces << marked(word);
      // A struck word is written into the reply but not into the expected lists. A line "## ~~a~~"
      // therefore adds nothing to what the views must show, not even an extra blank.
      if (word.mark == Mark::Struck) continue;
      words << word.text;
      if (word.mark == Mark::Bold || word.mark == Mark::BoldItalic) bold << word.text;
    }
    // Indexed by the generated prefix, so its length must stay equal to the upper bound of 3 in
    // the generator.
    const char* const prefixes[] = {"", "> ", "## "};
    written << QString::fromUtf8(prefixes[prefix]) + pieces.join(QLatin1Char(' '));
  }
  const QString text = written.join(QLatin1Char('\n'));
  const QString shown = words.join(QLatin1Char(' '));
  // Both sides go through std::string for the text so that a failing property prints it readably.
  for (const Shown& seen : {inTheChat(text), inThePanel(text)}) {
    RC_ASSERT(seen.text.toStdString() == shown.toStdString());
    RC_ASSERT(seen.bold == bold);
  }
  RC_ASSERT(inTheBubble(text).text.toStdString() == shown.toStdString());
}
