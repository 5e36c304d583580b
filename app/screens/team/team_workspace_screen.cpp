#include "screens/team/team_workspace_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <tuple>

#include "services/team/team_workspace_rules.h"
#include "screens/team/team_workspace_view_inputs.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "services/team/team_catalogues.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/sheet_focus_trap.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_chat_timeline.h"
#include "widgets/team/team_composer.h"
#include "widgets/team/team_group_pill.h"
#include "widgets/team/team_group_strip.h"
#include "widgets/team/team_notice_bar.h"
#include "widgets/team/team_side_views.h"

namespace Inputs = TeamWorkspaceViewInputs;
namespace Rules = TeamWorkspaceRules;

namespace {

const QColor kGreen(0x10, 0xB9, 0x81);
const QString kStaleChatLine = QStringLiteral("⚠ Sin datos del servidor: este chat puede no estar al día");

}  // namespace

TeamWorkspaceScreen::TeamWorkspaceScreen(TeamWorkspaceOptions options, TeamWorkspaceHooks hooks, QWidget* parent)
    : QWidget(parent), _keyboard(new SheetFocusTrap(this)) {
  setObjectName(QStringLiteral("teamWorkspaceScreen"));
  setAttribute(Qt::WA_StyledBackground);
  _controller = new TeamWorkspaceController(std::move(options), std::move(hooks), this);
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // The composer stays in the page's column for good: a rebuild of the views above never hides it,
  // so it keeps its text and focus whatever happens meanwhile.
  _composer = new TeamComposer(Inputs::composerActions(_controller), _controller->composerText());
  _composer->hide();
  _column->addWidget(_composer);
  connect(_controller, &TeamWorkspaceController::changed, this, &TeamWorkspaceScreen::_scheduleRebuild);
  connect(_controller, &TeamWorkspaceController::headerChanged, this, &TeamWorkspaceScreen::_refreshHeader);
  connect(_controller, &TeamWorkspaceController::noticeRequested, this, &TeamWorkspaceScreen::_showNotice);
  connect(_controller, &TeamWorkspaceController::noticeWithdrawn, this, [this](const QString& text) {
    if (auto* bar = qobject_cast<TeamNoticeBar*>(_notice.data()); bar && _noticeText == text) bar->dismiss();
  });
  connect(_controller, &TeamWorkspaceController::scrollToEndRequested, this, [this] {
    // A request that follows a change is for the timeline the coming rebuild makes, not the one it replaces.
    if (_rebuildPending)
      _scrollToEndAfterRebuild = true;
    else if (_timeline)
      _timeline->scrollToEnd();
  });
  connect(_controller, &TeamWorkspaceController::composerTextReplaced, this,
          [this] { _composer->replaceText(_controller->composerText()); });
  connect(_controller, &TeamWorkspaceController::sendingTicked, this, [this] {
    if (_timeline) _timeline->showSendingTime(_controller->sendingSeconds(), _controller->sendingPhraseIndex());
  });
  connect(_controller, &TeamWorkspaceController::closeRequested, this, &QWidget::deleteLater);
  connect(&ProfileService::instance(), &ProfileService::changed, this, &TeamWorkspaceScreen::_scheduleRebuild);
  // Unread badges follow the notification service.
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this,
          &TeamWorkspaceScreen::_scheduleRebuild);
  _controller->start();
  _rebuild();
}

TeamWorkspaceScreen::~TeamWorkspaceScreen() { _controller->dispose(); }

TeamWorkspaceScreen* TeamWorkspaceScreen::open(QWidget* anchor, TeamWorkspaceOptions options, TeamWorkspaceHooks hooks) {
  QWidget* window = anchor ? anchor->window() : nullptr;
  auto* screen = new TeamWorkspaceScreen(std::move(options), std::move(hooks), window);
  if (window) {
    window->installEventFilter(screen);
    screen->setGeometry(window->rect());
  } else {
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(1100, 760);
  }
  screen->show();
  screen->raise();
  return screen;
}

bool TeamWorkspaceScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

bool TeamWorkspaceScreen::focusNextPrevChild(bool next) { return _keyboard->focusNext(next); }

void TeamWorkspaceScreen::_scheduleRebuild() {
  // Rebuilt after the current event: the button whose tap changed the state must outlive its signal.
  if (_rebuildPending) return;
  _rebuildPending = true;
  QTimer::singleShot(0, this, [this] {
    // A rebuild made meanwhile already shows the state.
    if (std::exchange(_rebuildPending, false)) _rebuild();
  });
}

void TeamWorkspaceScreen::_rebuild() {
  _rebuildPending = false;
  const TeamPalette palette = TeamPalette::forDarkMode(ProfileService::instance().isDarkMode());
  // Setting a style sheet restyles every widget below, even when it says the same.
  if (const QString page = QStringLiteral("QWidget#teamWorkspaceScreen{background:%1;}").arg(TeamUi::css(palette.page));
      styleSheet() != page)
    setStyleSheet(page);
  const int scroll = _timeline ? _timeline->verticalScrollBar()->value() : -1;
  const bool atEnd = _timeline && scroll >= _timeline->verticalScrollBar()->maximum() - 4;
  const KeyboardPlace focus = _rebuiltFocus();
  if (_purchaseForm) delete _purchaseForm;
  if (_studioArea) {
    _studioArea->hide();
    _studioArea->setParent(this);
  }
  if (_body) delete _body;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _body = body;
  const bool loadingPage = !_controller->hasOverview() && _controller->isLoading();
  const QString shown = _controller->shownView();
  const bool chat = !loadingPage && shown == QLatin1String("chat");
  // The chat's timeline lives in the page's column below the body, so a rebuild keeps its bubbles;
  // it goes with the chat, its group or its theme.
  if (_timeline && (!chat || _timeline->property("groupId") != QVariant(_controller->activeGroupId()) ||
                    _timeline->property("dark") != QVariant(palette.dark)))
    delete _timeline;
  _column->insertWidget(0, body, chat ? 0 : 1);
  if (loadingPage) {
    column->addWidget(_loading(palette), 1);
    _composer->hide();
    setDrawerOpen(false);
    _restoreFocus(focus);
    return;
  }
  _headerBar = _header(palette, shown);
  column->addWidget(_headerBar);
  QWidget* area = nullptr;
  QString key;
  if (chat) {
    column->addWidget(_pills(palette));
    if (_timeline) {
      _timeline->refresh(Inputs::timeline(_controller));
    } else {
      _timeline = new TeamChatTimeline(Inputs::timeline(_controller), palette, 0, this);
      _timeline->setProperty("groupId", _controller->activeGroupId());
      _timeline->setProperty("dark", palette.dark);
      _column->insertWidget(1, _timeline, 1);
    }
    area = _timeline;
    key = QStringLiteral("ixa_team_subview_chat_") + QString::number(_controller->activeGroupId());
  } else if (shown == QLatin1String("hq")) {
    area = TeamSideViews::hqBoard(Inputs::board(*_controller), Inputs::boardActions(_controller), palette);
    key = QStringLiteral("ixa_team_subview_hq");
  } else {
    area = _controller->hooks().buildStudioView ? _controller->hooks().buildStudioView() : nullptr;
    if (!area) area = new QWidget;
    _studioArea = area;
    key = QStringLiteral("ixa_team_subview_studio");
  }
  area->setObjectName(key);
  if (!chat) column->addWidget(area, 1);
  area->show();
  const bool sameView = key == _shownKey;
  if (!sameView) {
    // A new view fades in while it rises from 2.5 % of its height below; a rebuild of the same
    // view does not replay it.
    _shownKey = key;
    auto* fade = new QGraphicsOpacityEffect(area);
    fade->setOpacity(0.0);
    area->setGraphicsEffect(fade);
    const QMargins margins = area->contentsMargins();
    auto* animation = new QVariantAnimation(area);
    animation->setDuration(250);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Tied to the effect: a view shown again before the fade ends replaces (and deletes) it.
    connect(animation, &QVariantAnimation::valueChanged, fade, [area, fade, margins](const QVariant& value) {
      const double progress = value.toDouble();
      fade->setOpacity(progress);
      area->setContentsMargins(margins + QMargins(0, int(std::lround(0.025 * area->height() * (1.0 - progress))), 0, 0));
    });
    connect(animation, &QVariantAnimation::finished, fade, [area, margins] {
      area->setGraphicsEffect(nullptr);
      area->setContentsMargins(margins);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  }
  // A chat shown anew (opened, or back from the board or the studio) starts at its newest message.
  if (chat && (std::exchange(_scrollToEndAfterRebuild, false) || !sameView)) {
    _timeline->scrollToEnd();
  } else if (sameView && chat && scroll >= 0) {
    QPointer<TeamChatTimeline> timeline = _timeline;
    QTimer::singleShot(0, this, [timeline, scroll, atEnd] {
      if (timeline) timeline->verticalScrollBar()->setValue(atEnd ? timeline->verticalScrollBar()->maximum() : scroll);
    });
  }
  if (chat) {
    if (_controller->showPurchaseForm()) {
      _purchaseForm = TeamSideViews::purchaseForm(Inputs::purchaseEntries(*_controller), Inputs::purchaseActions(_controller), palette);
      _purchaseForm->setContentsMargins(12, 4, 12, 0);
      _column->insertWidget(_column->indexOf(_timeline) + 1, _purchaseForm);
    }
    _composer->refresh(Inputs::composerState(*_controller), palette);
    _composer->show();
  } else {
    _composer->hide();
  }
  // Shown now rather than on the next turn: a body that is not shown yet takes no height, and the
  // timeline below would grow for a pass and lose its place at the end.
  body->show();
  _orderTabs();
  if (isDrawerOpen()) _fillDrawer();
  _restoreFocus(focus);
}

void TeamWorkspaceScreen::_orderTabs() {
  if (!_body || !_timeline || _composer->isHidden()) return;
  const QList<QWidget*> above = KeyboardPlace::tabStopsOf(_body);
  QList<QWidget*> below{_timeline};
  if (_purchaseForm) below.append(_purchaseForm);
  if (_notice) below.append(_notice);
  below.append(_composer);
  KeyboardPlace::chainAfter(above.isEmpty() ? _body.data() : above.last(), below);
}

KeyboardPlace TeamWorkspaceScreen::_rebuiltFocus() const {
  // The drawer keeps its own: it is filled again under the keyboard.
  if (QWidget* focused = QApplication::focusWidget(); _drawerSheet && (focused == _drawerSheet || _drawerSheet->isAncestorOf(focused))) return {};
  return KeyboardPlace::ofFocusIn(this);
}

// A control the rebuild replaced hands the keyboard to its namesake on the new page, with the caret
// where it was, so typing goes on; a control that is gone leaves it to the page's first control.
void TeamWorkspaceScreen::_restoreFocus(const KeyboardPlace& focus) {
  if (focus.isEmpty() || focus.isHeld()) return;
  if (!focus.restore()) setFocus(Qt::OtherFocusReason);
}

void TeamWorkspaceScreen::_refreshHeader() {
  if (!_headerBar || !_body) return;
  // Only the bar is replaced: the studio below keeps its fields and focus, and a control of the bar
  // hands the keyboard to its successor.
  const KeyboardPlace focus = _rebuiltFocus();
  const TeamPalette palette = TeamPalette::forDarkMode(ProfileService::instance().isDarkMode());
  QWidget* fresh = _header(palette, _controller->shownView());
  delete _body->layout()->replaceWidget(_headerBar, fresh);
  // Shown now, not at the layout's next turn: a page laid out without a header grows by its height
  // and a scrolled view under it loses its place at the end.
  fresh->show();
  _headerBar->hide();
  _headerBar->deleteLater();
  _headerBar = fresh;
  _orderTabs();
  _restoreFocus(focus);
}

QWidget* TeamWorkspaceScreen::_loading(const TeamPalette& palette) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* header = new QHBoxLayout;
  header->addWidget(TeamUi::pill(QStringLiteral("←"), palette.text, palette.panel, palette.border, [this] { deleteLater(); }));
  auto* titles = new QVBoxLayout;
  titles->addWidget(TeamUi::label(QStringLiteral("Coordinar · Equipo @ixa"), palette.text, 16, 800));
  const UserProfile& profile = ProfileService::instance().profile();
  titles->addWidget(TeamUi::label(profile.company.name + QStringLiteral(" · ") + profile.currentEstablishment, palette.muted, 12));
  header->addLayout(titles, 1);
  column->addLayout(header);
  column->addStretch(1);
  auto* mascot = new IxaMascotWidget(MascotState::idle, 82);
  mascot->setObjectName(QStringLiteral("teamLoadingMascot"));
  mascot->setInteractive(false);
  mascot->setEyeColor(_controller->headerEyeColor().rgba());
  mascot->setEyeBrightness(_controller->headerGlow());
  mascot->setPortalBg(QStringLiteral("none"));
  column->addWidget(mascot, 0, Qt::AlignCenter);
  column->addSpacing(16);
  column->addWidget(new IxaProgressSpinner(24, 2.5, _controller->headerEyeColor()), 0, Qt::AlignCenter);
  column->addSpacing(12);
  QLabel* line = TeamUi::label(QStringLiteral("Cargando los grupos de tu equipo..."), palette.muted, 12.5);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  column->addStretch(1);
  return page;
}

QWidget* TeamWorkspaceScreen::_header(const TeamPalette& palette, const QString& shown) {
  TeamWorkspaceController* c = _controller;
  const QColor eye = c->headerEyeColor();
  const std::optional<Json> group = c->activeGroup();
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("teamHeader"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("QWidget#teamHeader{background:%1;border-bottom:1px solid %2;}")
                         .arg(TeamUi::css(palette.panel), TeamUi::css(palette.border)));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  if (shown == QLatin1String("chat")) {
    QPushButton* menu = TeamUi::pill(QStringLiteral("☰"), eye, QColor(Qt::transparent), QColor(Qt::transparent),
                                     [this] { setDrawerOpen(true); }, 16);
    menu->setObjectName(QStringLiteral("ixa_team_open_drawer_btn"));
    row->addWidget(menu);
  } else {
    QPushButton* back = TeamUi::pill(QStringLiteral("← Chat"), palette.text, palette.surface, palette.border,
                                     [c] { c->setView(QStringLiteral("chat")); });
    back->setObjectName(QStringLiteral("teamBackToChat"));
    row->addWidget(back);
  }
  auto* avatar = new IxaRestingEyesAvatar(eye, 38, c->headerPersona(), c->headerGlow(), c->headerExpression(), true);
  avatar->setObjectName(QStringLiteral("teamHeaderAvatar"));
  row->addWidget(avatar);
  QString assistantTitle = c->view() == QLatin1String("studio") ? c->studioHeader().assistantTitle
                           : group                              ? JsonValues::text(*group, {"ixa_custom_title"}).trimmed()
                                                                : QString();
  if (assistantTitle.isEmpty()) assistantTitle = Rules::personaName(c->resolvedOverview(), c->headerPersona());
  QString title, subtitle;
  if (shown == QLatin1String("hq")) {
    title = QStringLiteral("Pendientes, Archivos y Notas");
    subtitle = QStringLiteral("Encargos del equipo · PDFs · Notas de clientes");
  } else if (shown == QLatin1String("studio")) {
    title = QStringLiteral("Configurar Equipo y Ojos de IXA");
    subtitle = QStringLiteral("Paso ") + QString::number(c->studioStep() + 1) + QStringLiteral(" de 4 · ") + assistantTitle;
  } else {
    title = (group && Rules::isLocked(*group) ? QStringLiteral("🔒 ") : QString()) +
            (group ? JsonValues::text(*group, {"name"}, QStringLiteral("General · Todo el Equipo")) : QStringLiteral("General · Todo el Equipo"));
    subtitle = c->activeGroupHasCap(QStringLiteral("invoke_ixa")) ? assistantTitle : QStringLiteral("Chat directo de equipo");
  }
  // Stays while the chat shown is the stored one: a notice alone goes by in a moment.
  const bool stale = shown == QLatin1String("chat") && c->chatMayBeStale();
  if (stale) subtitle = kStaleChatLine;
  auto* titles = new QWidget;
  auto* texts = new QVBoxLayout(titles);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  // Long names are cut with an ellipsis rather than widening the page.
  for (const auto& [text, color, size, weight, name] :
       {std::tuple(title, palette.text, 15.0, 800, "teamHeaderTitle"), std::tuple(subtitle, stale ? TeamNotice::warning() : eye, 11.5, 600, "teamHeaderSubtitle")}) {
    auto* line = new IxaElidedLabel(text);
    line->setObjectName(QLatin1String(name));
    line->setTextFormat(Qt::PlainText);
    line->setFont(IxaTheme::font(size, weight));
    line->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(TeamUi::css(color)));
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(line);
  }
  TeamUi::onClick(titles, [this] { setDrawerOpen(true); });
  row->addWidget(titles, 1);
  if (shown == QLatin1String("chat") && c->isTeamAdmin()) {
    const int active = Rules::activeRoutineCount(c->resolvedOverview());
    const QColor green = palette.dark ? QColor(0x6E, 0xE7, 0xB7) : QColor(0x04, 0x78, 0x57);
    row->addWidget(TeamUi::pill(active > 0 ? QStringLiteral("⚡ Auto (") + QString::number(active) + QLatin1Char(')') : QStringLiteral("⚡ Auto"),
                                active > 0 ? green : palette.muted,
                                active > 0 ? QColor(0x10, 0xB9, 0x81, palette.dark ? 56 : 31) : palette.panel,
                                active > 0 ? kGreen : palette.border, [c] { c->openStudio(3); }));
  }
  if (shown == QLatin1String("chat") && group) {
    const qint64 id = c->activeGroupId();
    QPushButton* more = TeamUi::pill(QStringLiteral("⋮"), palette.text, QColor(Qt::transparent), QColor(Qt::transparent), [c, id] {
      if (c->hooks().openGroupOptions) c->hooks().openGroupOptions(id);
    }, 16);
    more->setObjectName(QStringLiteral("ixa_team_header_more_btn"));
    row->addWidget(more);
  }
  row->addWidget(TeamUi::pill(QStringLiteral("✕"), palette.text, QColor(Qt::transparent), QColor(Qt::transparent),
                              [this] { deleteLater(); }, 15));
  return bar;
}

QWidget* TeamWorkspaceScreen::_pills(const TeamPalette& palette) {
  TeamWorkspaceController* c = _controller;
  const qint64 activeId = c->activeGroupId();
  const bool admin = c->isTeamAdmin();
  // A company may hold thousands of groups: a group is read when its pill is built.
  const std::shared_ptr<const Json> overview = c->sharedOverview();
  const QList<const Json*> groups = Rules::groupsOf(*overview);
  const auto lookAt = [c, overview, groups, activeId, admin](int index) {
    const Json& group = *groups.at(index);
    TeamGroupPillLook look;
    look.id = TeamCatalogues::idOf(group, "id", 1);
    const Rules::GroupEyeTheme theme = Rules::groupEyeTheme(group);
    look.color = Rules::groupColor(theme);
    look.glow = theme.glow;
    look.nameStyle = JsonValues::text(group, {"name_style"}, QStringLiteral("neon"));
    look.emoji = JsonValues::text(group, {"icon_emoji"}, QStringLiteral("🌿"));
    look.name = JsonValues::text(group, {"name"}, QStringLiteral("Grupo"));
    look.selected = look.id == activeId;
    look.locked = Rules::isLocked(group);
    look.automatic = admin && Rules::isFlagOn(group, "auto_enabled");
    look.company = admin && Rules::isFlagOn(group, "is_company_primary");
    look.unread = look.selected || !c->hooks().unreadForGroup ? 0 : c->hooks().unreadForGroup(look.id);
    return look;
  };
  auto* strip = new TeamGroupStrip(int(groups.size()), lookAt, [c, palette](const TeamGroupPillLook& look) -> QWidget* {
    const qint64 id = look.id;
    return new TeamGroupPill(look, palette, [c, id] { c->switchToGroup(id); }, [c, id] {
      if (c->hooks().openGroupOptions) c->hooks().openGroupOptions(id);
    });
  });
  return TeamUi::scrolling(strip, 52);
}

bool TeamWorkspaceScreen::isDrawerOpen() const { return _drawerSheet && !_drawerSheet->isHidden(); }

void TeamWorkspaceScreen::setDrawerOpen(bool open) {
  if (!open) {
    if (_drawerSheet) _drawerSheet->dismiss();
    return;
  }
  if (isDrawerOpen() || (!_controller->hasOverview() && _controller->isLoading())) return;
  // The drawer is rebuilt with the page; the sheet that holds it stays until it is dismissed.
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  _drawerSheet = new IxaOverlaySheet(this, holder, IxaOverlaySheet::Edge::left,
                                     [](QSize host) { return QSize(std::min(340, host.width()), host.height()); });
  _drawerSheet->setObjectName(QStringLiteral("teamOptionsDrawerSheet"));
  _fillDrawer();
}

void TeamWorkspaceScreen::_fillDrawer() {
  QWidget* holder = _drawerSheet->panel();
  // A refresh of the drawer keeps the list where it was scrolled to, and the user's keys on the
  // successor of the control that held them.
  const KeyboardPlace keys = _drawer ? KeyboardPlace::ofFocusIn(_drawer) : KeyboardPlace();
  const auto* oldList = _drawer ? _drawer->findChild<QScrollArea*>(QStringLiteral("ixa_team_drawer_list")) : nullptr;
  const int scrolled = oldList ? oldList->verticalScrollBar()->value() : 0;
  delete _drawer;
  const TeamPalette palette = TeamPalette::forDarkMode(ProfileService::instance().isDarkMode());
  QPointer<TeamWorkspaceScreen> self(this);
  _drawer = TeamSideViews::optionsDrawer(Inputs::drawer(*_controller), Inputs::drawerActions(_controller, [self] {
                                           if (self) self->setDrawerOpen(false);
                                         }),
                                         palette, holder);
  holder->layout()->addWidget(_drawer);
  if (keys.isEmpty() && scrolled == 0) return;
  // Shown and laid out now: the list scrolls only as far as it is long, and a control that is not
  // shown yet cannot take the keys.
  _drawer->show();
  holder->layout()->activate();
  if (auto* list = _drawer->findChild<QScrollArea*>(QStringLiteral("ixa_team_drawer_list"))) list->verticalScrollBar()->setValue(scrolled);
  if (!keys.isEmpty() && !keys.restore()) _drawerSheet->setFocus();
}

void TeamWorkspaceScreen::_showNotice(const TeamNotice& notice) {
  // The notice's row comes off the top of the scrolled views above it: what a reader saw at their
  // bottom (the save button of a full studio) stays in sight instead of going under the notice.
  QList<QPair<QPointer<QAbstractScrollArea>, int>> viewHeights;
  if (_body)
    for (QAbstractScrollArea* view : _body->findChildren<QAbstractScrollArea*>())
      if (view->isVisible()) viewHeights.append({view, view->viewport()->height()});
  // The newest notice takes the row of the one it replaces (which may be running one of its handlers).
  if (_notice) {
    _notice->hide();
    _notice->deleteLater();
  }
  QPointer<TeamWorkspaceController> c(_controller);
  auto* bar = new TeamNoticeBar(notice, [c] {
    if (c) c->openBoard(QStringLiteral("tasks"));
  });
  _notice = bar;
  _noticeText = notice.text;
  _column->insertWidget(_column->indexOf(_composer), bar);
  bar->show();
  _orderTabs();
  _column->activate();
  for (const auto& [view, height] : viewHeights)
    if (view) view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + height - view->viewport()->height());
}
