#include "widgets/panel/bottom_dock_view.h"

#include "core/clock.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"
#include "widgets/common/ixa_cross_fade.h"
#include "widgets/common/widget_backdrop.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QColor kGreen(0x2A9D5C);
const QColor kCyan(0x00E5FF);

// How long a tab's or a chip's change of look takes.
constexpr int kTabFadeMs = 200;
constexpr int kQuestionFadeMs = 200;
constexpr int kChipFadeMs = 180;
constexpr int kPanelButtonFadeMs = 260;
// The glow pulse is drawn in this many steps each way (about 22 redraws a second): its rings are
// anti-aliased fills, so each step is drawn once and kept.
constexpr int kPulseSteps = 24;

// A tab's looks from the roomiest to the tightest; a narrow dock takes the first whose words fit.
struct TabLook {
  int margin;
  int spacing;
  double pointSize;
  bool icon;
};
constexpr TabLook kTabLooks[] = {{8, 5, 11.5, true}, {5, 3, 11.5, true}, {5, 3, 10.5, true}, {5, 3, 10.5, false}};
constexpr int kTabIconSize = 15;

// Marks a tab, chip or the panel button for fadeFrom: what it is across rebuilds, how it is marked
// (its look), how long a change of that takes.
void setFade(QWidget* view, const QString& key, const QVariant& mark, int durationMs) {
  view->setProperty("fadeKey", key);
  view->setProperty("fadeMarked", mark);
  view->setProperty("fadeMs", durationMs);
}

// A tab's or chip's mark is fixed when it is built; the panel button's look moves with the popup.
QVariant markOf(const QWidget* view) {
  if (const auto* button = qobject_cast<const PanelToggleButton*>(view)) return int(button->look());
  return view->property("fadeMarked");
}

}  // namespace

PanelToggleButton::PanelToggleButton(const DynamicEnvironmentCardsState& state, bool hasReply, bool isDark,
                                     QWidget* parent)
    : QAbstractButton(parent), _state(state), _hasReply(hasReply), _isDark(isDark) {
  setObjectName(QStringLiteral("panelButton"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  connect(state._popupController, &PanelAnimation::valueChanged, this, [this] {
    setToolTip(look() == Look::open ? QStringLiteral("Ocultar panel") : QStringLiteral("Ver panel ejecutivo"));
    update();
  });
  setToolTip(look() == Look::open ? QStringLiteral("Ocultar panel") : QStringLiteral("Ver panel ejecutivo"));
}

PanelToggleButton::Look PanelToggleButton::look() const {
  if (_state.popupOpen()) return Look::open;
  if (_state.glowing && _hasReply) return Look::attention;
  return Look::idle;
}

void PanelToggleButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  // The glow starts and stops with a rebuild, which makes a new button.
  if (_state.glowPulse.running()) {
    _clock = FrameClock::attachShown(this, _clock, [this] {
      pulseTick();
      return FrameClock::Pace::restFrames;
    });
  }
}

void PanelToggleButton::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  if (_clock) _clock->detach(this);
  _backdrop.drop();
}

void PanelToggleButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (WidgetBackdrop::changesBehind(event)) _backdrop.invalidate();
}

void PanelToggleButton::pulseTick() {
  if (!_state.glowPulse.running()) {
    _clock->detach(this);
    update();
  } else if (_clock->isRestFrame() && frameKey(Clock::instance().nowMs()) != _paintedKey) {
    // Steps on the rest frames, where the figure and the waves at rest show theirs: one repaint for
    // all. The glow moves under a pixel and its border's alpha under 7/255 from one to the next. The
    // pulse is a value of time, so it keeps its speed. Over the picture of what lies behind, the
    // button covers its box and the widgets behind it need not repaint.
    setAttribute(Qt::WA_OpaquePaintEvent, _backdrop.opaque());
    update();
  }
}

int PanelToggleButton::frameKey(qint64 nowMs) const {
  const Look current = look();
  const int step = current == Look::idle ? 0 : int(std::lround(_state.glowPulse.valueAt(nowMs) * kPulseSteps));
  return int(current) * (kPulseSteps + 1) + step;
}

void PanelToggleButton::paintEvent(QPaintEvent*) {
  // Each look is drawn once into a kept picture: drawn afresh, the rings' anti-aliased fills would go
  // through the raster engine's thread pool on every step.
  _paintedKey = frameKey(Clock::instance().nowMs());
  const double ratio = devicePixelRatioF();
  if (_framesRatio != ratio) {
    _frames.clear();
    _framesRatio = ratio;
  }
  auto frame = _frames.find(_paintedKey);
  if (frame == _frames.end()) {
    QImage image = transparentDevicePixels(size(), ratio);
    QPainter painter(&image);
    paintLook(painter, Look(_paintedKey / (kPulseSteps + 1)), double(_paintedKey % (kPulseSteps + 1)) / kPulseSteps);
    frame = _frames.insert(_paintedKey, image);
  }
  QPainter painter(this);
  paintDevicePixels(painter, _backdrop.image(this), _backdrop.opaque());
  paintDevicePixels(painter, *frame, false);
}

void PanelToggleButton::paintLook(QPainter& painter, Look current, double g) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom);
  const PanelColors colors = PanelColors::forMode(_isDark);
  PanelIcon icon = PanelIcon::dashboard;
  QColor iconColour = colors.primary;
  if (current == Look::idle) {
    painter.setBrush(_isDark ? QColor(0x2A2D31) : QColor(Qt::white));
    painter.setPen(QPen(_isDark ? PanelColors::alpha(Qt::white, 0.14) : PanelColors::alpha(Qt::black, 0.10), 1));
    painter.drawRoundedRect(box, 11, 11);
  } else {
    if (current == Look::attention) {
      // The glow: a few widening rings whose reach and strength pulse with g.
      const double blur = 10 + 10 * g;
      const double spread = 1 + 2 * g;
      const double strength = 0.38 + 0.32 * g;
      const int rings = 6;
      for (int i = rings; i >= 1; --i) {
        const double grow = spread + (blur / 2) * i / rings;
        painter.setPen(Qt::NoPen);
        painter.setBrush(PanelColors::alpha(kCyan, strength / (rings + 1)));
        painter.drawRoundedRect(box.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 11 + grow / 2, 11 + grow / 2);
      }
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, current == Look::open ? QColor(0x0D9488) : kGreen);
    fill.setColorAt(1, kCyan);
    painter.setBrush(fill);
    painter.setPen(QPen(PanelColors::alpha(kCyan, 0.7 + 0.3 * g), 1.5));
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 11, 11);
    icon = current == Look::open ? PanelIcon::arrowDown : PanelIcon::bellRinging;
    iconColour = Qt::white;
  }
  const double iconSize = current == Look::open ? 22 : 18;
  const QPointF topLeft(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2);
  painter.drawPixmap(topLeft, PanelIcons::pixmap(icon, iconColour, iconSize, devicePixelRatioF() * 2));
  if (current == Look::attention) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFACC15));
    painter.drawEllipse(QPointF(box.right() - 8, box.top() + 8), 3, 3);
  }
}

BottomDockView::BottomDockView(DynamicEnvironmentCardsState& state, ResponseAreaController& controller,
                               const Inputs& inputs, QWidget* parent)
    : QWidget(parent), _state(state), _controller(controller) {
  setObjectName(QStringLiteral("bottomDock"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* tabs = _tabRow = new QHBoxLayout;
  tabs->setSpacing(6);
  ResponseAreaController* area = &controller;
  tabs->addWidget(tabButton(QStringLiteral("Preguntar"), PanelIcon::question,
                            state.dockTab == QLatin1String("preguntar") && !state.manualPanel, false, inputs.isDark,
                            [area] { area->showAskTab(); }),
                  1);
  tabs->addWidget(tabButton(QStringLiteral("Hacer"), PanelIcon::bolt,
                            state.dockTab == QLatin1String("hacer") || state.manualPanel == QStringLiteral("actions"),
                            false, inputs.isDark, [area] { area->openManualComposer(QStringLiteral("actions")); }),
                  1);
  tabs->addWidget(tabButton(QStringLiteral("Coordinar"), PanelIcon::groups, state.dockTab == QLatin1String("equipo"),
                            true, inputs.isDark, [area] { area->openManualComposer(QStringLiteral("team")); }),
                  1);
  if (inputs.hasPanelContent) {
    _panelButton = new PanelToggleButton(state, inputs.hasReply, inputs.isDark);
    connect(_panelButton, &QAbstractButton::clicked, this, [area] { area->togglePopupFromRightButton(); });
    // The button's glow needs room around it; the tabs line up with its box.
    tabs->addSpacing(6 - PanelToggleButton::kGlowRoom);
    tabs->addWidget(_panelButton);
    setFade(_panelButton, _panelButton->objectName(), int(_panelButton->look()), kPanelButtonFadeMs);
  }
  column->addLayout(tabs);

  QList<QWidget*> chips;
  for (const DockChip& chip : inputs.chips) chips.append(chipView(chip, inputs.isDark));
  column->addWidget(horizontalStrip(chips, 7, QStringLiteral("dockChips")));
}

QWidget* BottomDockView::tabButton(const QString& label, PanelIcon icon, bool active, bool team, bool isDark,
                                   std::function<void()> onTap) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor accent = isDark ? kCyan : kGreen;
  PanelBox::Look look;
  look.radius = 11;
  if (active) {
    look.fill = PanelColors::alpha(team ? kGreen : accent, isDark ? 0.20 : 0.12);
    if (team) look.fillEnd = PanelColors::alpha(kCyan, isDark ? 0.20 : 0.14);
    look.border = accent;
    look.borderWidth = 1.4;
  } else {
    look.fill = isDark ? QColor(0x2A2D31) : QColor(Qt::white);
    look.border = isDark ? PanelColors::alpha(Qt::white, 0.12) : PanelColors::alpha(Qt::black, 0.10);
  }
  auto* button = new PanelTapTarget(look, std::move(onTap));
  button->setObjectName(QStringLiteral("dockTab_") + label);
  button->setProperty("active", active);
  setFade(button, button->objectName(), active, kTabFadeMs);
  button->setAccessibleName(label);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(5);
  row->addStretch();
  auto* iconView = new PanelIconView(icon, active ? accent : colors.secondary, kTabIconSize);
  row->addWidget(iconView);
  const int weight = active ? 800 : 700;
  auto* text = new ElidedText(label, panelFont(kTabLooks[0].pointSize, weight), active ? accent : colors.primary);
  row->addWidget(text);
  row->addStretch();
  _tabs.append({button, row, iconView, text, weight});
  button->setMinimumHeight(33);
  return button;
}

QWidget* BottomDockView::chipView(const DockChip& chip, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  ResponseAreaController* area = &_controller;
  std::function<void()> onTap;
  switch (chip.kind) {
    case DockChip::Kind::question:
      onTap = [area, situation = chip.situation, question = chip.question] { area->selectQuestion(situation, question); };
      break;
    case DockChip::Kind::action:
      onTap = [area, tab = chip.hubTab, docType = chip.docType] {
        area->openManualComposer(QStringLiteral("actions"), tab, docType);
      };
      break;
    case DockChip::Kind::team: onTap = [area, prompt = chip.prompt] { area->openTeamChip(prompt); }; break;
  }
  const QColor accent = chip.kind == DockChip::Kind::question ? (isDark ? kCyan : kGreen) : chip.colour;
  PanelBox::Look look;
  look.radius = chip.kind == DockChip::Kind::question ? 12 : 14;
  if (chip.selected) {
    look.fill = PanelColors::alpha(accent, isDark ? 0.24 : 0.14);
    look.border = accent;
    look.borderWidth = 1.3;
  } else {
    look.fill = isDark ? QColor(0x2A2D31) : QColor(Qt::white);
    look.border = isDark ? PanelColors::alpha(Qt::white, 0.12) : PanelColors::alpha(Qt::black, 0.09);
  }
  const QColor textColour = chip.selected && chip.kind == DockChip::Kind::question ? accent : colors.primary;
  auto* view = makePanelChip(chip.icon, 14, chip.label, chip.kind == DockChip::Kind::question ? accent : chip.colour,
                             textColour, panelFont(10.8, chip.selected ? 900 : 700), look, QMargins(10, 7, 11, 7),
                             std::move(onTap));
  view->setProperty("selected", chip.selected);
  const bool question = chip.kind == DockChip::Kind::question;
  setFade(view, QString::number(int(chip.kind)) + QLatin1Char('|') + chip.label, chip.selected,
          question ? kQuestionFadeMs : kChipFadeMs);
  return view;
}

void BottomDockView::fadeFrom(const BottomDockView& previous) {
  QHash<QString, QWidget*> before;
  for (QWidget* view : previous.findChildren<QWidget*>()) {
    const QString key = view->property("fadeKey").toString();
    if (!key.isEmpty()) before.insert(key, view);
  }
  for (QWidget* view : findChildren<QWidget*>()) {
    QWidget* old = before.value(view->property("fadeKey").toString());
    if (!old || markOf(old) == markOf(view)) continue;
    IxaCrossFade::start(view, old->grab(), view->property("fadeMs").toInt());
  }
}

void BottomDockView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitTabs();
}

int BottomDockView::tabRoom() const {
  const QMargins margins = _tabRow->contentsMargins();
  int room = width() - margins.left() - margins.right();
  int shown = 0;
  for (int at = 0; at < _tabRow->count(); ++at) {
    QLayoutItem* item = _tabRow->itemAt(at);
    const bool tab = std::any_of(_tabs.cbegin(), _tabs.cend(), [item](const Tab& t) { return t.button == item->widget(); });
    if (!tab) room -= item->sizeHint().width();
    // A layout spaces the items that show, not the spacers between them.
    if (!item->isEmpty()) ++shown;
  }
  return room - _tabRow->spacing() * std::max(0, shown - 1);
}

void BottomDockView::fitTabs() {
  // The row is shared by what each tab's words need, a short word leaving room to a long one: the
  // roomiest look whose tabs fit the row side by side.
  const int room = tabRoom();
  const TabLook* chosen = &kTabLooks[std::size(kTabLooks) - 1];
  for (const TabLook& look : kTabLooks) {
    double need = 0;
    for (const Tab& tab : std::as_const(_tabs)) {
      const QFontMetricsF metrics(panelFont(look.pointSize, tab.weight));
      need += 2 * look.margin + (look.icon ? kTabIconSize + look.spacing : 0) + metrics.horizontalAdvance(tab.label->text()) + 2;
    }
    if (need <= room) {
      chosen = &look;
      break;
    }
  }
  if (chosen - kTabLooks == _tabLook) return;
  _tabLook = chosen - kTabLooks;
  for (const Tab& tab : std::as_const(_tabs)) {
    tab.row->setContentsMargins(chosen->margin, 8, chosen->margin, 8);
    tab.row->setSpacing(chosen->spacing);
    tab.icon->setVisible(chosen->icon);
    if (const QFont font = panelFont(chosen->pointSize, tab.weight); tab.label->font() != font) tab.label->setFont(font);
    tab.button->updateGeometry();
  }
  // Laid out again now: left to a later pass of events, the row kept the tabs' old measures and cut
  // the long words while a short one kept room it no longer needed.
  layout()->activate();
}
