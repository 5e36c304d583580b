// Bold spans from double-asterisk mark-up.
#include "widgets/chat/ixa_rich_text.h"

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
    ::testing::Values(SpanCase{"leadingBold", "**Total:** S/ 10.00", {"b:Total:", "p: S/ 10.00"}},
                      SpanCase{"twoSpans", "**a** y **b**", {"b:a", "p: y ", "b:b"}},
                      SpanCase{"lonePairRemoved", "Pago ** pendiente", {"p:Pago  pendiente"}},
                      SpanCase{"lineBreakStopsSpan", "**a\nb**", {"p:a\nb"}},
                      SpanCase{"pairBeforeSpanStays", "**\n**x**", {"p:**\n", "b:x"}},
                      SpanCase{"pairAfterSpanGoes", "**x** y ** z", {"b:x", "p: y  z"}},
                      SpanCase{"empty", "", {"p:"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextTest, BoldStyleDefaultsToWeight800AndAnExplicitOneIsUsed) {
  IxaTextStyle plain{QFont(), Qt::black};
  IxaTextStyle green{QFont(), QColor(0x2A, 0x9D, 0x5C)};
  const auto runs = IxaRichText::parseBoldSpans(QStringLiteral("**a**"), plain, green);
  EXPECT_EQ(runs.first().style, green);
  IxaRichText view(QStringLiteral("<b>no</b> **sí**"), plain);
  EXPECT_EQ(view.plainText(), "<b>no</b> sí");
}
