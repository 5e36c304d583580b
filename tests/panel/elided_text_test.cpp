// The panel's short texts are measured once per width and font, and again in a new font.
#include "widgets/common/elided_lines.h"
#include "widgets/panel/panel_widgets.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(ElidedTextTest, ATextGivenANewFontIsMeasuredInIt) {
  ElidedText text(QStringLiteral("Ventas de la sede principal"), panelFont(10, 500), Qt::black, 3);
  ASSERT_EQ(text.heightForWidth(200), QFontMetrics(text.font()).height());
  const int smallHint = text.sizeHint().width();
  text.setFont(panelFont(30, 500));
  EXPECT_GE(text.heightForWidth(200), 2 * QFontMetrics(text.font()).height());
  EXPECT_GT(text.sizeHint().width(), smallHint);
}

// A table repeats a text down its rows, and a layout asks every row the same widths: the lines of a
// text are made once per font and width, and a line of emoji costs hundreds of letters to lay out.
TEST(ElidedTextTest, ATextRepeatedDownRowsIsLaidOutOncePerFontAndWidth) {
  const QString emoji = QStringLiteral("🧾").repeated(4000);
  const QFont font = panelFont(11.4, 800);
  const QStringList first = ElidedLines::of(emoji, font, 300, 2);
  EXPECT_TRUE(ElidedLines::of(QString(emoji), font, 300, 2).isSharedWith(first));
  EXPECT_FALSE(ElidedLines::of(emoji, font, 200, 2).isSharedWith(first));
  EXPECT_FALSE(ElidedLines::of(emoji, panelFont(13, 800), 300, 2).isSharedWith(first));
  EXPECT_EQ(ElidedLines::of(QStringLiteral("Ana"), font, 300, 2), QStringList{QStringLiteral("Ana")});
}
