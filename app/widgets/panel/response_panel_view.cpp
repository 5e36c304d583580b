#include "widgets/panel/response_panel_view.h"

#include "theme/quiet_scroll_bar.h"
#include "widgets/common/scroll_bar_place.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/panel/panel_widgets.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kInset = 14;
// The scroll bar stands in the card's right inset.
constexpr int kScrollBarWidth = 6;
constexpr double kRadius = 22;
// How far inside the card's edge the ground below is plain, clear of the border's anti-aliasing.
constexpr int kGroundInset = 3;
}  // namespace

// The card's plain ground under the body, as an opaque view: the window then knows the panel hides
// what lies below it there, and a view animating under the panel (the mascot) repaints only what
// shows around the card instead of the panel and its body on each frame.
class ResponsePanelView::Ground : public QWidget {
 public:
  Ground(const QColor& ground, QWidget* parent) : QWidget(parent), _ground(ground) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void place(const QRect& card) {
    const QRect inner = card.adjusted(kGroundInset, kGroundInset, -kGroundInset, -kGroundInset);
    setGeometry(inner);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), inner.size()), kRadius - kGroundInset, kRadius - kGroundInset);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _ground); }

 private:
  QColor _ground;
};

ResponsePanelView::ResponsePanelView(QWidget* body, QWidget* footer, bool isDark, double maxWidth, double maxHeight,
                                     int scrollOffset, QWidget* parent)
    : QWidget(parent), _body(body), _footer(footer), _ground(new Ground(PanelColors::forMode(isDark).ground, this)),
      _scroll(new QScrollArea(this)), _isDark(isDark), _maxWidth(maxWidth), _maxHeight(maxHeight),
      _scrollOffset(std::max(scrollOffset, 0)) {
  setObjectName(QStringLiteral("responsePanel"));
  // Its card hides what lies below and its rim is a faint shadow: animations below stay still under it.
  WidgetBackdrop::markCovering(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent without a style sheet on the area: a sheet there would be matched against every view
  // of the body on each rebuild.
  _scroll->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  QuietScrollBar::apply(_scroll->verticalScrollBar(), kScrollBarWidth);
  // The area, its viewport and the body start at the size place() gives them, the scroll bar
  // styled: each width the body is asked about lays its texts out again, and a reply of colour
  // emoji costs its shaping at each.
  _scroll->resize(int(_maxWidth) - 2 * kInset + kScrollBarWidth, int(_maxHeight) - 2 * kInset);
  _scroll->viewport()->resize(_scroll->size());
  body->resize(_scroll->size());
  _scroll->setWidgetResizable(true);
  _scroll->setWidget(body);
  // Taking the body turns its fill on, in the palette it inherits; under a style sheet that is the
  // application's light one, whatever the panel's mode. The ground below is the panel's own.
  body->setAutoFillBackground(false);
  ScrollBarPlace::hold(_scroll->verticalScrollBar(), _scrollOffset, this, [this](int offset) { _scrollOffset = offset; });
  if (_footer) {
    _footer->setParent(this);
    _footer->installEventFilter(this);
    _footer->show();
  }
}

bool ResponsePanelView::eventFilter(QObject* watched, QEvent* event) {
  // The footer grows by a line when it reports what an export did.
  if (watched == _footer && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

int ResponsePanelView::footerHeight(int innerWidth) const {
  if (!_footer) return 0;
  return _footer->hasHeightForWidth() ? _footer->heightForWidth(innerWidth) : _footer->sizeHint().height();
}


QSize ResponsePanelView::sizeHint() const {
  const int width = int(_maxWidth) + 2 * kShadowMargin;
  const int innerWidth = int(_maxWidth) - 2 * kInset;
  // The body as it shows when it fits, beside no scroll bar; a body that does not fit at that width
  // fits at none narrower, and the panel takes its greatest height.
  const int bodyWidth = innerWidth + kScrollBarWidth;
  const int bodyHeight = _body->hasHeightForWidth() ? _body->heightForWidth(bodyWidth) : _body->sizeHint().height();
  const int height = std::min<int>(bodyHeight + footerHeight(innerWidth) + 2 * kInset, int(_maxHeight));
  return {width, height + 2 * kShadowMargin};
}

void ResponsePanelView::resizeEvent(QResizeEvent*) { place(); }

void ResponsePanelView::place() {
  const QRect card = rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  _ground->place(card);
  const QRect inner = card.adjusted(kInset, kInset, -kInset, -kInset);
  const int footer = std::min(footerHeight(inner.width()), inner.height());
  if (_footer) _footer->setGeometry(inner.left(), inner.bottom() + 1 - footer, inner.width(), footer);
  _scroll->setGeometry(inner.adjusted(0, 0, kScrollBarWidth, -footer));
}

void ResponsePanelView::paintEvent(QPaintEvent*) {
  // Kept as a picture: a view animating under the panel repaints the rim around the card on each
  // of its frames, and a copy of the rim costs far less than its anti-aliased rings.
  const double ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (_frame.size() != pixels || _frame.devicePixelRatio() != ratio) {
    _frame = transparentDevicePixels(size(), ratio);
    QPainter painter(&_frame);
    paintFrame(painter);
  }
  QPainter painter(this);
  paintDevicePixels(painter, _frame, false);
}

void ResponsePanelView::paintFrame(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  // Two soft drop shadows, drawn as fading rings below the card.
  for (int i = kShadowMargin; i >= 1; --i) {
    QColor shade(0, 0, 0, int((_isDark ? 26 : 14) * (1.0 - double(i) / (kShadowMargin + 1))));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), kRadius + i, kRadius + i);
  }
  const QColor border = _isDark ? PanelColors::alpha(QColor(0x00E5FF), 0.48) : PanelColors::alpha(QColor(0x2A9D5C), 0.38);
  painter.setBrush(PanelColors::forMode(_isDark).ground);
  painter.setPen(QPen(border, 1.4));
  painter.drawRoundedRect(card.adjusted(0.7, 0.7, -0.7, -0.7), kRadius, kRadius);
}
