/*
 * Supplies the colours and ready-styled widgets that the export windows are built from. A palette
 * is a plain value made for the light or the dark mode; its instance methods use those mode
 * colours, while the static ones work from the colours they are given. Save results are first
 * reduced to an Outcome, which then picks both the tint of a status box and the colour of its
 * words. Text colours go through the widget palette, and boxes and buttons through style sheets.
 * Widgets made here without a parent belong to the caller until a layout or container takes them.
 */
#include "widgets/export/export_palette.h"

#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/path_status_label.h"
#include "widgets/export/elided_label.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

const QColor ExportPalette::green = QColor(0x10, 0xB9, 0x81);
const QColor ExportPalette::blue = QColor(0x3B, 0x82, 0xF6);
const QColor ExportPalette::violet = QColor(0x8B, 0x5C, 0xF6);
const QColor ExportPalette::purple = QColor(0x93, 0x33, 0xEA);
const QColor ExportPalette::amber = QColor(0xD9, 0x77, 0x06);
const QColor ExportPalette::red = QColor(0xDC, 0x26, 0x26);

// Reads the flag once, so a palette already held keeps its colours when the profile's mode changes
// later. A window has to be built again to follow it.
ExportPalette ExportPalette::current() { return forMode(ProfileService::instance().isDarkMode()); }

ExportPalette ExportPalette::forMode(bool dark) {
  ExportPalette palette;
  palette.dark = dark;
  palette.surface = dark ? QColor(0x11, 0x18, 0x27) : QColor(0xFF, 0xFF, 0xFF);
  palette.raised = dark ? QColor(0x1F, 0x29, 0x37) : QColor(0xF8, 0xFA, 0xFC);
  palette.border = dark ? QColor(0x33, 0x41, 0x55) : QColor(0xE2, 0xE8, 0xF0);
  palette.text = dark ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x0F, 0x17, 0x2A);
  palette.secondary = dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x64, 0x74, 0x8B);
  return palette;
}

ExportPalette::Outcome ExportPalette::outcomeOf(const ExportResult& result) {
  // Success is tested first, so a failed save stays failed whatever `notOpened` holds.
  if (!result.success) return Outcome::failed;
  return result.notOpened.isEmpty() ? Outcome::done : Outcome::notOpened;
}

namespace {

// An outcome's tint, and its words on the light and on the dark ground.
struct OutcomeColours {
  QColor tone;
  QColor lightWords;
  QColor darkWords;
};

// The tint is shared by both modes. The words need two shades because a colour that reads well on
// white is too dark on the dark surface.
OutcomeColours coloursOf(ExportPalette::Outcome outcome) {
  switch (outcome) {
    case ExportPalette::Outcome::notOpened:
      return {ExportPalette::amber, QColor(0xB4, 0x53, 0x09), QColor(0xFB, 0xBF, 0x24)};
    case ExportPalette::Outcome::failed:
      return {ExportPalette::red, QColor(0xB9, 0x1C, 0x1C), QColor(0xF8, 0x71, 0x71)};
    // Leaves the switch for the green set below, which also ends the function for a value outside
    // the enum.
    case ExportPalette::Outcome::done:
      break;
  }
  return {ExportPalette::green, QColor(0x04, 0x78, 0x57), QColor(0x34, 0xD3, 0x99)};
}

}  // namespace

QColor ExportPalette::wordsFor(Outcome outcome) const {
  const OutcomeColours colours = coloursOf(outcome);
  return dark ? colours.darkWords : colours.lightWords;
}

void ExportPalette::styleStatusBox(QWidget* box, Outcome outcome) {
  const QColor tone = coloursOf(outcome).tone;
  // Fill and border are the same tint at 30 and 110 of 255, so the dialog's surface shows through
  // and one pair works in both modes.
  styleBox(box, withAlpha(tone, 30), withAlpha(tone, 110), 10);
}

QString ExportPalette::css(const QColor& color) {
  // Alpha is written on the 0 to 255 scale: green at alpha 30 becomes "rgba(16,185,129,30)".
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// The colour is taken by value, so the shared constants can be passed in and stay unchanged.
QColor ExportPalette::withAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

namespace {

void setLook(QLabel* label, double size, int weight, const QColor& color) {
  label->setFont(IxaTheme::font(size, weight));
  // Starts from the label's own palette so that its other colour roles survive; just the text role
  // is replaced.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

ElidedLabel* ExportPalette::line(const QString& text, double size, int weight, const QColor& color) const {
  auto* label = new ElidedLabel(text);
  setLook(label, size, weight, color);
  return label;
}

PathStatusLabel* ExportPalette::status(double size, int weight, const QColor& color) const {
  auto* label = new PathStatusLabel;
  setLook(label, size, weight, color);
  return label;
}

QLabel* ExportPalette::paragraph(const QString& text, double size, int weight, const QColor& color) const {
  auto* label = new QLabel(text);
  // Without this QLabel would guess the format, and a title containing tags could be shown as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setLook(label, size, weight, color);
  return label;
}

QLabel* ExportPalette::icon(ExportIcon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setPixmap(ExportIcons::pixmap(icon, color, size));
  label->setFixedSize(size, size);
  return label;
}

QPushButton* ExportPalette::filledButton(const QString& text, const QColor& accent, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(IxaTheme::font(13, QFont::Bold));
  button->setMinimumHeight(36);
  // The colour names are in #rrggbb form, which has no alpha. The disabled look needs one, so it
  // goes through css() instead.
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                       " padding: 6px 14px; }"
                                       "QPushButton:hover { background: %2; }"
                                       "QPushButton:disabled { background: %3; }")
                            .arg(accent.name(), accent.darker(112).name(), ExportPalette::css(withAlpha(accent, 140))));
  return button;
}

QPushButton* ExportPalette::closeButton(QWidget* parent) const {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("closeButton"));
  button->setToolTip(QStringLiteral("Cerrar"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setFixedSize(32, 32);
  button->setIcon(QIcon(ExportIcons::pixmap(ExportIcon::close, secondary, 20)));
  button->setIconSize(QSize(20, 20));
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 16px; background: transparent; }"
                                       "QPushButton:hover { background: %1; }")
                            .arg(ExportPalette::css(withAlpha(secondary, 40))));
  return button;
}

void ExportPalette::styleBox(QWidget* box, const QColor& background, const QColor& border, int radius) {
  // The name becomes the selector of the style sheet, which keeps the border and fill off the
  // child widgets. Set a widget's own name before this call: renaming it afterwards leaves the
  // rule matching nothing. A nameless widget is called "box".
  const QString name = box->objectName().isEmpty() ? QStringLiteral("box") : box->objectName();
  box->setObjectName(name);
  // A plain QWidget does not paint a style sheet background without this attribute.
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The three strings fill %1 to %3 in one pass, and the number then takes the remaining %4.
  box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                         .arg(name, ExportPalette::css(background), ExportPalette::css(border))
                         .arg(radius));
}

QLabel* ExportPalette::iconTile(ExportIcon icon, const QColor& accent, int side) {
  auto* tile = new QLabel;
  tile->setObjectName(QStringLiteral("iconTile"));
  tile->setFixedSize(side, side);
  tile->setAlignment(Qt::AlignCenter);
  // Integer arithmetic: a side of 42 gives an icon of 23 and a corner radius of 10, a side of 36
  // gives 20 and 9.
  tile->setPixmap(ExportIcons::pixmap(icon, accent, side * 5 / 9));
  styleBox(tile, withAlpha(accent, 36), withAlpha(accent, 70), side / 4);
  return tile;
}

QHBoxLayout* ExportPalette::header(ExportIcon icon, const QColor& accent, const QString& title, const QString& subtitle,
                                   QWidget* closes) const {
  // The row holds the tile at index 0, the texts at 1 and the close button at 2. The cloud hub
  // inserts its spinner by index, so a change of order here moves it.
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(iconTile(icon, accent, 42));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // A sheet's title is read whole, over two lines where the sheet is narrow.
  QLabel* titleLabel = paragraph(title, 17, QFont::ExtraBold, text);
  titleLabel->setObjectName(QStringLiteral("headerTitle"));
  texts->addWidget(titleLabel);
  QLabel* subtitleLabel = line(subtitle, 12.5, QFont::Medium, secondary);
  subtitleLabel->setObjectName(QStringLiteral("headerSubtitle"));
  texts->addWidget(subtitleLabel);
  // The stretch gives the spare width to the texts and keeps the close button at the right edge.
  row->addLayout(texts, 1);
  QPushButton* close = closeButton();
  QObject::connect(close, &QPushButton::clicked, closes, &QWidget::close);
  row->addWidget(close, 0, Qt::AlignTop);
  return row;
}

void ExportPalette::styleDialog(QWidget* dialog) const {
  QPalette palette = dialog->palette();
  // The ground is set through the palette, not a style sheet, which would cascade into the
  // children.
  palette.setColor(QPalette::Window, surface);
  palette.setColor(QPalette::WindowText, text);
  dialog->setPalette(palette);
  dialog->setAutoFillBackground(true);
}

QWidget* ExportPalette::dragHandle() const {
  auto* handle = new QWidget;
  handle->setFixedSize(40, 4);
  // A radius of 2 on a height of 4 gives fully rounded ends.
  styleBox(handle, withAlpha(secondary, 90), Qt::transparent, 2);
  return handle;
}

QScrollArea* ExportPalette::scrollingList(const QString& name, QVBoxLayout*& list) const {
  auto* scroll = new QScrollArea;
  // Lets the host take the width of the view and grow with its rows. Otherwise it would keep its
  // own size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Its rows take the keys; the list itself would be a stop that shows nothing.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* host = new QWidget;
  host->setObjectName(name);
  QPalette hostPalette = host->palette();
  hostPalette.setColor(QPalette::Window, surface);
  host->setPalette(hostPalette);
  host->setAutoFillBackground(true);
  // The layout belongs to the host, and the scroll area owns the host after setWidget. The caller
  // may fill `list` but must not delete it, and it is valid just as long as the scroll area lives.
  list = new QVBoxLayout(host);
  list->setContentsMargins(0, 0, 6, 0);
  list->setSpacing(8);
  scroll->setWidget(host);
  return scroll;
}
