// The panel's short texts are measured once per width and font, and again in a new font.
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
