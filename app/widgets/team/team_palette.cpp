/*
 * Picks the page colours and builds the small widgets the team views are made of, styling each
 * through a style sheet written with css(). Clicks and long presses on plain widgets come from
 * event filters that are children of the widget they watch, so they go when it goes. onPress
 * builds on onClick and on the named frame that box makes, and setAsideActions is put together
 * from pills.
 */
#include "widgets/team/team_palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/common/text_box.h"
#include "widgets/common/word_breaking_label.h"

// Both lists fill the struct by position (dark, page, panel, border, text, muted, surface, base):
// a field added or moved there must move in both.
TeamPalette TeamPalette::forDarkMode(bool dark) {
  if (dark)
    return {true, QColor(0x0B, 0x13, 0x10), QColor(0x17, 0x27, 0x21), QColor(0x23, 0x39, 0x30), Qt::white,
            QColor(0x94, 0xA3, 0xB8), QColor(0x16, 0x26, 0x20), QColor(0x0F, 0x1B, 0x16)};
  return {false, QColor(0xF4, 0xF8, 0xF6), QColor(0xF8, 0xFA, 0xFC), QColor(0xE2, 0xE8, 0xF0), QColor(0x0F, 0x17, 0x2A),
          QColor(0x64, 0x74, 0x8B), Qt::white, QColor(0xF8, 0xFA, 0xFC)};
}

namespace {
// Turns a left release inside the widget, or Space, Return or Enter while it has the focus, into
// one call of `_onTap`. Those events are consumed, so neither the widget nor its parents see them;
// everything else passes through untouched.
class ClickFilter : public QObject {
 public:
  ClickFilter(QWidget* widget, std::function<void()> onTap) : QObject(widget), _onTap(std::move(onTap)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Keys count only on a widget that holds them itself, not those its children pass up.
    if (event->type() == QEvent::KeyPress && static_cast<QWidget*>(watched)->hasFocus()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        _onTap();
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* widget = static_cast<QWidget*>(watched);
      // A press dragged off the widget before it is let go lands outside the rect and does
      // nothing.
      if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
        _onTap();
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> _onTap;
};
// A left press starts a single-shot timer; moving away, letting go or hiding the widget stops it.
// If it runs out first, `_onHold` runs while the button is still down, and `_held` remembers that
// the coming release is already spent.
class LongPressFilter : public QObject {
 public:
  LongPressFilter(QWidget* widget, std::function<void()> onHold) : QObject(widget), _widget(widget), _onHold(std::move(onHold)) {
    _timer.setSingleShot(true);
    _timer.setInterval(TeamUi::kLongPressMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
      // Set before `_onHold` runs, so a release that arrives during that call is swallowed too. A
      // button is raised by hand because it will never see that release.
      _held = true;
      if (auto* button = qobject_cast<QAbstractButton*>(_widget)) button->setDown(false);
      _onHold();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          // Cleared at each left press, in case the release of an earlier hold went to another
          // widget and left it set.
          _held = false;
          _pressedAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
          _timer.start();
        }
        break;
      case QEvent::MouseMove:
        // Small trembling is allowed: 6 across and 6 down make 12 and the hold goes on, 7 and 6
        // make 13 and end it. The release then counts as an ordinary one.
        if ((static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - _pressedAt).manhattanLength() > 12) _timer.stop();
        break;
      case QEvent::MouseButtonRelease:
        _timer.stop();
        // The hold already acted: this release is not a click.
        if (std::exchange(_held, false)) return true;
        break;
      case QEvent::Hide:
        _timer.stop();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QWidget* _widget;
  std::function<void()> _onHold;
  QTimer _timer;
  QPoint _pressedAt;
  bool _held = false;
};
}  // namespace

namespace TeamUi {

// Qt asks the filter installed last first. On a widget that also uses onClick, call this after it,
// or the tap runs before the release of a hold can be swallowed.
void onLongPress(QWidget* widget, std::function<void()> onHold) {
  widget->installEventFilter(new LongPressFilter(widget, std::move(onHold)));
}

void onClick(QWidget* widget, std::function<void()> onTap) {
  widget->setCursor(Qt::PointingHandCursor);
  widget->installEventFilter(new ClickFilter(widget, std::move(onTap)));
}

// The ring rule is added to the sheet the tile already has and finds it by object name, so the
// name and the base style must be set before this call; a later setStyleSheet on the tile drops
// the ring.
void onPress(QFrame* tile, const QColor& ring, std::function<void()> onTap) {
  onClick(tile, std::move(onTap));
  tile->setFocusPolicy(Qt::StrongFocus);
  tile->setStyleSheet(tile->styleSheet() + QStringLiteral("QFrame#%1:focus{border:2px solid %2;}").arg(tile->objectName(), css(ring)));
}

// `alpha` scales the colour's own opacity instead of replacing it: an opaque colour at 0.45 gives
// 0.450, and a transparent one stays at 0.000.
QString css(const QColor& color, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(std::clamp(color.alphaF() * alpha, 0.0, 1.0), 'f', 3));
}

QLabel* label(const QString& text, const QColor& color, double size, int weight, bool wrap) {
  // The same font serves the cut and the label; cutting with another one would measure the wrong
  // widths.
  const QFont font = IxaTheme::font(size, weight);
  const QString shown = TextBox::labelText(text, font, wrap);
  // Wrapped, a word wider than its column (a pasted link, a long name) breaks instead of being cut.
  QLabel* result = wrap ? new WordBreakingLabel(shown) : new QLabel(shown);
  result->setTextFormat(Qt::PlainText);
  result->setWordWrap(wrap);
  result->setFont(font);
  result->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(css(color)));
  return result;
}

QLabel* elidedLabel(const QString& text, const QColor& color, double size, int weight) {
  auto* result = new IxaElidedLabel(text);
  result->setTextFormat(Qt::PlainText);
  result->setFont(IxaTheme::font(size, weight));
  result->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(css(color)));
  return result;
}

QPushButton* pill(const QString& text, const QColor& fg, const QColor& bg, const QColor& border,
                  std::function<void()> onTap, double size) {
  // A button reads "&" as a shortcut mark; team texts show it as written.
  auto* button = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
  button->setFont(IxaTheme::font(size, 600));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:12px;"
                                       "padding:4px 10px;}QPushButton:disabled{color:%4;}")
                            .arg(css(fg), css(bg), css(border), css(fg, 0.45)));
  // The button is also the connection's context, so the callback is released with it. An empty
  // `onTap` is not connected, as calling it would throw.
  if (onTap) QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
  return button;
}

QString scrollAreaStyle() {
  return QStringLiteral(
      "QScrollArea{background:transparent;}"
      "QScrollBar:vertical{width:8px;background:transparent;margin:0;border:none;}"
      "QScrollBar::handle:vertical{background:rgba(127,127,127,0.45);border-radius:4px;min-height:24px;}"
      "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;border:none;background:transparent;}"
      "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}");
}

// The content's own sheet is replaced here, so its looks belong on the widgets inside it. A
// positive `height` gives the sideways strip, and 0 an upright area whose content follows the
// width of the view.
QScrollArea* scrolling(QWidget* content, int height, QWidget* parent) {
  // Each style sheet restyles everything below the widget it is set on: the content is styled
  // once, before it goes in, and a vertical area before it takes the content.
  content->setStyleSheet(QStringLiteral("background:transparent;"));
  if (height > 0) {
    QScrollArea* area = new SidewaysScrollArea(content, parent);
    area->setFixedHeight(height);
    area->setStyleSheet(scrollAreaStyle());
    return area;
  }
  auto* area = new QScrollArea(parent);
  area->setStyleSheet(scrollAreaStyle());
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  return area;
}

// The name is part of the selector: renaming the frame afterwards would leave it without fill and
// border.
QFrame* box(const QColor& fill, const QColor& border, int radius, double borderWidth, QWidget* parent, const QString& name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  // By its name: the labels inside, frames too, keep their own looks.
  frame->setStyleSheet(QStringLiteral("QFrame#%5{background:%1;border:%2px solid %3;border-radius:%4px;}")
                           .arg(css(fill))
                           .arg(borderWidth)
                           .arg(css(border))
                           .arg(radius)
                           .arg(name));
  return frame;
}

QWidget* setAsideActions(std::function<void(bool sendAgain)> resolve, bool maySendAgain, const QColor& fg,
                         const QColor& border) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("teamSetAsideActions"));
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // Each button keeps its own copy of `resolve`, and nothing here stops a second click: the caller
  // takes the row away or copes with a repeat.
  if (maySendAgain)
    row->addWidget(pill(QStringLiteral("Reintentar"), fg, QColor(Qt::transparent), border, [resolve] { resolve(true); }, 10.5));
  row->addWidget(pill(QStringLiteral("Descartar"), fg, QColor(Qt::transparent), border, [resolve] { resolve(false); }, 10.5));
  row->addStretch(1);
  return holder;
}

}  // namespace TeamUi
