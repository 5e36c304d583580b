/*
 * Builds the common frame of the team sheets and the labels, buttons, tiles, cards and chips that
 * fill it. A sheet keeps its header and footer in place and scrolls the body between them; it
 * works out the height it wants at a given width, and both ways of showing it, as a window or
 * inside an overlay, cap that height by a share of the room. Colours come from the current page
 * palette and are written into style sheets as text. Cards and chips are drawn from an amount
 * between 0 and 1, so the resting look and the animation share one drawing function.
 */
#include "widgets/team_settings/team_sheet_parts.h"


#include <algorithm>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/column_grid_layout.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/keyboard_place.h"
#include "widgets/common/text_box.h"
#include "widgets/common/word_breaking_label.h"

namespace TeamSheetParts {

// The palette is read anew on each call, but what is built from it is plain text: a widget styled
// before a theme change keeps its old colours until it is styled again.
TeamPalette colors() { return TeamPalette::forDarkMode(ProfileService::instance().isDarkMode()); }

QString themed(QString styleSheet) {
  const TeamPalette page = colors();
  if (!page.dark) return styleSheet;
  // Light surface, field, line and handle colours and their dark counterparts.
  const std::pair<const char*, QColor> swaps[] = {{"#FFFFFF", page.surface}, {"#F8FAFC", page.base},
                                                  {"#E2E8F0", page.border}, {"#CBD5E1", page.muted}};
  // The swaps run one after another over the whole text, so a dark colour written exactly like a
  // later light key would be swapped again. Colours outside the four keys stay as they are.
  for (const auto& [light, dark] : swaps) styleSheet.replace(QLatin1String(light), css(dark), Qt::CaseInsensitive);
  return styleSheet;
}

// The single arg() call fills %1 to %6 in one pass, so a value put in one place is never searched
// for another marker. Splitting it into a chain would lose that.
QString controlsStyle() {
  const TeamPalette page = colors();
  // The filtered picker is a button that stands as a field: without this it takes the system's button face.
  // The time field's arrows are drawn in the text colour: the style's own are lost on a dark field.
  return QStringLiteral("QLineEdit, QComboBox, QTimeEdit, QPushButton#filteredPicker { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 2px 6px; font-family: '%6'; }"
                        "QTimeEdit::up-button, QTimeEdit::down-button { width: 18px; border: none; background: transparent; }"
                        "QTimeEdit::up-arrow { width: 0; height: 0; border-left: 4px solid transparent; border-right: 4px solid transparent; border-bottom: 5px solid %1; }"
                        "QTimeEdit::down-arrow { width: 0; height: 0; border-left: 4px solid transparent; border-right: 4px solid transparent; border-top: 5px solid %1; }"
                        "QComboBox QAbstractItemView { color: %1; background: %4; selection-background-color: %3; }"
                        "QCheckBox { color: %1; background: transparent; }"
                        "QCheckBox::indicator { width: 16px; height: 16px; border: 1.5px solid %5; border-radius: 4px; background: %2; }"
                        "QCheckBox::indicator:checked { background: #10B981; border-color: #10B981; }")
      .arg(css(page.text), css(page.base), css(page.border), css(page.surface), css(page.muted), IxaTheme::fontFamily());
}

Sheet::Sheet(double heightShare, int maxWidth, QWidget* parent, Shape shape) : QDialog(parent), _heightShare(heightShare) {
  const bool card = shape == Shape::card;
  setObjectName(QStringLiteral("teamSheet"));
  setAttribute(Qt::WA_StyledBackground);
  // Selected by a property: a sheet may carry a name of its own.
  setProperty("teamSheetFrame", true);
  const QString corners = card ? QStringLiteral("border-radius: 18px;")
                               : QStringLiteral("border-top-left-radius: 22px; border-top-right-radius: 22px;");
  // controlsStyle() already carries the page's own colours, so it is joined after themed() and
  // does not go through the swaps.
  setStyleSheet(themed(QStringLiteral("*[teamSheetFrame=\"true\"] { background: #FFFFFF; %1 }").arg(corners)) + controlsStyle());
  setMaximumWidth(maxWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(card ? QMargins(20, 18, 20, 16) : QMargins(18, 10, 18, 14));
  outer->setSpacing(card ? 12 : 10);
  if (!card) {
    auto* handle = new QWidget(this);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(themed(QStringLiteral("background: #CBD5E1; border-radius: 2px;")));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
  }
  _header = new QVBoxLayout();
  outer->addLayout(_header);
  auto* scroll = new QScrollArea(this);
  _scroll = scroll;
  // The area stretches the content to its own width, which makes the labels wrap to the sheet
  // instead of scrolling sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Its controls take the keys and scroll into view; the area itself would be a stop that shows nothing.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll);
  _body = new QVBoxLayout(content);
  _body->setContentsMargins(0, 0, 0, 0);
  _body->setSpacing(8);
  scroll->setWidget(content);
  // setWidget turns the content's own fill on; the sheet's colour shows through instead.
  content->setAutoFillBackground(false);
  // Only the body has a stretch, so it takes the spare height and is the part that gives way when
  // the sheet is capped; header and footer stay in view.
  outer->addWidget(scroll, 1);
  _footer = new QHBoxLayout();
  outer->addLayout(_footer);
}

// Sizes a sheet that stands as a window of its own. With 1000 px of free screen height and a share
// of 0.9 the cap is 900: a sheet that wants 640 gets 640, one that wants 1100 gets 900 and
// scrolls. Without a screen the cap is 700.
void Sheet::fit() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int cap = screen ? int(screen->availableGeometry().height() * _heightShare) : 700;
  adjustSize();
  const int width = std::min(maximumWidth(), 560);
  // adjustSize() holds a window to two thirds of the screen, so the final size is set here from
  // the sheet's own measure.
  resize(width, std::min(cap, wantedHeight(width)));
}

// The height at which nothing needs scrolling. If the outer layout asks for 300, of which the
// scroll area's hint is 120, and the body needs 400 at its width, the result is 300 - 120 + 400 =
// 580.
int Sheet::wantedHeight(int width) const {
  // Wrapped labels make a layout's height depend on its width; a layout without such items has one
  // height, and asking it for a height at a width would give no usable answer.
  const auto heightAt = [](const QLayout* layout, int at) {
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(at) : layout->totalSizeHint().height();
  };
  // The body counts once and whole: in place of the scroll area's own hint, which already holds part of it.
  return heightAt(layout(), width) - _scroll->sizeHint().height() + heightAt(_body, bodyWidth(width));
}

// The width left for header, body and footer inside the outer margins. A 560 px sheet leaves 524
// in the bottom shape (18 each side) and 520 as a card (20 each side).
int Sheet::bodyWidth(int width) const {
  const QMargins margins = layout()->contentsMargins();
  return width - margins.left() - margins.right();
}

// The width the footer needs with its items side by side, whatever its present direction. It adds
// up the items because the layout's own minimum shrinks once they are stacked, which would turn
// them back into a row too narrow for them.
int Sheet::footerRowWidth() const {
  int width = 0;
  int shown = 0;
  for (int at = 0; at < _footer->count(); ++at) {
    const QLayoutItem* item = _footer->itemAt(at);
    // A hidden button costs neither width nor a gap. Three shown buttons of 120 with a spacing of
    // 10 need 360 + 20 = 380; an empty footer needs 0.
    if (item->isEmpty()) continue;
    width += item->minimumSize().width();
    ++shown;
  }
  return width + std::max(0, shown - 1) * std::max(0, _footer->spacing());
}

void Sheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Buttons too wide to stand side by side stand one above the other, their labels whole; the
  // holder then measures the sheet again.
  const auto direction = footerRowWidth() > bodyWidth(width()) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  // Acts only on a change. A further resize at the same width finds the direction already set and
  // asks for no new measure, so the exchange with the holder comes to rest.
  if (_footer->direction() != direction) {
    _footer->setDirection(direction);
    updateGeometry();
  }
  // Where everything fits no bar is kept: the scroll area would keep one it once needed and narrow
  // the body under it, which wraps into one more row than the height allows.
  const bool fits = _body->totalMinimumSize().width() <= bodyWidth(width()) && height() >= wantedHeight(width());
  // A sheet given exactly the height it wants counts as fitting. One capped at 900 while it wants
  // 1100 keeps the bar available.
  _scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

bool Sheet::focusNextPrevChild(bool next) {
  // The focus chain is put in reading order before the walk, which whatever holds the sheet (the
  // window's sheet trap, or the sheet as a window) then takes as it is.
  QList<QWidget*> stops = KeyboardPlace::tabStopsOf(this);
  // Header is 0, body 1, footer 2. Ancestry is asked before position: a body control scrolled out
  // of sight can map above the area's top and would otherwise pass for a header control.
  const auto section = [this](const QWidget* widget) {
    if (_scroll->isAncestorOf(widget)) return 1;
    return widget->mapTo(this, QPoint(0, 0)).y() < _scroll->y() ? 0 : 2;
  };
  // The sort must be stable: it moves whole sections and leaves the order within each one as it
  // was found.
  std::stable_sort(stops.begin(), stops.end(), [&](const QWidget* a, const QWidget* b) { return section(a) < section(b); });
  for (qsizetype at = 1; at < stops.size(); ++at) setTabOrder(stops[at - 1], stops[at]);
  return QDialog::focusNextPrevChild(next);
}

// Shows the sheet in one of two ways: as a window of its own when there is no context, or as a
// child inside an overlay over the context's window. Either way the sheet deletes itself on
// closing, so a caller must not use the pointer after that.
void present(QDialog* sheet, QWidget* context, bool centred) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QWidget* window = context ? context->window() : nullptr;
  if (!window) {
    sheet->show();
    return;
  }
  // Drops the dialog's window flag so the sheet can live inside the overlay. Changing the flags
  // also hides the widget, which is one reason show() comes last.
  sheet->setWindowFlags(Qt::Widget);
  sheet->setAttribute(Qt::WA_StyledBackground);
  const IxaOverlaySheet::Edge edge = centred ? IxaOverlaySheet::Edge::centre : IxaOverlaySheet::Edge::bottom;
  // The overlay gets this as a function of the host's size, so the sheet can be measured again for
  // another size. With a host 800 high and a share of 0.85 the cap is 680; a sheet that wants 500
  // gets 500. A dialog that is not a Sheet uses its own hint and a share of 0.9.
  const auto sizing = [sheet, edge](QSize host) {
    const int width = std::min({sheet->maximumWidth(), 560, IxaOverlaySheet::room(host, edge).width()});
    auto* asSheet = qobject_cast<Sheet*>(sheet);
    const int wanted = asSheet ? asSheet->wantedHeight(width)
                               : (sheet->hasHeightForWidth() ? sheet->heightForWidth(width) : sheet->sizeHint().height());
    const double share = asSheet ? asSheet->heightShare() : 0.9;
    return QSize(width, std::min(wanted, int(host.height() * share)));
  };
  auto* overlay = new IxaOverlaySheet(window, sheet, edge, sizing);
  overlay->setObjectName(QStringLiteral("teamSheetBackdrop"));
  // Each side ends the other: dismissing the overlay closes the sheet, and a sheet that finishes
  // by itself dismisses the overlay, so no backdrop is left over the window.
  QObject::connect(overlay, &IxaOverlaySheet::dismissed, sheet, &QWidget::close);
  QObject::connect(sheet, &QDialog::finished, overlay, &IxaOverlaySheet::dismiss);
  sheet->show();
}

// Swaps the content for an empty widget and gives back its column. The caller's pointer is changed
// in place, and the caller still has to put the new widget into its own layout. A negative spacing
// keeps the style's default.
QVBoxLayout* freshContent(QWidget*& content, QWidget* owner, int spacing) {
  if (content) {
    // The old content may hold the very button whose click led here, so it is deleted later, from
    // the event loop. Until then it is hidden, or both contents would show.
    content->hide();
    content->deleteLater();
  }
  content = new QWidget(owner);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  if (spacing >= 0) column->setSpacing(spacing);
  return column;
}

namespace {

QLabel* styled(QLabel* label, double size, int weight, const QColor& color) {
  // Group names and messages are shown as typed; with Qt's automatic format, text that looks like
  // markup would be rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(IxaTheme::font(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(color)));
  return label;
}

}  // namespace

QLabel* text(const QString& value, double size, int weight, const QColor& color, QWidget* parent) {
  // A word wider than its column (a long group name, a pasted link) breaks instead of widening the sheet.
  QLabel* label = styled(new WordBreakingLabel(value, parent), size, weight, color);
  label->setWordWrap(true);
  return label;
}

QLineEdit* lineField(const QString& value, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setText(TextBox::labelText(value, edit->font(), false));
  return edit;
}

QLabel* oneLine(const QString& value, double size, int weight, const QColor& color, QWidget* parent) {
  return styled(new IxaElidedLabel(value, parent), size, weight, color);
}

QLabel* sectionTitle(const QString& value, QWidget* parent) { return text(value, 11, QFont::Black, colors().muted, parent); }

QLabel* pill(const QString& value, const QColor& foreground, const QColor& background, QWidget* parent) {
  auto* label = text(value, 11, QFont::Bold, foreground, parent);
  // text() turned wrapping on; a pill stays on one line, and the Maximum policy below stops a row
  // from stretching it past its hint.
  label->setWordWrap(false);
  // This replaces the whole style sheet set by text(), so the text colour has to be given again.
  label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 3px 9px;")
                           .arg(css(foreground), css(background)));
  label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return label;
}

QPushButton* closeMark(QDialog* sheet) {
  auto* close = new QPushButton(QStringLiteral("✕"), sheet);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }").arg(css(colors().text)));
  // Closing, rather than hiding, makes the dialog finish, which is what dismisses the overlay and
  // sets off the deletion arranged in present().
  QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::close);
  return close;
}

ActionButton::ActionButton(const QString& label, const QColor& background, const QColor& foreground, QWidget* parent)
    : QPushButton(label, parent), _label(label) {
  setFont(IxaTheme::font(13, QFont::Bold));
  setMinimumHeight(42);
  setCursor(Qt::PointingHandCursor);
  // A white button is the page's plain button: its surface, line and text follow the theme.
  const TeamPalette page = colors();
  // White serves as a marker here, compared exactly. On a dark page a white button with the light
  // theme's text colour gets the page's surface and text, while a white button with red ink keeps
  // its red on the page's surface.
  const bool plain = background == Qt::white;
  const QColor fill = plain ? page.surface : background;
  const QColor ink = plain && foreground == TeamPalette::forDarkMode(false).text ? page.text : foreground;
  setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; padding: 0 16px; }"
                               "QPushButton:disabled { color: %4; background: %5; }")
                    .arg(css(ink), css(fill), css(plain ? page.border : background), css(ink, 0.7), css(fill, 0.6)));
}

void ActionButton::setBusy(bool busy) {
  setEnabled(!busy);
  if (busy && !_spinner) {
    _spinner = new IxaProgressSpinner(15, 2, Qt::white, this);
    _spinner->move(14, (height() - 15) / 2);
    _spinner->show();
  }
}

// A push button is fixed in height by default; Preferred lets one that holds wrapped lines grow
// with them.
LayoutButton::LayoutButton(QWidget* parent) : QPushButton(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }

// QPushButton measures its own label and icon, not a layout placed on it, so a button filled by a
// layout would come out too small. The minimum size still counts: a card whose layout asks for 90
// is given its 104.
QSize LayoutButton::sizeHint() const {
  return layout() ? layout()->totalSizeHint().expandedTo(minimumSize()) : QPushButton::sizeHint();
}

QSize LayoutButton::minimumSizeHint() const { return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint(); }

QWidget* tile(const TileSpec& spec, std::function<void()> onTap, QWidget* parent) {
  auto* button = new LayoutButton(parent);
  button->setObjectName(spec.key.isEmpty() ? QStringLiteral("teamTile") : spec.key);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(68);
  button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(spec.highlighted ? css(spec.accent, 0.1) : css(colors().surface),
                                 spec.highlighted ? css(spec.accent, 0.6) : css(colors().border)));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  auto* icon = text(spec.icon, 16, QFont::Normal, spec.accent, button);
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(36, 36);
  icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(css(spec.accent, 0.15)));
  row->addWidget(icon);
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  auto* titleRow = new QHBoxLayout();
  titleRow->addWidget(oneLine(spec.title, 13.5, QFont::Bold, colors().text, button));
  // An alpha of 38 out of 255 is about 0.15, the same strength as the icon's square.
  if (!spec.badge.isEmpty()) titleRow->addWidget(pill(spec.badge, spec.accent, QColor(spec.accent.red(), spec.accent.green(), spec.accent.blue(), 38), button));
  titleRow->addStretch();
  column->addLayout(titleRow);
  column->addWidget(text(spec.subtitle, 11.5, QFont::Normal, colors().muted, button));
  row->addLayout(column, 1);
  row->addWidget(spec.trailing.isEmpty() ? text(QStringLiteral("›"), 18, QFont::Bold, colors().muted, button)
                                         : text(spec.trailing, 15, QFont::Bold, spec.accent, button));
  // Labels let the mouse through so that a press anywhere on the tile reaches the button. This has
  // to follow the last label, since findChildren sees only those that exist by now.
  for (QLabel* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The callback is called without a test, so onTap must hold a function.
  QObject::connect(button, &QPushButton::clicked, button, [onTap = std::move(onTap)] { onTap(); });
  return button;
}

// Mixes each channel, alpha included: 0 gives from, 1 gives to, and a red of 0.2 going to 1.0 is
// 0.4 at 0.25. The amount has to stay between 0 and 1, or a channel may leave the range fromRgbF
// accepts.
QColor blend(const QColor& from, const QColor& to, double amount) {
  const auto at = [amount](double a, double b) { return a + (b - a) * amount; };
  return QColor::fromRgbF(float(at(from.redF(), to.redF())), float(at(from.greenF(), to.greenF())),
                          float(at(from.blueF(), to.blueF())), float(at(from.alphaF(), to.alphaF())));
}

namespace {

QColor tint(const QColor& color, double alpha) {
  QColor result = color;
  result.setAlphaF(float(alpha));
  return result;
}

}  // namespace

void animateAmount(QWidget* widget, double from, double to, int durationMs, std::function<void(double)> apply) {
  // The start value is applied at once, so the widget is styled before the first tick, and equal
  // ends need no animation at all.
  apply(from);
  if (from == to) return;
  // The widget owns the animation and is the context of its connection, so neither outlives it;
  // that is what lets callers capture the bare widget pointer in apply.
  auto* animation = new QVariantAnimation(widget);
  animation->setDuration(durationMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  // OutCubic slows towards the end without overshooting, so the amounts stay between from and to,
  // as blend() needs.
  animation->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(animation, &QVariantAnimation::valueChanged, widget, [apply](const QVariant& value) { apply(value.toDouble()); });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Draws a card anywhere between unchosen (0) and chosen (1). At 0.5 the border is 1.5 px wide and
// halfway to the accent, and an opaque surface has an alpha of 0.56 on its way to the tint's 0.12.
void styleChoiceCard(QPushButton* card, double chosen, const QColor& accent) {
  const TeamPalette page = colors();
  card->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2px solid %3; border-radius: 14px; }")
                          .arg(css(blend(page.surface, tint(accent, 0.12), chosen)), QString::number(1.0 + chosen, 'f', 1),
                               css(blend(page.border, accent, chosen))));
}

// When the state did not change both ends are equal, and the card is simply restyled on the spot.
void animateChoice(QPushButton* card, bool wasChosen, bool chosen, const QColor& accent) {
  animateAmount(card, wasChosen ? 1.0 : 0.0, chosen ? 1.0 : 0.0, kChoiceAnimationMs,
                [card, accent](double amount) { styleChoiceCard(card, amount, accent); });
}

QPushButton* choiceCard(const QString& icon, const QString& title, const QString& line, bool chosen, const QColor& accent,
                        QWidget* parent, QWidget* titleBadge) {
  auto* card = new LayoutButton(parent);
  card->setMinimumHeight(104);
  card->setCursor(Qt::PointingHandCursor);
  styleChoiceCard(card, chosen ? 1.0 : 0.0, accent);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(10, 8, 10, 8);
  column->setSpacing(2);
  column->addWidget(text(icon, 16, QFont::Normal, colors().text, card));
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  titleRow->addWidget(oneLine(title, 13, QFont::Bold, colors().text, card));
  if (titleBadge) {
    // The card takes the badge over and deletes it with itself. This comes before the loop below,
    // so that a badge made of labels lets clicks through as well.
    titleBadge->setParent(card);
    titleRow->addWidget(titleBadge);
  }
  titleRow->addStretch();
  column->addLayout(titleRow);
  column->addWidget(text(line, 11, QFont::Normal, colors().muted, card));
  for (QLabel* label : card->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return card;
}

ChipGrid::ChipGrid(int columns) : _grid(new ColumnGridLayout(columns, 8)) {}

void ChipGrid::addWidget(QWidget* widget) { _grid->addWidget(widget); }

QPushButton* chip(const QString& label, bool chosen, const QColor& accent, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setCursor(Qt::PointingHandCursor);
  styleChip(button, chosen, accent);
  return button;
}

void styleChip(QPushButton* button, bool chosen, const QColor& accent) { styleChipAt(button, chosen ? 1.0 : 0.0, accent); }

void styleChipAt(QPushButton* button, double chosen, const QColor& accent) {
  const TeamPalette page = colors();
  // The weight has no steps between: it flips from medium to bold halfway through an animation.
  button->setFont(IxaTheme::font(12, chosen >= 0.5 ? QFont::Bold : QFont::Medium));
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3px solid %4; border-radius: 12px; padding: 6px 10px; }")
                            .arg(css(blend(page.text, accent, chosen)), css(blend(page.surface, tint(accent, 0.18), chosen)),
                                 QString::number(1.0 + 0.5 * chosen, 'f', 2), css(blend(page.border, accent, chosen))));
}

// Ends on exactly the look styleChip() gives for the same state, since both draw through
// styleChipAt().
void animateChip(QPushButton* button, bool wasChosen, bool chosen, const QColor& accent, int durationMs) {
  animateAmount(button, wasChosen ? 1.0 : 0.0, chosen ? 1.0 : 0.0, durationMs,
                [button, accent](double amount) { styleChipAt(button, amount, accent); });
}

}  // namespace TeamSheetParts
