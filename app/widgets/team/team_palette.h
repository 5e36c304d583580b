#pragma once
// The team workspace's colours for the dark and light page, and the few builders every team view
// shares: plain-text labels, pill buttons and rounded frames.
#include <QColor>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;
class QScrollArea;
class QWidget;

struct TeamPalette {
  bool dark = false;
  QColor page, panel, border, text, muted, surface, base;

  static TeamPalette forDarkMode(bool dark);
};

namespace TeamUi {

// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor& color, double alpha = 1.0);
// Server and teammate texts always go through here: never read as rich text, cut to what the
// label can show (TextBox::labelText), and a wrapped one laid out once per width.
QLabel* label(const QString& text, const QColor& color, double size = 13, int weight = 400, bool wrap = false);
// One line cut with an ellipsis at the width it is given.
QLabel* elidedLabel(const QString& text, const QColor& color, double size = 13, int weight = 400);
QPushButton* pill(const QString& text, const QColor& fg, const QColor& bg, const QColor& border,
                  std::function<void()> onTap, double size = 12);
// "Reintentar" (only when `maySendAgain`) and "Descartar" for work set aside: `resolve(true)`
// sends it again, `resolve(false)` lets it go.
QWidget* setAsideActions(std::function<void(bool sendAgain)> resolve, bool maySendAgain, const QColor& fg,
                         const QColor& border);
// A rounded frame with the given fill and border, made inside `parent` when given: what goes into
// it then is styled once, where it lands. A frame the keyboard comes back to after its page is built
// again has a `name` of its own.
QFrame* box(const QColor& fill, const QColor& border, int radius = 12, double borderWidth = 1, QWidget* parent = nullptr,
            const QString& name = QStringLiteral("teamBox"));

// A scroll area's style: transparent, with a thin grey handle that shows on a light and a dark page.
QString scrollAreaStyle();
// `content` in a transparent, frameless scroll area; a fixed `height` makes it a horizontal strip
// scrolled by the wheel, without bars. Made inside `parent` when given.
QScrollArea* scrolling(QWidget* content, int height = 0, QWidget* parent = nullptr);

// Runs `onTap` when `widget` is clicked (released inside it) and shows the hand cursor.
void onClick(QWidget* widget, std::function<void()> onTap);
// The same for a tile made by `box`, which the keyboard reaches too: Tab stops on it, Space or Enter
// runs `onTap`, and a ring in `ring` shows while it holds the keys.
void onPress(QFrame* tile, const QColor& ring, std::function<void()> onTap);
// Runs `onHold` when the left button stays pressed on `widget` (or a child without handlers of its
// own) for kLongPressMs without moving away; the release that ends a long press clicks nothing.
constexpr int kLongPressMs = 500;
void onLongPress(QWidget* widget, std::function<void()> onHold);

}  // namespace TeamUi
