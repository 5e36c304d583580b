// The panel's short texts are measured once per width and font, and again in a new font, and a title
// keeps the identifier it ends in.
#include "widgets/common/elided_lines.h"
#include "widgets/panel/panel_icons.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"

#include <QFontMetrics>
#include <QLayout>
#include <gtest/gtest.h>
#include <memory>
#include <rapidcheck/gtest.h>
#include <string>
#include <vector>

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

// A panel title that ends in an identifier (a sale's number, a document's series) cuts the words
// before it where the bar is short, never the identifier: "Vista Previa · Prev… #1234".
RC_GTEST_PROP(ElidedTextTest, APanelTitleKeepsItsIdentifierWholeInsideItsBar, ()) {
  const std::vector<std::string> words{"Vista", "Previa", "·", "Preventa", "de", "Cotización", "Modificar", "Ñandú", "Comprobante"};
  const auto count = *rc::gen::inRange(1, 7);
  QString title;
  for (const std::string& word : *rc::gen::container<std::vector<std::string>>(count, rc::gen::elementOf(words)))
    title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(word);
  const QString identifier = QString::fromStdString(*rc::gen::element(std::string("#"), std::string("B001-"), std::string("N° "))) +
                             QString::number(*rc::gen::inRange(1, 100000000));
  title += QLatin1Char(' ') + identifier;
  const int width = *rc::gen::inRange(120, 700);

  std::unique_ptr<QWidget> row(PanelSections::headerRow(PanelIcon::eye, *rc::gen::arbitrary<bool>(), QStringLiteral("Aún no emitido"),
                                                         title, [] {}, nullptr));
  row->resize(width, row->sizeHint().height());
  row->layout()->activate();
  const auto* bar = row->findChild<ElidedText*>(QStringLiteral("panelHeaderTitle"));
  RC_ASSERT(bar != nullptr);
  const QStringList lines = bar->shownLines();
  RC_ASSERT(lines.size() == 1);
  const QString& shown = lines.first();
  const QFontMetricsF metrics(bar->font());
  RC_ASSERT(metrics.horizontalAdvance(shown) <= bar->width() + 1);
  if (shown == title) return;
  const QString kept = identifier.contains(QLatin1Char(' ')) ? identifier.section(QLatin1Char(' '), -1) : identifier;
  // Where the identifier and a cut word beside it fit, the identifier shows whole at the end.
  if (metrics.horizontalAdvance(QStringLiteral("Vi… ") + kept) <= bar->width()) {
    RC_ASSERT(shown.endsWith(QLatin1Char(' ') + kept));
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    RC_ASSERT(title.startsWith(cut < 0 ? shown.chopped(kept.size() + 1) : shown.first(cut)));
  }
}
