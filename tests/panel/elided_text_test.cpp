// The panel's short texts are measured once per width and font, and again in a new font, and a title
// keeps the identifier it ends in.
#include "core/text_bound.h"
#include "theme/ixa_theme.h"
#include "widgets/common/elided_lines.h"
#include "widgets/panel/panel_icons.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"

#include <QFontMetrics>
#include <QLayout>
#include <QHash>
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

// Outside text cut to a few lines in the application's own font, as the running program draws it:
// every line starts and ends where a character a reader sees as one does (never inside a family, a
// flag, a skin tone or a letter and its accent), stays inside its width, and a text that goes on
// fills every line it has and ends the last in "…".
RC_GTEST_PROP(ElidedTextTest, ACutKeepsEveryCharacterWholeFillsItsLinesAndSaysItGoesOn, ()) {
  IxaTheme::loadAssets();
  // Characters as a reader sees them, each whole.
  const std::vector<QString> characters{
      QStringLiteral("a"), QStringLiteral("Ñ"), QStringLiteral("e\u0301"), QStringLiteral(" "), QStringLiteral("😀"),
      QStringLiteral("👨\u200D👩\u200D👧\u200D👦"), QStringLiteral("👩\u200D👩\u200D👦"), QStringLiteral("🇵🇪"),
      QStringLiteral("🇧🇴"), QStringLiteral("👍🏽"), QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("❤\uFE0F"),
      QStringLiteral("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")};
  // Runs of one character, as a notice of emoji or a long word is made of.
  const auto runs = *rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<std::size_t, int>>>(
      rc::gen::pair(rc::gen::inRange<std::size_t>(0, characters.size()), rc::gen::inRange(1, 40))));
  // Pictures are those from the smiley on.
  constexpr std::size_t kFirstPicture = 4;
  QString text;
  // Where each character ends, with the pictures up to there.
  QHash<qsizetype, qsizetype> picturesAt{{0, 0}};
  qsizetype pictures = 0;
  for (const auto& [at, count] : runs) {
    for (int time = 0; time < count; ++time) {
      // One blank between words, none at the ends: the lines close blanks up.
      if (characters[at] == QStringLiteral(" ") && (text.isEmpty() || text.endsWith(QLatin1Char(' ')))) continue;
      text += characters[at];
      pictures += at >= kFirstPicture ? 1 : 0;
      picturesAt.insert(text.size(), pictures);
    }
  }
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
  RC_PRE(!text.isEmpty());
  const QFont font = IxaTheme::font(*rc::gen::element(11.5, 12.0, 14.0), *rc::gen::element(int(QFont::Normal), int(QFont::ExtraBold)));
  const int width = *rc::gen::inRange(40, 461);
  const int maxLines = *rc::gen::inRange(1, 4);

  const QStringList lines = ElidedLines::of(text, font, width, maxLines);
  RC_LOG() << text.toStdString() << "\n" << lines.join(QLatin1Char('|')).toStdString() << "\n";
  RC_ASSERT(lines.size() <= maxLines);
  const QFontMetricsF metrics(font);
  qsizetype at = 0;
  for (qsizetype line = 0; line < lines.size(); ++line) {
    RC_ASSERT(metrics.horizontalAdvance(lines[line]) <= width + 1);
    const bool last = line == lines.size() - 1;
    const QString shown = last && lines[line].endsWith(QChar(0x2026)) ? lines[line].chopped(1) : lines[line];
    while (at < text.size() && text.at(at) == QLatin1Char(' ')) ++at;
    RC_ASSERT(QStringView(text).sliced(at).startsWith(shown));
    at += shown.size();
    RC_ASSERT(picturesAt.contains(at));
  }
  if (QStringView(text).sliced(at).trimmed().isEmpty()) return;
  // Lines stop short only where they hold all the pictures they may draw.
  RC_ASSERT(lines.size() == maxLines || picturesAt.value(at) >= maxLines * TextBound::kPicturesInLine);
  RC_ASSERT(lines.last().endsWith(QChar(0x2026)));
}
