#include "widgets/panel/dynamic_environment_cards.h"

#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "widgets/common/frame_clock.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/export/predefined_catalog_modal.h"
#include "widgets/panel/bottom_dock_view.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/live_response_card.h"
#include "widgets/panel/panel_frame_rules.h"
#include "widgets/panel/panel_sections.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"
#include "widgets/panel/response_panel_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <utility>

namespace {

bool gAnimationsInstant = false;
constexpr int kPanelGap = 10;

QString establishmentName() { return ProfileService::instance().profile().currentEstablishment; }
QString companyName() { return ProfileService::instance().profile().company.name; }

// Has every view under `area` paint `region` (the parent's coordinates) again. An update of the
// parent alone leaves out the views that paint every pixel of their place (the figure): they are
// trusted to cover it themselves, and they redraw only where they move.
void repaintUnder(QWidget* area, const QRect& region) {
  QWidget* parent = area->parentWidget();
  if (!parent || region.isEmpty()) return;
  parent->update(region);
  for (QWidget* view : parent->findChildren<QWidget*>()) {
    if (view == area || view->isWindow() || !view->isVisible() || area->isAncestorOf(view)) continue;
    const QPoint at = view->mapTo(parent, QPoint(0, 0));
    const QRect part = QRect(at, view->size()) & region;
    if (!part.isEmpty()) view->update(part.translated(-at));
  }
}

}  // namespace

void DynamicEnvironmentCards::setAnimationsInstant(bool instant) { gAnimationsInstant = instant; }
bool DynamicEnvironmentCards::animationsInstant() { return gAnimationsInstant; }

DynamicEnvironmentCards::DynamicEnvironmentCards(DynamicEnvironmentInputs inputs, QWidget* parent)
    : QWidget(parent), _state(std::make_unique<DynamicEnvironmentCardsState>()) {
  setObjectName(QStringLiteral("dynamicEnvironmentCards"));
  DynamicEnvironmentCardsState* state = _state.get();
  QPointer<DynamicEnvironmentCards> self(this);
  _controller = std::make_unique<ResponseAreaController>(
      *state,
      ResponseAreaHooks{
          [] { AudioService::instance().playPop(); },
          [] {
            const ProfileService& profile = ProfileService::instance();
            return profile.isAuthenticated() && profile.currentEstablishmentPaymentMethods().empty();
          },
          [] { ProfileService::instance().refreshProfileFromServer(); },
          // Each opening starts from the last overview the workspace adopted.
          [self, state](const std::optional<QString>& prompt) {
            if (!self || !self->inputs().openTeamWorkspace) return;
            self->inputs().openTeamWorkspace(
                self, state->teamOverviewFor(ProfileService::instance().profile()), prompt,
                [kept = QPointer<DynamicEnvironmentCardsState>(state)](const Json& overview) {
                  if (kept) kept->keepTeamOverview(overview, ProfileService::instance().profile());
                });
          },
          [state, self](const InsightCardModel& card, bool force) {
            const ChatMessage* message = self && self->inputs().lastAssistantMessage ? &*self->inputs().lastAssistantMessage
                                                                                     : nullptr;
            const auto situation = CardSynchronisation::apply(
                *state, {&card, message, IxaAgentService::instance().lastUserMessage, force});
            if (situation) BusinessContextService::instance().setSituation(*situation);
          },
          [](const QString& situation) { BusinessContextService::instance().setSituation(situation); },
          // The sheet lies over the window: a pick after the area was rebuilt away is still sent.
          [self](std::function<void(const QString&)> onPicked) {
            if (!self) return;
            PredefinedCatalogModal::show(self, [self, onPicked = std::move(onPicked),
                                                send = self->inputs().onSend](const QString& question) {
              if (self) {
                onPicked(question);
              } else if (send) {
                send(question);
              }
            });
          },
      });

  connect(state, &DynamicEnvironmentCardsState::changed, this, &DynamicEnvironmentCards::scheduleRebuild);
  // The chart block redraws itself (its highlights and bars glide); only the export bar and the
  // panel's height follow here.
  connect(state->chart, &ChartPanelState::changed, this, &DynamicEnvironmentCards::onChartChanged);
  connect(state->_popupController, &PanelAnimation::valueChanged, this, &DynamicEnvironmentCards::onPopupValue);
  connect(&BusinessContextService::instance(), &BusinessContextService::changed, this,
          &DynamicEnvironmentCards::onBizChanged);
  connect(&ProfileService::instance(), &ProfileService::changed, this, &DynamicEnvironmentCards::onProfileChanged);
  // Signing out or changing company or establishment forgets the team and the forms the area kept.
  state->followSession(ProfileService::instance().profile());
  connect(&ProfileService::instance(), &ProfileService::changed, state,
          [state] { state->followSession(ProfileService::instance().profile()); });

  _controller->start(std::move(inputs));
  rebuild();
}

DynamicEnvironmentCards::~DynamicEnvironmentCards() = default;

const DynamicEnvironmentInputs& DynamicEnvironmentCards::inputs() const { return _controller->inputs(); }

void DynamicEnvironmentCards::setInputs(DynamicEnvironmentInputs inputs) {
  const bool asked = _rebuildScheduled;
  const Shown before = shown();
  _controller->setInputs(std::move(inputs));
  // The controller reports every pass as a change of the state; a pass that changed nothing
  // shown keeps the views (and any rebuild asked for before it still runs).
  const Shown now = shown();
  if (!asked && now == before) {
    _rebuildScheduled = false;
    return;
  }
  // Speech, listening and the glow around a reply change the dock and the popup only: the panel
  // built for the reply stays (unless it was never built, the window being out of sight).
  if (!asked && !_staleWhileAway && now.panel == before.panel) {
    rebuildDock();
    return;
  }
  // The layouts expect the new reply on screen at once.
  rebuild();
}

DynamicEnvironmentCards::Shown DynamicEnvironmentCards::shown() const {
  const DynamicEnvironmentInputs& in = inputs();
  Shown record;
  Shown::Panel& panel = record.panel;
  panel.card = in.card.get();
  // Messages are added, never edited: the id and the text stand for the rest.
  if (in.lastAssistantMessage) {
    panel.messageId = in.lastAssistantMessage->id;
    panel.messageText = in.lastAssistantMessage->text;
  }
  panel.isProcessing = in.isProcessing;
  panel.replyVersion = in.replyVersion;
  panel.manualPanel = _state->manualPanel;
  panel.confirmPending = _state->confirmPending;
  panel.confirmOutcomeUnknown = _state->confirmOutcomeUnknown;
  panel.lastSyncedCardId = _state->lastSyncedCardId;
  panel.situation = _state->situation;
  panel.isDark = ProfileService::instance().isDarkMode();
  record.isSpeaking = in.isSpeaking;
  record.isListening = in.isListening;
  record.suppressPopup = in.suppressPopup;
  record.glowing = _state->glowing;
  record.pendingOpen = _state->pendingOpen;
  record.lastSeenVersion = _state->lastSeenVersion;
  return record;
}

void DynamicEnvironmentCards::onBizChanged() {
  if (!isVisible()) return;
  // Of the business context the area shows only the situation; its floating badges come and go
  // with every question and reply.
  const QString situation = _state->businessContext->currentSituation();
  if (situation == _state->situation) return;
  _state->situation = situation;
  scheduleRebuild();
}

void DynamicEnvironmentCards::onProfileChanged() {
  if (!isVisible()) return;
  _state->situation = _state->businessContext->currentSituation();
  scheduleRebuild();
}

void DynamicEnvironmentCards::scheduleRebuild() {
  if (_rebuildScheduled) return;
  _rebuildScheduled = true;
  // Taps rebuild from inside their own handlers: replace the views once control is back.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A direct rebuild in between already showed the change.
        if (_rebuildScheduled) rebuild();
      },
      Qt::QueuedConnection);
}

QWidget* DynamicEnvironmentCards::buildPanelBody(bool isDark, QWidget*& footer) {
  footer = nullptr;
  const DynamicEnvironmentInputs& in = inputs();
  const InsightCardModel* card = in.card.get();
  const ChatMessage* message = in.lastAssistantMessage ? &*in.lastAssistantMessage : nullptr;
  ResponseAreaController* controller = _controller.get();
  const OperationViewContext operations{*_state, *controller, isDark};
  const auto send = [controller](const QString& text) {
    if (controller->inputs().onSend) controller->inputs().onSend(text);
  };

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  switch (PanelFrameRules::body(_state->manualPanel, card, message)) {
    case PanelFrameRules::Body::operationsHub:
      column->addWidget(OperationViews::manualActionsHubPanel(card, operations));
      break;
    case PanelFrameRules::Body::card: {
      column->addWidget(LiveResponseCard::build(*card, {operations, message, companyName(), establishmentName(), send}));
      if (PanelFrameRules::showsToolbar(*card, message)) footer = cardToolbar(*card, isDark);
      break;
    }
    case PanelFrameRules::Body::conversational:
      column->addWidget(PanelSections::conversationalSection(
          nullptr, isDark, message, companyName(), establishmentName(),
          {send, [controller] { controller->openManualComposer(QStringLiteral("voucher")); },
           [controller] { controller->closePopup(); }}));
      break;
    case PanelFrameRules::Body::placeholder: {
      auto* placeholder = new QWidget;
      placeholder->setObjectName(QStringLiteral("panelPlaceholder"));
      auto* layout = new QVBoxLayout(placeholder);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(8);
      layout->addWidget(PanelSections::headerRow(PanelIcon::bolt, isDark, std::nullopt,
                                                 QString::fromUtf8("Aún no hay una respuesta activa"),
                                                 [controller] { controller->closePopup(); }));
      auto* hint = new QLabel(QString::fromUtf8(
          "Hazle una pregunta a Ixa por voz o toca cualquiera de las opciones rápidas de abajo."));
      hint->setTextFormat(Qt::PlainText);
      hint->setWordWrap(true);
      hint->setFont(panelFont(11, 500));
      QPalette palette = hint->palette();
      palette.setColor(QPalette::WindowText, PanelColors::forMode(isDark).secondary);
      hint->setPalette(palette);
      layout->addWidget(hint);
      column->addWidget(placeholder);
      break;
    }
  }
  column->addStretch();
  return body;
}

QWidget* DynamicEnvironmentCards::cardToolbar(const InsightCardModel& card, bool isDark) {
  // One bar per card and establishment: its status line stays while both do.
  const QString key = QStringLiteral("toolbar_") + card.id + QLatin1Char('_') +
                      QString::number(ProfileService::instance().profile().company.idForEstablishment(establishmentName()));
  // The old panel is deleted later; adding the kept bar to the new body moves it over.
  if (_toolbar && _toolbar->objectName() == key && _toolbarIsDark == isDark) {
    _toolbar->setCard(card, exportedCard(card));
    return _toolbar;
  }
  std::optional<QString> statusLine;
  const ExportPalette::Outcome statusOutcome = _toolbar ? _toolbar->statusOutcome() : ExportPalette::Outcome::done;
  if (_toolbar && _toolbar->objectName() == key) statusLine = _toolbar->statusLine();
  if (_toolbar) _toolbar->deleteLater();
  _toolbar = new OmnichannelCardToolbar(card);
  _toolbar->setCard(card, exportedCard(card));
  _toolbar->setObjectName(key);
  if (statusLine) _toolbar->setStatusLine(*statusLine, statusOutcome);
  _toolbarIsDark = isDark;
  return _toolbar;
}

namespace {

// A plain function's copies, not a lambda's captures, live in the coroutine: the bar may take
// another maker while this one waits.
QCoro::Task<InsightCardModel> exportOf(QPointer<ChartPanelState> chart, InsightCardModel shown) {
  if (!chart) co_return shown;
  co_return co_await chart->exportCard(std::move(shown));
}

}  // namespace

std::function<QCoro::Task<InsightCardModel>()> DynamicEnvironmentCards::exportedCard(InsightCardModel shown) const {
  // Made when an action takes it, under the chart choice of that moment: the card's groupings
  // walk every row, and a new reply resets the chart choice before it is built. The card is held
  // as a value: an action outlives the replies that come while it runs.
  return [chart = QPointer<ChartPanelState>(_state->chart), shown = std::move(shown)] { return exportOf(chart, shown); };
}

void DynamicEnvironmentCards::onChartChanged() {
  if (_toolbar && inputs().card) _toolbar->setCard(*inputs().card, exportedCard(*inputs().card));
  // The block's new height reaches the panel's size once its layout has run.
  QMetaObject::invokeMethod(
      this,
      [this] {
        updateGeometry();
        relayout();
      },
      Qt::QueuedConnection);
}

bool DynamicEnvironmentCards::mayBuild() {
  _rebuildScheduled = false;
  // Nobody sees the views of a minimised or hidden window: they are made when it shows again.
  _staleWhileAway = _dock && !FrameClock::windowInSight(this);
  return !_staleWhileAway;
}

void DynamicEnvironmentCards::rebuild() {
  if (!mayBuild()) return;
  const bool isDark = ProfileService::instance().isDarkMode();
  const DynamicEnvironmentInputs& in = inputs();
  const InsightCardModel* card = in.card.get();
  const ChatMessage* message = in.lastAssistantMessage ? &*in.lastAssistantMessage : nullptr;

  const QString contentKey = _state->manualPanel.value_or(QString()) + QLatin1Char('|') + (card ? card->id : QString()) +
                             QLatin1Char('|') + (message ? message->id : QString());
  const int scrollOffset = _panel && contentKey == _panelContentKey ? _panel->scrollOffset() : 0;
  _panelContentKey = contentKey;
  if (_panel) {
    _panel->hide();
    _panel->deleteLater();
  }
  const QSize window = this->window()->size();
  _builtForWindow = window;
  QWidget* footer = nullptr;
  QWidget* body = buildPanelBody(isDark, footer);
  _panel = new ResponsePanelView(body, footer, isDark, PanelFrameRules::maxWidth(window.width()),
                                 PanelFrameRules::maxHeight(window.height(), _state->manualPanel, card, message),
                                 scrollOffset, this);
  buildDock(isDark);
  _panelSnapshot = QPixmap();
  placeBuiltViews();
}

void DynamicEnvironmentCards::rebuildDock() {
  if (!mayBuild()) return;
  buildDock(ProfileService::instance().isDarkMode());
  placeBuiltViews();
}

void DynamicEnvironmentCards::buildDock(bool isDark) {
  auto* previousDock = qobject_cast<BottomDockView*>(_dock.data());
  const ProfileService& profile = ProfileService::instance();
  BottomDockView::Inputs dock;
  dock.isDark = isDark;
  dock.hasPanelContent = _controller->hasPanelContent();
  dock.hasReply = _controller->hasReply();
  dock.chips = DockChips::chipsForTab(
      _state->dockTab, profile.frequentVoiceQueries(),
      [&profile](const QString& category) { return profile.getPriorityScoreForCategory(category); },
      {_state->manualPanel, _state->actionPinned, _state->actionTab, _state->docType}, _state->rememberedQuery);
  auto* dockView = new BottomDockView(*_state, *_controller, dock, this);
  _dock = dockView;
  if (previousDock) {
    // The old dock is still laid out: its tabs and chips are pictured before it goes.
    if (!animationsInstant()) dockView->fadeFrom(*previousDock);
    previousDock->hide();
    previousDock->deleteLater();
  }
}

void DynamicEnvironmentCards::placeBuiltViews() {
  updateGeometry();
  relayout();
  _dock->show();
  onPopupValue(_state->_popupController->value());
}

QSize DynamicEnvironmentCards::panelSize() const {
  if (!_panel) return {};
  return _panel->sizeHint().boundedTo(QSize(width() > 0 ? width() : _panel->sizeHint().width(), QWIDGETSIZE_MAX));
}

QSize DynamicEnvironmentCards::sizeHint() const {
  const QSize dock = _dock ? _dock->sizeHint() : QSize(430, 80);
  if (!_panel || _state->_popupController->value() <= 0) return dock;
  const QSize panel = _panel->sizeHint();
  return {std::max(dock.width(), panel.width()), dock.height() + kPanelGap + panel.height()};
}

QSize DynamicEnvironmentCards::minimumSizeHint() const { return _dock ? _dock->minimumSizeHint() : QSize(); }

int DynamicEnvironmentCards::dockHeight() const { return _dock ? _dock->sizeHint().height() : sizeHint().height(); }

void DynamicEnvironmentCards::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_staleWhileAway) rebuild();
}

void DynamicEnvironmentCards::resizeEvent(QResizeEvent*) {
  // The panel's width and height limits follow the window.
  if (window()->size() != _builtForWindow) scheduleRebuild();
  relayout();
}

void DynamicEnvironmentCards::relayout() {
  if (!_dock) return;
  const int dock = dockHeight();
  _dock->setGeometry(0, height() - dock, width(), dock);
  if (_panel) {
    const int bottom = height() - dock - kPanelGap + ResponsePanelView::kShadowMargin;
    // A window too short for the panel's height leaves it what lies above the dock in the view the
    // area lies over, which cuts whatever passes its top (the area may be only as tall as the dock);
    // its body scrolls.
    const int room = bottom + (parentWidget() ? y() : 0);
    const QSize panel = panelSize().boundedTo(QSize(QWIDGETSIZE_MAX, std::max(0, room)));
    _panel->setGeometry(width() - panel.width(), bottom - panel.height(),
                        panel.width(), panel.height());
  }
  updateMask();
}

void DynamicEnvironmentCards::updateMask() {
  // The popup's picture grows past the panel's place while it runs.
  if (!_panelSnapshot.isNull() || !_dock) {
    clearMask();
    return;
  }
  QRegion covered(_dock->geometry());
  if (_panel && !_panel->isHidden()) covered += _panel->geometry();
  setMask(covered);
}

void DynamicEnvironmentCards::onPopupValue(double value) {
  if (!_panel) return;
  const bool atRest = value <= 0.0 || value >= 1.0;
  QRect drawn;
  if (atRest) {
    _panelSnapshot = QPixmap();
    _panel->setVisible(value >= 1.0);
    drawn = std::exchange(_drawnWhileRunning, QRect());
  } else if (_panelSnapshot.isNull()) {
    // Scale and fade a picture of the panel instead of laying it out again every frame.
    relayout();
    _panelSnapshot = _panel->grab();
    _panel->hide();
  }
  updateMask();
  // At rest the area covers only its dock and its panel: whatever the run drew beside them (its
  // scale overshoots the panel's place) is painted over by the views below.
  repaintUnder(this, drawn.translated(pos()));
  updateGeometry();
  update();
}

void DynamicEnvironmentCards::paintEvent(QPaintEvent*) {
  if (_panelSnapshot.isNull() || !_panel) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect target = _panel->geometry();
  const double scale = _state->popupScale();
  painter.setOpacity(_state->popupFade());
  // About the panel's bottom-right corner, where the panel button sits.
  painter.translate(target.bottomRight());
  painter.scale(scale, scale);
  painter.translate(-target.bottomRight());
  painter.drawPixmap(target.topLeft(), _panelSnapshot);
  _drawnWhileRunning |= painter.transform().mapRect(QRectF(target)).toAlignedRect() & rect();
}
