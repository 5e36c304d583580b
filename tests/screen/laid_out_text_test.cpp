// A text laid out once per width answers every width (its height, widest line and lines) as a layout
// made afresh at that width would, whatever widths were asked before: the height it remembers at the
// width of its widest line too, for emoji, marks, right-to-left words, long words and line breaks.
#include "widgets/common/laid_out_text.h"

#include <QFont>
#include <QObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "theme/ixa_theme.h"

namespace {

const std::vector<QString> kPieces = {QStringLiteral("😀"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("🇵🇪"),
                                      QStringLiteral(" "), QStringLiteral("Ventas"), QStringLiteral("<br/>"),
                                      QStringLiteral("a\u0301\u0323"), QStringLiteral(" \u0645\u0631\u062D\u0628\u0627 "),
                                      QStringLiteral("<b>S/ 1,250.00</b>"), QStringLiteral("x").repeated(60)};

struct Fresh {
  int used;
  int height;
  int lines;
  bool operator==(const Fresh&) const = default;
};

Fresh freshAt(const QString& html, const QFont& font, int width) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(font);
  document.setHtml(html);
  document.setTextWidth(std::max(width, 1));
  Fresh fresh{int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())), 0};
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) fresh.lines += block.layout()->lineCount();
  return fresh;
}

}  // namespace

TEST(LaidOutTextTest, EveryWidthAnswersAsAFreshLayout) {
  const QFont font = IxaTheme::font(12.2, 500);
  EXPECT_TRUE(rc::check("each width as a fresh layout", [&] {
    const auto pieces = *rc::gen::resize(30, rc::gen::container<std::vector<QString>>(rc::gen::elementOf(kPieces)));
    QString html = QStringLiteral("<div style=\"line-height:140%\">");
    for (const QString& piece : pieces) html += piece;
    html += QStringLiteral("</div>");
    QObject owner;
    LaidOutText text(&owner);
    text.setRichText(html, font);
    const auto widths = *rc::gen::container<std::vector<int>>(rc::gen::inRange(1, 700));
    for (const int width : widths) {
      const Fresh fresh = freshAt(html, font, width);
      RC_ASSERT(text.usedWidthAt(width) == fresh.used);
      RC_ASSERT(text.heightAt(width) == fresh.height);
      RC_ASSERT(text.linesAt(width) == fresh.lines);
      RC_ASSERT(text.heightAt(fresh.used) == freshAt(html, font, fresh.used).height);
    }
  }));
}

// A text that wraps at the reading width asks for all of it; one of short lines, even several, for
// no more than its widest line.
TEST(LaidOutTextTest, OnlyATextThatWrapsHintsTheWholeReadingWidth) {
  const QFont font = IxaTheme::font(12.2, 500);
  QObject owner;
  LaidOutText text(&owner);
  for (const QString& html : {QStringLiteral("Uno<br/>Dos tres"), QStringLiteral("<p>Uno</p><p>Dos tres</p>")}) {
    text.setRichText(html, font);
    EXPECT_EQ(text.hintAt(560), QSize(text.usedWidthAt(560), text.heightAt(560))) << html.toStdString();
    EXPECT_LT(text.hintAt(560).width(), 200) << html.toStdString();
  }
  text.setRichText(QStringLiteral("Ventas del día por sede ").repeated(20), font);
  EXPECT_EQ(text.hintAt(560), QSize(560, text.heightAt(560)));
}
