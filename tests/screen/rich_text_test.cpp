// Bold spans from double-asterisk mark-up.
#include "core/text_bound.h"
#include "widgets/chat/ixa_rich_text.h"

#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
struct SpanCase {
  const char* name;
  const char* text;
  // Each run as "b:" or "p:" followed by its text.
  std::vector<const char*> runs;
};
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class BoldSpansTest : public ::testing::TestWithParam<SpanCase> {};
}  // namespace

TEST_P(BoldSpansTest, RunsAreAsMarked) {
  IxaTextStyle plain{QFont(), Qt::black};
  const QList<IxaTextRun> runs = IxaRichText::parseBoldSpans(QString::fromUtf8(GetParam().text), plain);
  QStringList got;
  for (const IxaTextRun& run : runs)
    got << (run.style.font.weight() == QFont::ExtraBold ? QStringLiteral("b:") : QStringLiteral("p:")) + run.text;
  QStringList want;
  for (const char* run : GetParam().runs) want << QString::fromUtf8(run);
  EXPECT_EQ(got, want) << got.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Marks, BoldSpansTest,
    ::testing::Values(SpanCase{"leadingBold", "**Total:** S/ 10.00", {"b:Total:", "p: S/\u00a010.00"}},
                      SpanCase{"twoSpans", "**a** y **b**", {"b:a", "p: y ", "b:b"}},
                      SpanCase{"lonePairRemoved", "Pago ** pendiente", {"p:Pago  pendiente"}},
                      SpanCase{"lineBreakStopsSpan", "**a\nb**", {"p:a\nb"}},
                      SpanCase{"pairBeforeSpanGoes", "**\n**x**", {"p:\n", "b:x"}},
                      SpanCase{"pairAfterSpanGoes", "**x** y ** z", {"b:x", "p: y  z"}},
                      SpanCase{"empty", "", {"p:"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Laid out at any width, no line of the bubble ends at "S/" with its figure on the next.
TEST(RichTextTest, NoLineBreaksBetweenTheCurrencyAndItsFigure) {
  IxaTextStyle plain{QFont(), Qt::black};
  for (const char* text : {"con precio unitario S/ 21.4550 pagado con Efectivo", "**Total:** S/ 1,250.50 hoy",
                           "Descuento S/ -5.00 aplicado", "Caja S/. 80 y S/  1'250.50"}) {
    QString joined;
    for (const IxaTextRun& run : IxaRichText::parseBoldSpans(QString::fromUtf8(text), plain)) joined += run.text;
    QTextLayout layout(joined, plain.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // From a width that holds the widest figure whole.
    for (int width = 120; width <= 400; width += 2) {
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
      layout.endLayout();
      for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QString shown = joined.mid(line.textStart(), line.textLength()).trimmed();
        EXPECT_FALSE(shown.endsWith(QStringLiteral("S/")) || shown.endsWith(QStringLiteral("S/.")))
            << text << " at " << width << ": " << shown.toStdString();
      }
    }
  }
}

TEST(RichTextTest, BoldStyleDefaultsToWeight800AndAnExplicitOneIsUsed) {
  IxaTextStyle plain{QFont(), Qt::black};
  IxaTextStyle green{QFont(), QColor(0x2A, 0x9D, 0x5C)};
  const auto runs = IxaRichText::parseBoldSpans(QStringLiteral("**a**"), plain, green);
  EXPECT_EQ(runs.first().style, green);
  IxaRichText view(QStringLiteral("<b>no</b> **sí**"), plain);
  EXPECT_EQ(view.plainText(), "no sí") << "a tag is a mark, never HTML";
}

namespace {
// Runs with neighbours of the same style joined, as "b:" or "p:" and their text.
QStringList joinedRuns(const QList<IxaTextRun>& runs, const IxaTextStyle& bold) {
  QStringList joined;
  bool lastBold = false;
  for (const IxaTextRun& run : runs) {
    const bool isBold = run.style == bold;
    if (!joined.isEmpty() && isBold == lastBold) {
      joined.last() += run.text;
    } else {
      joined << (isBold ? QStringLiteral("b:") : QStringLiteral("p:")) + run.text;
    }
    lastBold = isBold;
  }
  return joined;
}
}  // namespace

TEST(RichTextTest, ReadingInSmallStepsGivesTheSameRunsAsReadingAtOnce) {
  IxaTextStyle plain{QFont(), Qt::black};
  IxaTextStyle bold{QFont(), QColor(0x2A, 0x9D, 0x5C)};
  for (const char* text : {"**Total:** S/ 10.00", "Pago ** pendiente ***", "**\n**x** y ** z **", "a****b **c** ****",
                           "😀**😀** 😀 ** 😀😀", "**a\nb**", "****", ""}) {
    const QString source = QString::fromUtf8(text);
    BoldSpanReader reader(source, plain, bold);
    QList<IxaTextRun> stepwise;
    while (!reader.atEnd()) reader.read(1, stepwise);
    for (const IxaTextRun& run : stepwise) {
      ASSERT_FALSE(!run.text.isEmpty() && run.text.back().isHighSurrogate()) << text;
    }
    EXPECT_EQ(joinedRuns(stepwise, bold), joinedRuns(IxaRichText::parseBoldSpans(source, plain, bold), bold)) << text;
  }
}

TEST(RichTextTest, ALongTextIsReadOnlyAsFarAsItIsShown) {
  IxaTextStyle plain{QFont(), Qt::black};
  QString text;
  for (int i = 0; text.size() < 5 * IxaRichText::kShownStep; ++i) {
    text += QStringLiteral("• **Cliente %1** pagó S/ 10.50 por Yape\n").arg(i);
  }
  IxaRichText view(text, plain);
  const auto unitsRead = [&view] {
    qsizetype units = 0;
    for (const IxaTextRun& run : view.runs()) units += run.text.size();
    return units;
  };
  EXPECT_LE(unitsRead(), IxaRichText::kShownStep + 100);
  view.showMore();
  EXPECT_LE(unitsRead(), 2 * IxaRichText::kShownStep + 100);
  while (!view.isComplete()) view.showMore();
  QString shown;
  for (const IxaTextRun& run : view.runs()) shown += run.text;
  EXPECT_EQ(shown, view.plainText());
  EXPECT_EQ(shown, QString(text).remove(QStringLiteral("**")).replace(QStringLiteral("S/ "), QStringLiteral("S/\u00a0")));
}

// Holding the amounts of the part read writes into a copy of that part, not of the whole reply:
// a reply of megabytes shared with the message is never copied whole on the window's thread.
TEST(RichTextTest, ReadingAPartOfALongReplyLeavesTheReplyShared) {
  IxaTextStyle plain{QFont(), Qt::black};
  IxaTextStyle bold{QFont(), QColor(0x2A, 0x9D, 0x5C)};
  QString text;
  while (text.size() < 4 * IxaRichText::kShownStep) text += QStringLiteral("**Total:** S/ 10.50 por Yape\n");
  BoldSpanReader reader(text, plain, bold);
  QList<IxaTextRun> runs;
  reader.read(IxaRichText::kShownStep, runs);
  EXPECT_FALSE(text.isDetached());
  EXPECT_EQ(runs.at(1).text, QStringLiteral(" S/\u00a010.50 por Yape\n"));
}

// Nothing wraps at the width of the widest line: the height there is the hint's, as a text laid
// out at that width alone finds it.
TEST(RichTextTest, TheHeightAtTheHintsWidthIsTheHeightLaidOutThere) {
  const IxaTextStyle plain{QFont(), Qt::black, 1.38};
  for (const QString& text : {QStringLiteral("Vendiste **S/ 1,250.00** hoy, 12 ventas por Yape y 3 en efectivo."),
                              QStringLiteral("Detalle 😀🚀🍎👍🏽 ").repeated(40), QStringLiteral("Uno\nDos tres\n\n**Cuatro** cinco seis"),
                              QStringLiteral("x").repeated(3000)}) {
    IxaRichText hinted(text, plain);
    const int width = hinted.sizeHint().width();
    EXPECT_EQ(hinted.heightForWidth(width), IxaRichText(text, plain).heightForWidth(width)) << text.left(40).toStdString();
  }
}

// A letter under thousands of accents shows a few of them, and what follows shows with it.
TEST(RichTextTest, ALetterUnderThousandsOfAccentsShowsAFewAndTheRestOfTheText) {
  IxaTextStyle plain{QFont(), Qt::black};
  const QString text = QStringLiteral("Detalle a") + QString(10000, QChar(0x0301)) + QStringLiteral(" fin");
  IxaRichText view(text, plain);
  EXPECT_TRUE(view.isComplete());
  EXPECT_EQ(view.shownLength(), QStringLiteral("Detalle a fin").size() + TextBound::kMarksInRow);
}
