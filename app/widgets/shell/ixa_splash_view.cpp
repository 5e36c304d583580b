/*
 * Paints a splash surface in a single background colour and places two columns on it: mascot,
 * name, tagline and spinner in the middle, and the backer's logo and wordmark near the bottom.
 * Free functions build the columns once, and the view adopts them. No layout manages the two, so
 * resizeEvent() positions them from their size hints.
 */
#include "widgets/shell/ixa_splash_view.h"

#include "theme/ixa_theme.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/ixa_shell_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor white(double opacity) {
  QColor color(Qt::white);
  color.setAlphaF(opacity);
  return color;
}

QLabel* textLine(const QString& text, const QColor& color, double size, int weight, double letterSpacing) {
  QLabel* label = IxaShellStyle::plainLabel(text, IxaTheme::font(size, weight, letterSpacing), color);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The logo's shape filled with one colour, scaled to fit its box; an empty box when the image is
// missing.
class LogoSilhouette : public QWidget {
 public:
  LogoSilhouette(const QString& path, int side, const QColor& color) {
    setFixedSize(side, side);
    const QImage source(path);
    if (source.isNull()) return;
    // The image is scaled in device pixels and then tagged with the same ratio, so it stays sharp
    // at its logical size. At a ratio of 2, a box of 34 gets an image up to 68 pixels wide.
    const qreal ratio = devicePixelRatioF();
    QImage scaled = source.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&scaled);
    // SourceIn keeps the image's alpha and swaps its colour for the fill, which is why the image
    // was converted to a format with alpha. A logo without transparency would become a solid
    // rectangle.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(scaled.rect(), color);
    tint.end();
    scaled.setDevicePixelRatio(ratio);
    _silhouette = scaled;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_silhouette.isNull()) return;
    QPainter painter(this);
    const QSizeF shown = _silhouette.deviceIndependentSize();
    // Keeping the aspect ratio can leave one side short, and half of what is left centres it: an
    // image 34 by 20 in a box of 34 starts at y = 7.
    painter.drawImage(QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), _silhouette);
  }

 private:
  QImage _silhouette;
};

// One line of text in two spans of different weight.
class TwoWeightWordmark : public QWidget {
 public:
  TwoWeightWordmark(const QString& first, const QString& second, const QFont& firstFont, const QFont& secondFont,
                    const QColor& color)
      : _first(first), _second(second), _firstFont(firstFont), _secondFont(secondFont), _color(color) {
    const QFontMetricsF a(_firstFont), b(_secondFont);
    // Rounded up so that the last fraction of a pixel is not clipped: an advance of 70.3 gives a
    // width of 71.
    setFixedSize(qCeil(a.horizontalAdvance(_first) + b.horizontalAdvance(_second)),
                 qCeil(std::max(a.height(), b.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(_color);
    const QFontMetricsF a(_firstFont), b(_secondFont);
    // Both spans share the larger ascent as their baseline, so their letters stand on one line and
    // neither is cut at the top.
    const double baseline = std::max(a.ascent(), b.ascent());
    painter.setFont(_firstFont);
    painter.drawText(QPointF(0, baseline), _first);
    painter.setFont(_secondFont);
    painter.drawText(QPointF(a.horizontalAdvance(_first), baseline), _second);
  }

 private:
  QString _first;
  QString _second;
  QFont _firstFont;
  QFont _secondFont;
  QColor _color;
};

// A column whose gaps are only the ones added to it.
QVBoxLayout* tightColumn(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QWidget* centreColumn() {
  auto* column = new QWidget;
  QVBoxLayout* layout = tightColumn(column);
  layout->addWidget(new IxaMascotWidget(MascotState::idle, 165), 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  layout->addWidget(textLine(QStringLiteral("Ixa IA"), Qt::white, 30, QFont::Black, 0.5));
  layout->addSpacing(6);
  layout->addWidget(textLine(QStringLiteral("IXA • Intelligent eXecutive Advisor"), QColor::fromRgba(0xFF00D67D),
                             13.5, QFont::Bold, 0.3));
  layout->addSpacing(36);
  layout->addWidget(new IxaProgressSpinner(24, 2.5, white(0.70)), 0, Qt::AlignHCenter);
  return column;
}

QWidget* bottomColumn() {
  auto* column = new QWidget;
  QVBoxLayout* layout = tightColumn(column);
  layout->addWidget(textLine(QStringLiteral("Con el respaldo de"), white(0.82), 12.5, QFont::DemiBold, 0.3));
  layout->addSpacing(6);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  // This stretch and the one after the wordmark split the spare width evenly, which centres the
  // logo and the wordmark as a pair.
  row->addStretch();
  row->addWidget(new LogoSilhouette(QStringLiteral(":/images/korvalis_logo.png"), 34, white(0.98)), 0,
                 Qt::AlignVCenter);
  row->addSpacing(8);
  row->addWidget(new TwoWeightWordmark(QStringLiteral("Kor"), QStringLiteral("valis"),
                                       IxaTheme::font(21, QFont::Black, -0.4), IxaTheme::font(21, QFont::DemiBold, -0.4),
                                       white(0.98)),
                 0, Qt::AlignVCenter);
  row->addStretch();
  layout->addLayout(row);
  return column;
}

// Gap between the bottom column and the lower edge of the view.
constexpr int kBottomInset = 32;

}  // namespace

IxaSplashView::IxaSplashView(QWidget* parent) : QWidget(parent), _centre(centreColumn()), _bottom(bottomColumn()) {
  // The columns are built without a parent. Adopting them makes them show with the view and be
  // deleted with it.
  _centre->setParent(this);
  _bottom->setParent(this);
}

void IxaSplashView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColor());
}

void IxaSplashView::resizeEvent(QResizeEvent*) {
  // The centre column sits in the middle of the whole surface, the maker's mark over it at the bottom.
  const QSize centre = _centre->sizeHint();
  // In a view smaller than the column the offsets turn negative, so it overflows equally on
  // opposite sides.
  _centre->setGeometry((width() - centre.width()) / 2, (height() - centre.height()) / 2, centre.width(),
                       centre.height());
  const int bottomHeight = _bottom->sizeHint().height();
  // Measured up from the lower edge: in a view 800 high, a column of 60 starts at 800 - 32 - 60 =
  // 708. It gets the full width and centres its own lines.
  _bottom->setGeometry(0, height() - kBottomInset - bottomHeight, width(), bottomHeight);
}
