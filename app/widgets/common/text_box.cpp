/*
 * Turns a font and a pixel width into the limits by which TextBound cuts a text, so only the shown
 * start is ever measured or laid out. Glyph widths are measured first and kept per font, the box
 * is built from them, and both the width query and the label text cut through that box. Both
 * caches are plain statics without a lock, so callers must share one thread.
 */
#include "widgets/common/text_box.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringBuilder>
#include <algorithm>

namespace {

struct Widths {
  double narrowest;
  double picture;
};

Widths widthsOf(const QFont& font) {
  static QHash<QString, Widths> measured;
  const QString key = font.key();
  if (const auto found = measured.constFind(key); found != measured.cend()) return *found;
  const QFontMetricsF metrics(font);
  double narrowest = metrics.horizontalAdvance(QLatin1Char(' '));
  // Printable ASCII stands in for the whole font; a narrower glyph outside it is not seen.
  for (char16_t c = 0x21; c < 0x7F; ++c) narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(c)));
  // A glyph under a pixel still costs its shaping.
  narrowest = std::max(1.0, narrowest);
  const Widths widths{narrowest, std::max(1.0, metrics.horizontalAdvance(QStringLiteral("\U0001F600")))};
  measured.insert(key, widths);
  return widths;
}

}  // namespace

namespace TextBox {

TextBound::Box of(const QFont& font, double width, int lines) {
  const Widths widths = widthsOf(font);
  // Zero or negative `lines` count as one, for the picture allowance too.
  return {std::max(width, widths.picture), std::max(1, lines), widths.narrowest, widths.picture, std::max(1, lines) * TextBound::kPicturesInLine};
}

int shownWidth(const QFont& font, QStringView text, double width) {
  // Few are kept, so a window dragged wider does not pile them up.
  constexpr qsizetype kKept = 64;
  static QHash<QString, int> measured;
  const QString shown = TextBound::shownStart(text, of(font, width, 1));
  // The null character keeps the font's key and the text from running together into another pair's
  // key.
  const QString key = font.key() % QChar(0) % shown;
  if (const auto known = measured.constFind(key); known != measured.cend()) return *known;
  // The 65th distinct start empties the whole cache rather than evicting one entry.
  if (measured.size() >= kKept) measured.clear();
  return measured[key] = QFontMetrics(font).horizontalAdvance(shown);
}

int screenWidth() {
  // Also the floor: a 1280 pixel screen, or no screen, still gives 1920, while a 2560 one gives
  // 2560.
  int widest = 1920;
  for (const QScreen* screen : QGuiApplication::screens()) widest = std::max(widest, screen->geometry().width());
  return widest;
}

QString labelText(const QString& text, const QFont& font, bool wrap) {
  return TextBound::shownStart(text, of(font, screenWidth(), wrap ? kWrappedLines : 1));
}

int widestWord(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  int widest = 0;
  // Only spaces split: a tab or line break stays inside its word. Empty text gives 0.
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

}  // namespace TextBox
