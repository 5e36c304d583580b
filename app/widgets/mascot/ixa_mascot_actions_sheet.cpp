/*
 * Shows a dimmed bottom sheet inside the host window, with stage chips, a grid of action tiles
 * and, for the own kind, a leaf row. The constructor builds the panel once; refresh then copies
 * the current state of view and profile into it and rebuilds the tiles when their list of states
 * has changed. Chips, slider and tiles first pass their change on and then call refresh, so the
 * controls show what the view and profile report. placePanel does the measuring, again on show,
 * resize, slide steps, swipes and tile rebuilds. The own kind stays open on a live mascot view,
 * while the picker reports one choice and closes.
 */
#include "widgets/mascot/ixa_mascot_actions_sheet.h"

#include "mascot/argb_colour.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/sheet_focus_trap.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 kSheetBackground = 0xFF121C17;
// The slider's style sheet in buildLeafRow repeats kCyan and kGreen as text, and the gradient of a
// highlighted tile repeats them with its own alpha, so a colour changed here has to be changed
// there too.
constexpr quint32 kCyan = 0xFF00E5FF;
constexpr quint32 kGreen = 0xFF2A9D5C;
constexpr quint32 kLightGreen = 0xFFA7F3D0;
constexpr quint32 kGrey = 0xFFB0BEC5;
constexpr int kCornerRadius = 24;
constexpr int kMaxPanelWidth = 640;
// The least a panel keeps of its height when it leaves its figure in sight above it.
constexpr int kLeastPanelHeight = 260;
constexpr int kSlideMs = 240;
// Downward travel at release has to exceed this: 60 px puts the panel back, 61 px closes the
// sheet.
constexpr int kSwipeClosePx = 60;
constexpr int kMargin = 16;
// The least room a tile's lines keep from its top and bottom edges.
constexpr int kTilePadding = 4;

QString elided(const QFontMetrics& metrics, const QString& text, int width) {
  // A widget narrower than its own margins gives a negative width, which is raised to zero here.
  return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

}  // namespace

// A chip of one line; the text is painted as given, never read as markup.
class SheetChip : public QAbstractButton {
 public:
  struct Look {
    QColor text, border, fill;
    double borderWidth;
    int weight;
  };

  explicit SheetChip(const QString& text) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(40);
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  void setLook(const Look& look) {
    _look = look;
    setFont(IxaTheme::font(11.5, look.weight));
    // The property follows from the weight alone: DemiBold and Bold count as selected, Medium and
    // Normal do not. The facing chip, DemiBold while the back is shown, therefore carries it too.
    setProperty("selected", look.weight > QFont::Medium);
    update();
  }

  QSize sizeHint() const override {
    // Painting takes 1 px for the box and 8 px inside it on either side, 18 in all, so 20 leaves 2
    // px to spare and a chip at its hint shows its text uncut.
    return QSize(fontMetrics().horizontalAdvance(text()) + 20, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(_look.border, _look.borderWidth));
    p.setBrush(_look.fill);
    p.drawRoundedRect(box, 10, 10);
    p.setFont(font());
    p.setPen(_look.text);
    p.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignCenter, elided(fontMetrics(), text(), int(box.width()) - 16));
  }

 private:
  Look _look{Qt::white, Qt::transparent, Qt::transparent, 1, QFont::Normal};
};

// One action: "emoji label" in bold and the prop line below, cut with "…" where they do not fit.
class SheetTile : public QAbstractButton {
 public:
  SheetTile(const MascotActionTile& tile, double aspect) : _tile(tile), _aspect(aspect) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("tile_") + mascotStateName(tile.state));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // _tile already holds the flag; the call is there for the dynamic property, which would
    // otherwise stay unset until the first refresh that keeps this tile.
    setHighlighted(tile.highlighted);
  }

  MascotState state() const { return _tile.state; }
  bool highlighted() const { return _tile.highlighted; }
  void setHighlighted(bool on) {
    _tile.highlighted = on;
    setProperty("highlighted", on);
    update();
  }
  // The sheet sets the height from the width the grid gives.
  void fitWidth(int width) { setFixedHeight(std::max(36, int(std::lround(width / _aspect)))); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.4 px highlight pen, so the border's outer edge lies on the
    // widget's edge instead of being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    if (_tile.highlighted) {
      QLinearGradient fill(box.topLeft(), box.bottomRight());
      fill.setColorAt(0, argb(0x752A9D5C));
      fill.setColorAt(1, argb(0x4000E5FF));
      p.setBrush(fill);
      p.setPen(QPen(argb(kCyan), 1.4));
    } else {
      p.setBrush(withAlpha(0xFFFFFFFF, 0.05));
      p.setPen(QPen(withAlpha(0xFFFFFFFF, 0.12), 1));
    }
    p.drawRoundedRect(box, 12, 12);

    const int inner = width() - 12;
    const QFont title = IxaTheme::font(12, QFont::Bold), subtitle = IxaTheme::font(10, QFont::Normal);
    const QFontMetrics tm(title), sm(subtitle);
    // A title too long for one line takes a second where the tile has the height for it.
    const int titleRoom = (height() - 2 * kTilePadding - 2 - sm.height()) / tm.height();
    // With title lines of 15 px and a subtitle of 12 px, a tile 52 px high leaves 52 - 8 - 2 - 12
    // = 30 px, enough for two lines. At 51 px the division gives 1 and a long title is cut
    // instead.
    const QStringList lines = titleLines(tm, inner, titleRoom >= 2);
    const int total = int(lines.size()) * tm.height() + 2 + sm.height();
    int top = (height() - total) / 2;
    p.setFont(title);
    p.setPen(Qt::white);
    for (const QString& line : lines) {
      p.drawText(QRect(6, top, inner, tm.height()), Qt::AlignCenter, line);
      top += tm.height();
    }
    p.setFont(subtitle);
    p.setPen(_tile.highlighted ? argb(kCyan) : argb(kGrey));
    p.drawText(QRect(6, top + 2, inner, sm.height()), Qt::AlignCenter, elided(sm, _tile.subtitle, inner));
  }

 private:
  // The title on one line, or broken after its last word that fits and the rest cut with "…" when
  // a second line is `allowed`.
  QStringList titleLines(const QFontMetrics& metrics, int width, bool allowed) const {
    const QString& title = _tile.title;
    if (!allowed || metrics.horizontalAdvance(title) <= width) return {elided(metrics, title, width)};
    // Spaces are tried from the end backwards, so the first one that fits gives the longest first
    // line. Stopping at 0 avoids an empty first line and keeps `at - 1` from reaching -1, which
    // lastIndexOf reads as the end of the string. A first word that is too wide falls through to a
    // single cut line.
    for (qsizetype at = title.lastIndexOf(QLatin1Char(' ')); at > 0; at = title.lastIndexOf(QLatin1Char(' '), at - 1)) {
      if (metrics.horizontalAdvance(title.left(at)) <= width) return {title.left(at), elided(metrics, title.mid(at + 1), width)};
    }
    return {elided(metrics, title, width)};
  }

  MascotActionTile _tile;
  double _aspect;
};

namespace {

// A cyan dot with a soft glow, beside the sheet's title.
class GlowDot : public QWidget {
 public:
  GlowDot() { setFixedSize(16, 16); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(8, 8), 8);
    glow.setColorAt(0, withAlpha(kCyan, 0.6));
    glow.setColorAt(1, withAlpha(kCyan, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(8, 8), 8, 8);
    p.setBrush(argb(kCyan));
    p.drawEllipse(QPointF(8, 8), 4, 4);
  }
};

// A pill of 40 by 4 px, centred in the width. It handles no mouse events, so Qt passes a press on
// it up to the panel, where the sheet's event filter starts a swipe.
class GrabBar : public QWidget {
 public:
  GrabBar() { setFixedHeight(12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(0xFFFFFFFF, 0.24));
    p.drawRoundedRect(QRectF(width() / 2.0 - 20, 4, 40, 4), 2, 2);
  }
};

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour) {
  auto* label = new QLabel(text);
  // QLabel guesses the format by default and would render a text that looks like markup as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

SheetChip::Look stageChipLook(bool selected) {
  return selected ? SheetChip::Look{argb(kCyan), argb(kCyan), withAlpha(kCyan, 0.18), 1.2, QFont::Bold}
                  : SheetChip::Look{argb(kGrey), withAlpha(0xFFFFFFFF, 0.12), Qt::transparent, 0.8, QFont::Normal};
}

}  // namespace

IxaMascotActionsSheet* IxaMascotActionsSheet::openOwn(IxaMascotWidget* view) {
  // The state given here just seeds _current; while the view lives, currentState asks its animator
  // instead. The caller does not own the returned sheet: present sets WA_DeleteOnClose, so the
  // pointer dangles once the sheet has closed and been deleted.
  auto* sheet = new IxaMascotActionsSheet(MascotSheetKind::own, view, view->animator().effectiveState(), {});
  sheet->present(view);
  return sheet;
}

IxaMascotActionsSheet* IxaMascotActionsSheet::openPicker(QWidget* context, MascotState current,
                                                         std::function<void(MascotState)> onSelected) {
  auto* sheet = new IxaMascotActionsSheet(MascotSheetKind::picker, nullptr, normalizeMascotState(current),
                                          std::move(onSelected));
  sheet->present(context);
  return sheet;
}

void IxaMascotActionsSheet::present(QWidget* context) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A view of the window, not a window of its own: its dimmed backdrop is painted over the window's
  // own picture, so it never depends on a compositor to show what lies behind.
  if (QWidget* window = context ? context->window() : nullptr) {
    // This has to come before show: setParent hides the widget, and setVisible takes the sheet's
    // size from its parent. With a null context the sheet stays a top-level dialog without a
    // parent.
    setParent(window, Qt::Widget);
    // Resizing a parent does not resize a child that is in no layout, so the sheet watches the
    // window and fits itself again in eventFilter.
    window->installEventFilter(this);
  }
  show();
  raise();
  setFocus(Qt::PopupFocusReason);
}

IxaMascotActionsSheet::IxaMascotActionsSheet(MascotSheetKind kind, IxaMascotWidget* view, MascotState current,
                                             std::function<void(MascotState)> onSelected)
    : _kind(kind), _view(view), _current(current), _onSelected(std::move(onSelected)) {
  setObjectName(QStringLiteral("mascotActionsSheet"));
  _keyboard = new SheetFocusTrap(this);
  buildPanel();
  // The widgets that refresh fills must exist by now. It can reach placePanel through rebuildTiles
  // while _slide is not yet created, which is why placePanel tests that pointer.
  refresh();
  _slide = new QVariantAnimation(this);
  _slide->setDuration(kSlideMs);
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _slideAt = value.toDouble();
    placePanel(_slideAt);
    // Moving the panel is not enough: the sheet itself paints the dimming and the panel's rounded
    // background, from _slideAt and the panel's geometry, so both need a repaint at each step.
    update();
  });
}

MascotState IxaMascotActionsSheet::currentState() const {
  if (_kind == MascotSheetKind::own && _view) return _view->animator().effectiveState();
  return _current;
}

void IxaMascotActionsSheet::buildPanel() {
  _panel = new QFrame(this);
  _panel->setObjectName(QStringLiteral("sheetPanel"));
  // Presses in this area go to the panel and not straight to the sheet, so swipes are read in
  // eventFilter.
  _panel->installEventFilter(this);
  auto* column = new QVBoxLayout(_panel);
  column->setContentsMargins(kMargin, 6, kMargin, kMargin);
  column->setSpacing(10);
  column->addWidget(new GrabBar);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new GlowDot);
  header->addWidget(plainLabel(QString::fromUtf8(MascotSheetContent::kTitle), IxaTheme::font(15, QFont::Bold),
                               Qt::white),
                    1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("closeButton"));
  close->setIcon(IxaIcons::icon(IxaIcon::close, argb(kGrey), 20));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setToolTip(QStringLiteral("Cerrar"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  column->addLayout(header);

  _status = plainLabel({}, IxaTheme::font(12.5, QFont::Medium), argb(kLightGreen));
  _status->setObjectName(QStringLiteral("statusLine"));
  _status->setWordWrap(true);
  column->addWidget(_status);
  column->addWidget(buildStageChips());
  // The picker has no leaf row, so _leafSlider, _leafPercent and _facingChip are created for the
  // own kind alone; refresh touches them under the same test.
  if (_kind == MascotSheetKind::own) column->addWidget(buildLeafRow());

  _gridArea = new QScrollArea;
  _gridArea->setWidgetResizable(true);
  _gridArea->setFrameShape(QFrame::NoFrame);
  // Its tiles take the keys; the grid itself would be a stop that shows nothing.
  _gridArea->setFocusPolicy(Qt::NoFocus);
  _gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _gridArea->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
                     "QScrollBar::handle:vertical { background: rgba(255,255,255,50); border-radius: 3px; min-height: 24px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  _gridArea->viewport()->setAutoFillBackground(false);
  auto* gridHolder = new QWidget;
  _grid = new QGridLayout(gridHolder);
  _grid->setContentsMargins(0, 0, 0, 0);
  const MascotSheetGrid measures = MascotSheetContent::gridFor(_kind);
  _grid->setSpacing(measures.spacing);
  _gridArea->setWidget(gridHolder);
  // The scroll area fills what it holds; the sheet's own colour shows through instead.
  gridHolder->setAutoFillBackground(false);
  column->addWidget(_gridArea);
}

QWidget* IxaMascotActionsSheet::buildStageChips() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("stageChips"));
  frame->setStyleSheet(QStringLiteral("#stageChips { border: 1px solid rgba(255,255,255,30); border-radius: 14px; }"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(6);
  row->addWidget(plainLabel(QStringLiteral("✨ Escenario:"), IxaTheme::font(12, QFont::DemiBold), Qt::white));
  // Just the ids and texts of this list are used. refresh asks again with the effective background
  // and pairs the result with _stageChips by index, so stageChips has to keep the same order
  // whatever its argument.
  for (const MascotStageChip& chip : MascotSheetContent::stageChips(QStringLiteral("auto"))) {
    auto* button = new SheetChip(chip.text);
    button->setObjectName(QStringLiteral("chip_") + chip.id);
    // The lambda outlives the temporary list this loop walks, so it needs its own copy of the id;
    // a captured reference to `chip` would dangle.
    const QString id = chip.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
      ProfileService::instance().setUserPortalBgOverride(id);
      refresh();
    });
    _stageChips.append(button);
    row->addWidget(button, 1);
  }
  return frame;
}

QWidget* IxaMascotActionsSheet::buildLeafRow() {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(plainLabel(QStringLiteral("🛡️ Escudo de Hoja:"), IxaTheme::font(12, QFont::DemiBold), Qt::white));
  _leafSlider = new QSlider(Qt::Horizontal);
  _leafSlider->setObjectName(QStringLiteral("leafSlider"));
  // The slider counts in thousandths: 350 goes to the view as 0.35, and refresh turns 0.35 back
  // into 350.
  _leafSlider->setRange(0, 1000);
  _leafSlider->setStyleSheet(
      QStringLiteral("QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,40); border-radius: 2px; }"
                     "QSlider::sub-page:horizontal { background: #2A9D5C; border-radius: 2px; }"
                     "QSlider::handle:horizontal { background: #00E5FF; width: 14px; margin: -5px 0; border-radius: 7px; }"));
  connect(_leafSlider, &QSlider::valueChanged, this, [this](int value) {
    if (_view) _view->setSheetLeafClosing(value / 1000.0);
    refresh();
  });
  row->addWidget(_leafSlider, 1);
  _leafPercent = plainLabel({}, IxaTheme::font(12, QFont::Bold), argb(kLightGreen));
  _leafPercent->setObjectName(QStringLiteral("leafPercent"));
  _leafPercent->setMinimumWidth(40);
  row->addWidget(_leafPercent);
  _facingChip = new SheetChip({});
  _facingChip->setObjectName(QStringLiteral("facingChip"));
  // SheetChip expands by default; Preferred leaves the spare width of the row to the slider.
  _facingChip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(_facingChip, &QAbstractButton::clicked, this, [this] {
    if (_view) _view->toggleFacingBack();
    refresh();
  });
  row->addWidget(_facingChip);
  return holder;
}

void IxaMascotActionsSheet::refresh() {
  // Without its view an own sheet has nothing to show or change, so it closes. The test stands
  // first because the code below uses _view unchecked.
  if (_kind == MascotSheetKind::own && !_view) {
    close();
    return;
  }
  const MascotState current = currentState();
  _status->setText(MascotSheetContent::statusLine(current));

  const QList<MascotStageChip> chips = MascotSheetContent::stageChips(ProfileService::instance().getEffectivePortalBg());
  for (qsizetype i = 0; i < chips.size() && i < _stageChips.size(); ++i) _stageChips[i]->setLook(stageChipLook(chips[i].selected));

  if (_kind == MascotSheetKind::own) {
    const MascotAnimator& animator = _view->animator();
    // The handle stands at the override where one is set and at the closing value otherwise, while
    // the percentage below reads leafClosing directly, so the two may differ while an override is
    // set.
    const double value = std::clamp(animator.leafOverride().value_or(animator.leafClosing()), 0.0, 1.0);
    {
      // Unblocked, setValue would emit valueChanged, whose handler hands the value to the view as
      // if the user had moved the slider and calls refresh again. A handle being dragged is left
      // where the pointer holds it.
      const QSignalBlocker quiet(_leafSlider);
      if (!_leafSlider->isSliderDown()) _leafSlider->setValue(int(std::lround(value * 1000)));
    }
    _leafPercent->setText(MascotSheetContent::leafPercent(animator.leafClosing()));
    const bool back = animator.facingBack();
    _facingChip->setText(back ? QStringLiteral("👀 Frente") : QStringLiteral("🔄 Espalda"));
    _facingChip->setLook(back ? SheetChip::Look{argb(0xFF4ADE80), withAlpha(kGreen, 0.6), withAlpha(kGreen, 0.22), 1.0,
                                                QFont::DemiBold}
                              : SheetChip::Look{argb(kGrey), withAlpha(0xFFFFFFFF, 0.12), Qt::transparent, 0.8,
                                                QFont::Normal});
    // Text and font weight differ between the two looks, so the hint is measured after both are
    // set; as a minimum width it keeps the row from squeezing the text.
    _facingChip->setMinimumWidth(_facingChip->sizeHint().width());
  }

  const QList<MascotActionTile> tiles = MascotSheetContent::tiles(getEnabledIxaActions(), current);
  // Tiles are reused when the states match one for one in the same order, which preserves keyboard
  // focus and scroll position. Comparing the sizes first keeps `_tiles[i]` in range.
  bool same = tiles.size() == _tiles.size();
  for (qsizetype i = 0; same && i < tiles.size(); ++i) same = tiles[i].state == _tiles[i]->state();
  if (same) {
    for (qsizetype i = 0; i < tiles.size(); ++i) _tiles[i]->setHighlighted(tiles[i].highlighted);
  } else {
    rebuildTiles(tiles);
  }
}

void IxaMascotActionsSheet::rebuildTiles(const QList<MascotActionTile>& tiles) {
  // A tile may be the one whose tap led here.
  for (SheetTile* tile : std::as_const(_tiles)) {
    _grid->removeWidget(tile);
    // The old tile stays a child of the grid's widget until the event loop deletes it, so unless
    // hidden it would still be drawn among the new ones.
    tile->hide();
    tile->deleteLater();
  }
  _tiles.clear();
  const MascotSheetGrid measures = MascotSheetContent::gridFor(_kind);
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    auto* tile = new SheetTile(tiles[i], measures.aspect);
    const MascotState state = tiles[i].state;
    connect(tile, &QAbstractButton::clicked, this, [this, state] { onTile(state); });
    // Tiles fill the grid row by row: with 3 columns, index 7 lands in row 2, column 1, both
    // counted from 0.
    _grid->addWidget(tile, int(i / measures.columns), int(i % measures.columns));
    _tiles.append(tile);
  }
  // Equal stretch gives the columns equal widths, which placePanel relies on when it works out one
  // width for all tiles.
  for (int c = 0; c < measures.columns; ++c) _grid->setColumnStretch(c, 1);
  // New tiles have no fitted height yet, and a different number of rows changes the height of grid
  // and panel.
  placePanel(_slideAt);
}

void IxaMascotActionsSheet::onTile(MascotState state) {
  if (_kind == MascotSheetKind::own) {
    if (_view) _view->pickSheetState(state);
    refresh();
    return;
  }
  _current = state;
  // The callback runs before accept, which closes the sheet and, through WA_DeleteOnClose, leads
  // to its deletion.
  if (_onSelected) _onSelected(state);
  refresh();
  accept();
}

void IxaMascotActionsSheet::placePanel(double slide) {
  if (!_panel) return;
  const int panelWidth = std::min(width(), kMaxPanelWidth);
  const MascotSheetGrid measures = MascotSheetContent::gridFor(_kind);
  const int gridWidth = panelWidth - 2 * kMargin;
  // In a window 700 px wide the panel gets 640 and the grid 608; with, say, 3 columns spaced 8 px
  // apart, a tile is (608 - 16) / 3 = 197 px wide.
  const int tileWidth = (gridWidth - measures.spacing * (measures.columns - 1)) / measures.columns;
  for (SheetTile* tile : std::as_const(_tiles)) tile->fitWidth(tileWidth);
  int gridHeight = 0;
  if (!_tiles.isEmpty()) {
    // Rounds up, so a last row that is partly filled counts: 10 tiles in 3 columns make 12 / 3 = 4
    // rows, with 3 gaps between them.
    const int rows = int((_tiles.size() + measures.columns - 1) / measures.columns);
    gridHeight = rows * _tiles.front()->height() + (rows - 1) * measures.spacing;
  }
  const int grid = std::min(gridHeight, int(measures.heightShare * height()));
  _gridArea->setFixedHeight(grid);
  _panel->setFixedWidth(panelWidth);
  _panel->adjustSize();
  // What the panel leaves out above it takes the grid's scrolling, down to one row of tiles.
  const int room = panelRoom();
  // If the panel wants 520 px and has room for 400, `over` is 120 and a grid of 300 shrinks to
  // 180. A grid of 150 would be left with 30 and is held at the height of one tile, say 50; the
  // inner min keeps a grid already lower than a tile from growing.
  if (const int over = _panel->sizeHint().height() - room; over > 0 && !_tiles.isEmpty())
    _gridArea->setFixedHeight(std::max(std::min(grid, _tiles.front()->height()), grid - over));
  // The hint is read again because the grid may just have shrunk; whatever still exceeds the room
  // is capped.
  const int panelHeight = std::min(_panel->sizeHint().height(), room);
  // The tile of the state shown comes in sight as the sheet slides in; later the reader scrolls.
  if (_slideAt < 1 || !_slide || _slide->state() == QAbstractAnimation::Running) revealHighlightedTile();
  _panel->setFixedHeight(panelHeight);
  const int restY = height() - panelHeight;
  // At slide 0 the panel's top is at the sheet's bottom edge, out of sight, and at 1 it rests on
  // that edge. With a height of 800 and a panel of 400, a slide of 0.5 puts the top at 400 + 200 =
  // 600.
  _panel->move((width() - panelWidth) / 2, int(std::lround(restY + (1 - slide) * panelHeight)));
}

void IxaMascotActionsSheet::setVisible(bool visible) {
  // Taking the parent's size before QDialog shows the sheet lets showEvent place the panel within
  // the full window.
  if (visible) fitToHost();
  QDialog::setVisible(visible);
}

void IxaMascotActionsSheet::revealHighlightedTile() {
  // Tiles just added have no position until their layout runs, and ensureWidgetVisible reads that
  // position, so the pending layout is carried out now.
  if (QLayout* grid = _gridArea->widget()->layout()) grid->activate();
  for (SheetTile* tile : std::as_const(_tiles))
    if (tile->highlighted()) _gridArea->ensureWidgetVisible(tile, 0, 0);
}

int IxaMascotActionsSheet::panelRoom() const {
  int room = int(0.92 * height());
  // The own sheet keeps the upper two thirds of its figure in sight, so a tile tried shows on it.
  if (_kind == MascotSheetKind::own && _view && _view->window() == window()) {
    // Both origins are mapped to the window and subtracted, which gives the figure in the sheet's
    // own coordinates.
    const QRect figure(_view->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0)), _view->size());
    // With a sheet 800 px high and a figure 300 px high at 100, the panel may take 800 - (100 +
    // 200) = 500 px. A figure at 500 would leave 100, which is raised to kLeastPanelHeight; the 92
    // percent limit still holds over both.
    room = std::min(room, std::max(kLeastPanelHeight, height() - (figure.top() + figure.height() * 2 / 3)));
  }
  return room;
}

void IxaMascotActionsSheet::fitToHost() {
  if (QWidget* host = parentWidget()) setGeometry(host->rect());
}

void IxaMascotActionsSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  placePanel(_slideAt);

  // Once the slide has finished, _slideAt is 1 and showing the sheet again leaves the panel at
  // rest; a slide already running is not restarted.
  if (_slide->state() != QAbstractAnimation::Running && _slideAt < 1) {
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    _slide->start();
  }
}

void IxaMascotActionsSheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placePanel(_slideAt);
}

void IxaMascotActionsSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The dimming follows the slide: alpha 0.27 half way and 0.54 at rest.
  p.fillRect(rect(), withAlpha(0xFF000000, 0.54 * _slideAt));
  const QRectF box = _panel->geometry();
  QPainterPath shape;
  // The rounded shape reaches one corner radius below the panel and is then cut to the panel's
  // box, so the top corners are round and the bottom edge stays square.
  shape.addRoundedRect(box.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
  p.fillPath(shape.intersected([&] {
    QPainterPath clip;
    clip.addRect(box);
    return clip;
  }()),
             argb(kSheetBackground));
}

void IxaMascotActionsSheet::mousePressEvent(QMouseEvent* event) {
  // A press on the panel that no child accepts also travels up to the sheet, so the position
  // decides whether it counts as outside.
  if (!_panel->geometry().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

bool IxaMascotActionsSheet::focusNextPrevChild(bool next) { return _keyboard->focusNext(next); }

bool IxaMascotActionsSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    fitToHost();
  } else if (watched == _panel) {
    if (event->type() == QEvent::MouseButtonPress) {
      _swipeFrom = static_cast<QMouseEvent*>(event)->globalPosition();
    } else if (event->type() == QEvent::MouseMove && _swipeFrom) {
      // Global positions are compared because the panel moves during the drag, and a position
      // relative to it would shift along.
      const double down = static_cast<QMouseEvent*>(event)->globalPosition().y() - _swipeFrom->y();
      // The slide is passed on without storing it in _slideAt, so a release can return to the old
      // place. Dragging a panel of 400 px down by 100 gives 0.75; dragging up counts as 0 and
      // leaves it at rest.
      placePanel(std::clamp(1 - std::max(down, 0.0) / std::max(_panel->height(), 1), 0.0, 1.0));
    } else if (event->type() == QEvent::MouseButtonRelease && _swipeFrom) {
      const double down = static_cast<QMouseEvent*>(event)->globalPosition().y() - _swipeFrom->y();
      // The start point is cleared before either outcome, so later moves without a new press do
      // nothing.
      _swipeFrom.reset();
      if (down > kSwipeClosePx) {
        reject();
      } else {
        placePanel(_slideAt);
      }
    }
  }
  // The filter just observes: no branch returns true, so the window and the panel still receive
  // the events handled above.
  return QDialog::eventFilter(watched, event);
}
