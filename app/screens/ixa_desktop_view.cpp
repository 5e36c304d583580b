/*
 * Builds the desktop main screen as three columns, a tile rail, a centre with header and stage,
 * and the chat, and keeps them in step with the app. The constructor creates its widgets once;
 * after that refresh() reads the profile, the file and team counts and the main state afresh and
 * pushes the values into those same widgets. Taps take the other way, through callbacks to the
 * state object, a dialog or a service. The state is a raw pointer shared by those callbacks, so it
 * has to outlive the view.
 */
#include "screens/ixa_desktop_view.h"

#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "screens/team/ixa_team_workspace_launcher.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/common/frame_clock.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/ixa_state_pill.h"
#include "theme/quiet_scroll_bar.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "mascot/ixa_action_meta.h"
#include "mascot/mascot_renderer.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// The style sheets below spell this colour out again, as #2A9D5C and as 42,157,92 in rgba form, so
// a change here has to be made there too.
const QColor kGreen(0x2A, 0x9D, 0x5C);
const QColor kCyan(0x00, 0xE5, 0xFF);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kEmerald(0x10, 0xB9, 0x81);
const QColor kIndigo(0x63, 0x66, 0xF1);
// Equals the rail's #181A1C background, so the outline drawn round a badge in this colour reads as
// a gap between badge and tile.
const QColor kGround(0x18, 0x1A, 0x1C);
// An inactive tile's icon: 70 % white.
const QColor kSoftWhite(255, 255, 255, 179);
constexpr int kPillIconSize = 16;

// One square rail tile with a one-colour icon, optional badge, hover highlight and the active look.
class RailTile : public QAbstractButton {
 public:
  RailTile(IxaIcon icon, int side, bool isActive, bool gradient = false)
      : _icon(icon), _isActive(isActive), _gradient(gradient) {
    // The widget is 6 px larger than the tile each way, which leaves a strip at the top and right
    // for the badge: a side of 46 gives a 52 px widget.
    setFixedSize(side + 6, side + 6);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave; without it the underMouse() colours in paintEvent would
    // not follow the pointer.
    setAttribute(Qt::WA_Hover);
  }
  // The view sets these on every refresh: a tile repaints only when its look changes.
  void setIcon(IxaIcon icon, QColor color = kSoftWhite) {
    // This method hides the base class's setIcon(QIcon), which is not virtual, so refresh() casts
    // to RailTile to reach it.
    if (icon == _icon && color == _iconColor) return;
    _icon = icon;
    _iconColor = color;
    // Drops the cached pixmap so that paintEvent renders the new icon; update() alone would draw
    // the old one again.
    _drawnIcon = {};
    update();
  }
  void setBadge(std::optional<IxaBadge> badge) {
    if (badge == _badge) return;
    _badge = std::move(badge);
    update();
  }
  const std::optional<IxaBadge>& badge() const { return _badge; }
  bool isActiveTile() const { return _isActive; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves out the badge strip, then moves in half a pixel so that a 1 px outline falls on whole
    // pixels. For a side of 46 the tile becomes 45 by 45 px, and its icon, half of that, rounds
    // from 22.5 up to 23.
    const QRectF tile = QRectF(0, 6, width() - 6, height() - 6).adjusted(0.5, 0.5, -0.5, -0.5);
    // The gradient wins over the active look. Each branch leaves its pen and brush set for the
    // shared drawRoundedRect after them; the active one also paints a translucent halo first, 3 px
    // wider on each side.
    if (_gradient) {
      QLinearGradient fill(tile.topLeft(), tile.bottomRight());
      fill.setColorAt(0, QColor(0x34, 0xC7, 0x7B));
      fill.setColorAt(1, QColor(0x1E, 0x72, 0x42));
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
    } else if (_isActive) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x2A, 0x9D, 0x5C, 60));
      painter.drawRoundedRect(tile.adjusted(-3, -3, 3, 3), 16, 16);
      painter.setPen(QPen(kGreen, 1.2));
      painter.setBrush(kGreen);
    } else {
      painter.setPen(QPen(QColor(255, 255, 255, underMouse() ? 60 : 26), 1));
      painter.setBrush(QColor(255, 255, 255, underMouse() ? 36 : 13));
    }
    painter.drawRoundedRect(tile, 14, 14);
    const int side = qRound(tile.height() * 0.5);
    // The pixmap is rendered for the screen's scale and kept; a different scale, as after a move
    // to another screen, makes it again. Active and gradient tiles draw it white whatever colour
    // setIcon was given.
    if (_drawnIcon.isNull() || _drawnIcon.devicePixelRatio() != devicePixelRatioF())
      _drawnIcon = IxaIcons::pixmap(_icon, _isActive || _gradient ? QColor(Qt::white) : _iconColor, side, devicePixelRatioF());
    painter.drawPixmap(QPointF(tile.center().x() - side / 2.0, tile.center().y() - side / 2.0), _drawnIcon);
    if (!_badge) return;
    painter.setFont(IxaTheme::font(9.5, QFont::ExtraBold));
    // The least width equals the pill's height of 18, so a short text gives a circle and a longer
    // one widens it. The right edge is fixed 3 px beyond the tile, so the pill grows to the left.
    const int w = std::max(18, painter.fontMetrics().horizontalAdvance(_badge->text) + 10);
    const QRectF pill(tile.right() + 3 - w, tile.top() - 3 - 3, w, 18);
    painter.setPen(QPen(kGround, 2));
    painter.setBrush(_badge->color);
    painter.drawRoundedRect(pill, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, _badge->text);
  }

 private:
  IxaIcon _icon;
  QColor _iconColor = kSoftWhite;
  // The icon as last drawn, made again when it or its colour changes.
  QPixmap _drawnIcon;
  bool _isActive;
  bool _gradient;
  std::optional<IxaBadge> _badge;
};

// The stage: the column of state pill, mascot and waveform, split 37 : 63 vertically, and the
// response area over its lower part, 24 px from the sides and 16 from the bottom. The column ends
// above the dock's row: in a short window the figure shrinks to make room, and where even its
// least size leaves none the column gives way to the dock.
class DesktopStage : public QWidget {
 public:
  static constexpr double kFigureSize = 280;
  static constexpr double kLeastFigureSize = 60;
  // Between the column and the dock's row.
  static constexpr int kColumnGap = 8;

  // The view sets these once it has made the widgets. The stage has no layout: the response area
  // may overlap the column, which a box layout would not allow, so place() positions both by hand.
  QWidget* column = nullptr;
  IxaMascotWidget* mascot = nullptr;
  DynamicEnvironmentCards* response = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  // The response area grows while its panel pops up; it asks through a layout request.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) place();
    return QWidget::event(event);
  }

 public:
  void place() {
    // Events may arrive while the pointers are still being filled in. The mascot is set before the
    // response, so testing the response covers it too.
    if (!column || !response) return;
    // Height left for the column once the bottom margin, the dock and the gap are taken off: a 700
    // px stage with a 100 px dock leaves 576.
    const int room = height() - 16 - response->dockHeight() - kColumnGap;
    // What the column needs besides the figure: the pill, the spacing and the waveform. The rest
    // of the room is divided by the box height at size 1, which treats the box as growing in
    // proportion to the figure.
    const int besideFigure = column->sizeHint().height() - mascot->height();
    const double fitted = (room - besideFigure) / mascotBoxSize(1, false).height();
    mascot->setFigureSize(std::floor(std::clamp(fitted, kLeastFigureSize, kFigureSize)));
    // Read again, since setFigureSize may just have changed the height the column asks for.
    const QSize hint = column->sizeHint();
    // Even at the least figure size the column can be taller than the room; it is then hidden, and
    // comes back when a later call finds space.
    column->setVisible(hint.height() <= room);
    const int free = std::max(0, height() - hint.height());
    // Of the free height, 37 % goes above the column unless that would push it into the dock's
    // row. With a 100 px dock and a 400 px column, a height of 700 gives min(111, 176) = 111,
    // while a height of 560 gives min(59, 36) = 36.
    const int top = std::min(int(free * 0.37), std::max(0, room - hint.height()));
    column->setGeometry((width() - hint.width()) / 2, top, hint.width(), hint.height());
    // The area hangs from the bottom margin and grows upwards as far as the stage's top edge. The
    // inner max keeps the upper bound from going negative in a tiny stage, since std::clamp needs
    // its bounds in order.
    const int h = std::clamp(response->sizeHint().height(), 0, std::max(0, height() - 16));
    response->setGeometry(24, height() - 16 - h, std::max(0, width() - 48), h);
    // Keeps the response area in front where it covers the column.
    response->raise();
  }
};

}  // namespace

// Looks for word stems anywhere in the role, ignoring case: "Subgerente" matches through "geren",
// and "duen" catches "dueño" typed without its tilde. A blank role counts as admin. In this view
// the result decides whether the studio tile is shown.
bool IxaDesktopView::isTeamRoleAdmin(const QString& role) {
  const QString lower = role.trimmed().toLower();
  if (lower.isEmpty()) return true;
  for (const char* word : {"admin", "geren", "dueñ", "duen", "propiet", "owner", "super", "director", "titular"})
    if (lower.contains(QString::fromUtf8(word))) return true;
  return false;
}

// Gathers the values and callbacks the response area works with. _refreshStage calls this on each
// pass, so the values are as fresh as the last refresh; the send callback keeps the state's
// address rather than a copy.
DynamicEnvironmentInputs IxaDesktopView::responseInputs(IxaMainScreenState& state) {
  IxaMainScreenState* s = &state;
  // The braces fill the fields by position, so the order has to follow the struct's declaration;
  // the three flags in a row could be swapped without a compile error.
  return {state.featuredCard(),
          state.lastAssistantMessage(),
          [s](const QString& text) { s->_sendMessage(text); },
          state.isSpeaking(),
          state.isProcessing(),
          state.isListening(),
          state.cardRevision(),
          state.suppressCardPopup(),
          [](QWidget* over, std::optional<Json> overview, std::optional<QString> prompt,
             std::function<void(const Json&)> keep) {
            IxaTeamWorkspaceLauncher::open(over, {.initialOverview = std::move(overview),
                                                  .initialPrompt = std::move(prompt),
                                                  .onOverviewUpdated = std::move(keep)});
          }};
}

// Unread files win over the total: 3 unread of 12 gives "+3", none unread gives "12", and with no
// files either there is no badge.
std::optional<QString> IxaDesktopView::headerFilesBadge(int unread, int files) {
  if (unread > 0) return QStringLiteral("+") + QString::number(unread);
  if (files > 0) return QString::number(files);
  return std::nullopt;
}

// Same order of preference as headerFilesBadge, but without the plus sign: the colour tells the
// counts apart, emerald for unread and indigo for the total.
std::optional<IxaBadge> IxaDesktopView::railFilesBadge(int unread, int files) {
  if (unread > 0) return IxaBadge{QString::number(unread), kEmerald};
  if (files > 0) return IxaBadge{QString::number(files), kIndigo};
  return std::nullopt;
}

// Counts from 10 up are cut short, so 9 gives "(9)" and 10 gives "(9+)"; zero or less drops the
// brackets. teamPillTooltip carries the exact number.
QString IxaDesktopView::teamPillLabel(int unread) {
  if (unread <= 0) return QStringLiteral("Equipo @ixa");
  return QStringLiteral("Equipo @ixa (") + (unread >= 10 ? QStringLiteral("9+") : QString::number(unread)) + QStringLiteral(")");
}

QString IxaDesktopView::teamPillTooltip(int unread) {
  if (unread <= 0) return QStringLiteral("Abrir Sala de Equipo (@ixa) y Opciones de Grupos/Ojos");
  return QStringLiteral("Tienes ") + QString::number(unread) + QStringLiteral(" mensaje(s) nuevos en IXA Teams");
}

// Always returns a badge, where railFilesBadge may return none: with nothing unread the tile wears
// a green "@ixa".
IxaBadge IxaDesktopView::railTeamBadge(int unread) {
  if (unread <= 0) return {QStringLiteral("@ixa"), kGreen};
  return {unread >= 10 ? QStringLiteral("9+") : QString::number(unread), kRed};
}

QString IxaDesktopView::railTeamTooltip(int unread) {
  if (unread <= 0) return QStringLiteral("Coordinar · Sala de Equipo (@ixa)");
  return QStringLiteral("IXA Teams · ") + QString::number(unread) + QStringLiteral(" mensaje(s) sin leer");
}

IxaDesktopView::IxaDesktopView(IxaMainScreenState* state, IxaScreenDialogs dialogs, QWidget* parent)
    : QWidget(parent), _state(state), _dialogs(std::move(dialogs)) {
  setObjectName(QStringLiteral("desktopView"));
  setAttribute(Qt::WA_StyledBackground);
  IxaMainScreenState* s = _state;
  // The braced callbacks are matched by position, and the two that send text are alike, so mixing
  // up entries may still compile. They capture the state pointer, not the view.
  _chat = new ChatPanel(s->inputController(),
                        {[s] { s->_toggleMic(); }, [s](QString text) { s->_sendMessage(text); },
                         [s](QString text) { s->_sendMessage(text); }, _dialogs.openCatalogue,
                         [s](QString messageId) { s->_askAgain(messageId); }});

  auto* railHolder = new QWidget;
  auto* railMargin = new QVBoxLayout(railHolder);
  railMargin->setContentsMargins(14, 16, 8, 16);
  railMargin->addWidget(_buildSidebar());
  // The side margins of 14 and 8 are part of the fixed width, so the rail keeps exactly kRailWidth
  // and changes in window width go to the centre column.
  railHolder->setFixedWidth(14 + kRailWidth + 8);

  auto* centre = new QWidget;
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(8, 16, 8, 0);
  centreLayout->setSpacing(0);
  centreLayout->addWidget(_buildTopHeader());
  auto* stage = new DesktopStage;
  stage->setObjectName(QStringLiteral("stage"));
  _stage = stage;
  auto* column = new QWidget(stage);
  column->setObjectName(QStringLiteral("stageColumn"));
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  _statePill = new IxaStatePill;
  // A dialog callback may be empty, and calling an empty std::function throws, so the click tests
  // it first.
  connect(_statePill, &QPushButton::clicked, this, [this] {
    if (_dialogs.openActionsSelector) _dialogs.openActionsSelector();
  });
  columnLayout->addWidget(_statePill, 0, Qt::AlignHCenter);
  columnLayout->addSpacing(6);
  // One figure for the life of the view: its animation carries on across state changes.
  _mascot = new IxaMascotWidget(_state->mascotState(), DesktopStage::kFigureSize);
  _mascot->setObjectName(QStringLiteral("mascot"));
  _mascot->setCursor(Qt::PointingHandCursor);
  _mascot->setInteractive(true);
  _mascot->setCompact(false);
  _mascot->setOnTap([s] { s->_onMascotTap(); });
  _mascot->setOnStateSelected([s](MascotState picked) { s->_onSelectMascotState(picked); });
  columnLayout->addWidget(_mascot, 0, Qt::AlignHCenter);
  columnLayout->addSpacing(8);
  _waveform = new AudioWaveformWidget(360, 48);
  _waveform->setObjectName(QStringLiteral("waveform"));
  _waveform->setCursor(Qt::PointingHandCursor);
  _waveform->setOnTap([s] { s->_toggleMic(); });
  columnLayout->addWidget(_waveform, 0, Qt::AlignHCenter);
  auto* response = new DynamicEnvironmentCards(responseInputs(*_state), stage);
  response->setObjectName(QStringLiteral("responseArea"));
  _responseArea = response;
  // With these three set, place() stops returning early, and the next resize or layout request
  // puts the children in position.
  stage->column = column;
  stage->mascot = _mascot;
  stage->response = response;
  centreLayout->addWidget(stage, 1);

  auto* chatColumn = new QWidget;
  chatColumn->setObjectName(QStringLiteral("chatColumn"));
  chatColumn->setFixedWidth(kChatColumnWidth);
  auto* chatLayout = new QVBoxLayout(chatColumn);
  chatLayout->setContentsMargins(6, 16, 18, 16);
  chatLayout->addWidget(_chat);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(railHolder);
  row->addWidget(centre, 1);
  row->addWidget(chatColumn);

  // The view subscribes to these two sources here. The profile and the main state are read on each
  // refresh, but their changes are not connected to one in this constructor.
  connect(&MainScreenServices::instance(), &MainScreenServices::filesChanged, this, &IxaDesktopView::refresh);
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this, &IxaDesktopView::refresh);
  // Fills texts, badges and theme before the first show. It has to come last, because refresh()
  // uses the widgets built above without null checks.
  refresh();
}

// Takes the tap handler by value and moves it into the connection; an empty handler gives a tile
// that ignores clicks. The result is a RailTile behind a QAbstractButton pointer, which the casts
// in refresh() rely on.
QAbstractButton* IxaDesktopView::_buildSidebarItem(IxaIcon icon, std::function<void()> onTap, const QString& tooltip,
                                                    bool isActive) {
  auto* tile = new RailTile(icon, 46, isActive);
  tile->setToolTip(tooltip);
  connect(tile, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return tile;
}

QWidget* IxaDesktopView::_buildSidebar() {
  IxaMainScreenState* s = _state;
  auto* rail = new QWidget;
  rail->setObjectName(QStringLiteral("rail"));
  rail->setFixedWidth(kRailWidth);
  rail->setAttribute(Qt::WA_StyledBackground);
  rail->setStyleSheet(QStringLiteral("#rail{background:#181A1C; border-radius:24px;}"
                                     " #railScroller, #railTiles{background:transparent;}"));
  // A window too short for every tile scrolls them within the rail rather than piling them up.
  auto* scroller = new QScrollArea;
  scroller->setObjectName(QStringLiteral("railScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Its tiles take the keys; Tab to one out of sight scrolls it in.
  scroller->setFocusPolicy(Qt::NoFocus);
  // The rail paints the rounded background itself; a viewport filling its own rectangle would
  // cover the round corners.
  scroller->viewport()->setAutoFillBackground(false);
  QuietScrollBar::apply(scroller->verticalScrollBar(), 4);
  auto* tiles = new QWidget;
  tiles->setObjectName(QStringLiteral("railTiles"));
  auto* frame = new QVBoxLayout(rail);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(scroller);
  auto* column = new QVBoxLayout(tiles);
  column->setContentsMargins(0, 18, 0, 14);
  column->setSpacing(12);
  const auto pop = [] { MainScreenServices::instance().playPop(); };
  auto* robot = new RailTile(IxaIcon::robot, 44, false, true);
  robot->setObjectName(QStringLiteral("robotTile"));
  robot->setToolTip(QStringLiteral("Explorar Acciones 3D de Ixa"));
  connect(robot, &QAbstractButton::clicked, this, [this, pop] {
    pop();
    if (_dialogs.openActionsSelector) _dialogs.openActionsSelector();
  });
  column->addWidget(robot, 0, Qt::AlignHCenter);
  column->addSpacing(26 - 12);
  // Built active and never switched: RailTile takes that look in its constructor and has no setter
  // for it.
  auto* stageTile = _buildSidebarItem(IxaIcon::stage, [s] { s->_onMascotTap(); },
                                      QStringLiteral("Escenario Ejecutivo 3D · Interactuar con Ixa"), true);
  stageTile->setObjectName(QStringLiteral("stageTile"));
  column->addWidget(stageTile, 0, Qt::AlignHCenter);
  // The callback is copied into the tile at build time, so a later change to _dialogs would not
  // reach it; the handlers that capture this look it up at the click instead.
  _filesTile = _buildSidebarItem(IxaIcon::folder, _dialogs.openCloudHub, QStringLiteral("Mis Archivos Guardados"));
  _filesTile->setObjectName(QStringLiteral("filesTile"));
  column->addWidget(_filesTile, 0, Qt::AlignHCenter);
  auto* catalogue = _buildSidebarItem(IxaIcon::trendingUp, _dialogs.openCatalogue, QStringLiteral("Preguntas y Reportes Rápidos"));
  catalogue->setObjectName(QStringLiteral("catalogueTile"));
  column->addWidget(catalogue, 0, Qt::AlignHCenter);
  // Makes a click handler for one view of the team workspace. The handler outlives this call, so
  // it captures the view name by value.
  const auto openTeam = [this, pop](QString view) {
    return [this, pop, view] {
      pop();
      if (_dialogs.openTeamWorkspace) _dialogs.openTeamWorkspace(view);
    };
  };
  // The tooltip stays empty until refresh() sets it from the unread count.
  _teamTile = _buildSidebarItem(IxaIcon::groups, openTeam(QStringLiteral("chat")), QString());
  _teamTile->setObjectName(QStringLiteral("teamTile"));
  column->addWidget(_teamTile, 0, Qt::AlignHCenter);
  _adminTile = _buildSidebarItem(IxaIcon::visibility, openTeam(QStringLiteral("studio")),
                                 QStringLiteral("Opciones de Grupos, Permisos, Ojos de IXA y Automatización"));
  _adminTile->setObjectName(QStringLiteral("adminTile"));
  column->addWidget(_adminTile, 0, Qt::AlignHCenter);
  // Takes the spare height, so the tiles above stay at the top of the rail and the buttons added
  // next sit at its foot.
  column->addStretch(1);

  // Adds a smaller tile in a given colour at the end of the rail. It calls onTap without the empty
  // test that _buildSidebarItem makes, so callers have to pass a real function.
  const auto iconButton = [this, column](const char* name, IxaIcon icon, const QColor& ink, std::function<void()> onTap) {
    auto* button = new RailTile(icon, 38, false);
    button->setIcon(icon, ink);
    button->setObjectName(QLatin1String(name));
    connect(button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->setSpacing(4);
    return button;
  };
  auto* floating = iconButton("floatingButton", IxaIcon::pictureInPicture, kGreen,
                              [] { MainScreenServices::instance().enterFloatingCard(); });
  floating->setToolTip(QStringLiteral("Modo Flotante en Escritorio"));
  // The theme and mute buttons take their icons from the state on every refresh.
  _themeButton = iconButton("themeButton", IxaIcon::darkMode, kCyan, [] { ProfileService::instance().toggleDarkMode(); });
  _muteButton = iconButton("muteButton", IxaIcon::volumeUp, kSoftWhite, [s] { s->_toggleMute(); });
  auto* company = iconButton("companyButton", IxaIcon::business, kSoftWhite, [s] { s->_openCompanySelector(); });
  company->setToolTip(QStringLiteral("Cambiar de Empresa o Sede"));
  auto* logout = iconButton("logoutButton", IxaIcon::logout, kRed, [] { ProfileService::instance().logout(); });
  logout->setToolTip(QStringLiteral("Cerrar sesión"));
  // Done once the tiles have their layout, as QScrollArea requires: a layout added after setWidget
  // would leave them out of sight. The scroller then owns them.
  scroller->setWidget(tiles);
  return rail;
}

QPushButton* IxaDesktopView::_buildHeaderActionPill(IxaIcon icon, const QColor& iconColor, const QString& label,
                                                    const QString& tooltip, std::function<void()> onTap) {
  auto* pill = new QPushButton(label);
  pill->setIcon(IxaIcons::icon(icon, iconColor, kPillIconSize));
  pill->setIconSize(QSize(kPillIconSize, kPillIconSize));
  pill->setCursor(Qt::PointingHandCursor);
  pill->setFont(IxaTheme::font(12, QFont::Bold));
  pill->setToolTip(tooltip);
  pill->setFixedHeight(34);
  // Marks the pill for the QPushButton[iconColor] rule in _applyTheme. The files pill does not
  // carry the property and keeps its own green style in both themes.
  pill->setProperty("iconColor", iconColor);
  connect(pill, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  return pill;
}

QWidget* IxaDesktopView::_buildTopHeader() {
  IxaMainScreenState* s = _state;
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("header"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setFixedHeight(64);
  _header = header;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);

  // A button with a layout inside, so the icon and both text lines form one click target that
  // opens the company selector.
  auto* company = new QPushButton;
  company->setObjectName(QStringLiteral("companyBlock"));
  company->setCursor(Qt::PointingHandCursor);
  company->setFlat(true);
  connect(company, &QPushButton::clicked, this, [s] { s->_openCompanySelector(); });
  auto* companyRow = new QHBoxLayout(company);
  companyRow->setContentsMargins(0, 0, 0, 0);
  companyRow->setSpacing(10);
  auto* shop = new QLabel;
  shop->setPixmap(IxaIcons::pixmap(IxaIcon::store, kGreen, 20, devicePixelRatioF()));
  shop->setFixedSize(38, 38);
  shop->setAlignment(Qt::AlignCenter);
  shop->setStyleSheet(QStringLiteral("background:rgba(42,157,92,0.14); border-radius:12px;"));
  companyRow->addWidget(shop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  // A long name gives way with an ellipsis; the arrow after it stays in sight.
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(6);
  _companyName = new IxaElidedLabel;
  _companyName->setObjectName(QStringLiteral("companyName"));
  // The name is profile data: as plain text, a name holding < or & shows as written instead of
  // being read as markup.
  _companyName->setTextFormat(Qt::PlainText);
  _companyName->setFont(IxaTheme::font(14, QFont::ExtraBold));
  nameRow->addWidget(_companyName);
  auto* arrow = new QLabel(QStringLiteral("▾"));
  arrow->setObjectName(QStringLiteral("companyArrow"));
  arrow->setFont(IxaTheme::font(14, QFont::ExtraBold));
  arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  nameRow->addWidget(arrow);
  nameRow->addStretch(1);
  _companyLine = new IxaElidedLabel;
  _companyLine->setObjectName(QStringLiteral("companyLine"));
  _companyLine->setTextFormat(Qt::PlainText);
  _companyLine->setFont(IxaTheme::font(11.5, QFont::Medium));
  lines->addLayout(nameRow);
  lines->addWidget(_companyLine);
  companyRow->addLayout(lines, 1);
  // QPushButton works out its size from its own text and icon, not from a layout set on it, so the
  // height for the 38 px icon and the two lines is given here.
  company->setMinimumHeight(44);

  auto* pills = new QWidget;
  pills->setObjectName(QStringLiteral("pillRow"));
  auto* pillRow = new QHBoxLayout(pills);
  pillRow->setContentsMargins(0, 0, 0, 0);
  pillRow->setSpacing(8);
  // Keeps the pills against the right edge while there is room to spare.
  pillRow->addStretch(1);
  _filesPill = new QPushButton;
  _filesPill->setObjectName(QStringLiteral("filesPill"));
  _filesPill->setCursor(Qt::PointingHandCursor);
  _filesPill->setFont(IxaTheme::font(12, QFont::Bold));
  _filesPill->setFixedHeight(34);
  _filesPill->setIcon(IxaIcons::icon(IxaIcon::folder, Qt::white, kPillIconSize));
  _filesPill->setIconSize(QSize(kPillIconSize, kPillIconSize));
  _filesPill->setToolTip(QStringLiteral("Ver mis reportes y archivos guardados"));
  _filesPill->setStyleSheet(QStringLiteral("QPushButton{color:white; background:#2A9D5C; border:none; border-radius:17px; padding:0 14px;}"));
  connect(_filesPill, &QPushButton::clicked, this, [this] {
    if (_dialogs.openCloudHub) _dialogs.openCloudHub();
  });
  pillRow->addWidget(_filesPill);
  auto* catalogue = _buildHeaderActionPill(IxaIcon::trendingUp, kGreen, QStringLiteral("Consultas"),
                                           QStringLiteral("Ver preguntas y reportes rápidos"), _dialogs.openCatalogue);
  catalogue->setObjectName(QStringLiteral("cataloguePill"));
  pillRow->addWidget(catalogue);
  _teamPill = _buildHeaderActionPill(IxaIcon::groups, kCyan, QString(), QString(), [this] {
    MainScreenServices::instance().playPop();
    if (_dialogs.openTeamWorkspace) _dialogs.openTeamWorkspace(QStringLiteral("chat"));
  });
  _teamPill->setObjectName(QStringLiteral("teamPill"));
  pillRow->addWidget(_teamPill);
  // A tap sends a question about credit prices into the chat, as if the user had asked it, instead
  // of opening a dialog.
  _creditsPill = _buildHeaderActionPill(IxaIcon::coin, kAmber, QString(), QStringLiteral("Saldo de créditos disponibles"),
                                        [s] { s->_sendMessage(QStringLiteral("¿Cuánto cuestan los créditos IA?")); });
  _creditsPill->setObjectName(QStringLiteral("creditsPill"));
  pillRow->addWidget(_creditsPill);
  auto* version = _buildHeaderActionPill(IxaIcon::update, kGreen, QStringLiteral("v0.9.4"),
                                         QStringLiteral("Actualizar aplicación (v0.9.4)"), _dialogs.openUpdateDialog);
  version->setObjectName(QStringLiteral("versionPill"));
  pillRow->addWidget(version);
  auto* pillScroller = _pillScroller = new SidewaysScrollArea(pills);
  pillScroller->setObjectName(QStringLiteral("pillScroller"));
  pillScroller->setFixedHeight(40);
  pillScroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
  // The company block always takes its half; the pills take at most theirs and scroll sideways.
  row->addWidget(company, 1);
  row->addWidget(pillScroller, 1);
  return header;
}

void IxaDesktopView::_refreshStage() {
  // Read once, so the figure and the pill's emoji and label come from the same state.
  const MascotState state = _state->mascotState();
  const bool processing = _state->isProcessing();
  // Flags before the state: a state change then gives the figure its own, larger kick.
  _mascot->setSpeaking(_state->isSpeaking());
  _mascot->setListening(_state->isListening());
  _mascot->setThinking(processing);
  _mascot->setAudioLevel(_state->soundLevel());
  _mascot->setState(state);
  const IxaActionMeta meta = getIxaActionMeta(state);
  _statePill->setText(meta.emojiText() + QLatin1Char(' ') + meta.labelText());
  _waveform->setListening(_state->isListening());
  _waveform->setActive(_state->isSpeaking() || processing);
  // While processing, the waveform gets a steady 0.45 in place of the measured sound level, so it
  // keeps moving in silence; the mascot above still gets the real level.
  _waveform->setLevel(processing ? 0.45 : _state->soundLevel());
  // The cast holds because the constructor creates _responseArea as this type.
  static_cast<DynamicEnvironmentCards*>(_responseArea)->setInputs(responseInputs(*_state));
}

void IxaDesktopView::_applyTheme(bool isDark) {
  // Set only when the theme changes: a style sheet change repolishes every child.
  const QString ink = isDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#181A1C");
  const QString muted = isDark ? QStringLiteral("rgba(255,255,255,0.6)") : QStringLiteral("#6B7280");
  const QString surface = isDark ? QStringLiteral("#222528") : QStringLiteral("#FFFFFF");
  const QString border = isDark ? QStringLiteral("rgba(255,255,255,0.10)") : QStringLiteral("#E6E9EB");
  // The placeholders are, in order, page, surface, border, ink and muted text. Several rules share
  // %2, %3 and %4, so a changed value shows in the header, the pills and the state pill together.
  setStyleSheet(QStringLiteral("#desktopView{background:%1;}"
                               "#header{background:%2; border:1px solid %3; border-radius:20px;}"
                               "#companyBlock{background:transparent; border:none; text-align:left;}"
                               "#companyName, #companyArrow{color:%4;} #companyLine{color:%5;}"
                               "#pillRow QPushButton[iconColor]{color:%4; background:%2; border:1px solid %3; border-radius:17px; padding:0 12px;}"
                               "#statePill{color:%4; background:%2; border:1px solid rgba(42,157,92,0.42); border-radius:14px; padding:5px 14px;}")
                    .arg(isDark ? QStringLiteral("#181A1C") : QStringLiteral("#FFFFFF"), surface, border, ink, muted));
  // The scroller's edge takes the header's surface colour. QColor parses the "#RRGGBB" form used
  // for surface but not the rgba() form used for border, so surface has to stay in hex.
  _pillScroller->setEdgeColour(QColor(surface));
}

void IxaDesktopView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A full refresh clears the flag, so showing the view again after nothing was missed costs
  // nothing. If the window is still out of sight, refresh() leaves the flag set for the next show.
  if (_refreshWhileAway) refresh();
}

void IxaDesktopView::refresh() {
  // Nobody sees a minimised or hidden window, nor this view while the floating overlay replaces
  // it: it catches up when it shows again. The first refresh fills the views before they show.
  _refreshWhileAway = _styledDark && (!isVisible() || !FrameClock::windowInSight(this));
  // Nothing is queued for later: a catch-up reads all values afresh, so one refresh makes up for
  // however many were skipped.
  if (_refreshWhileAway) return;
  ProfileService& profile = ProfileService::instance();
  const bool isDark = profile.isDarkMode();
  const UserProfile& user = profile.profile();
  if (_styledDark != isDark) {
    _styledDark = isDark;
    _applyTheme(isDark);
  }
  _companyName->setText(user.company.name);
  _companyLine->setText(user.currentEstablishment + QStringLiteral(" · ") + user.friendlyUserName());

  const auto& services = MainScreenServices::instance();
  const int unreadFiles = services.unreadFileCount();
  const int files = services.cloudFileCount();
  const std::optional<QString> filesBadge = headerFilesBadge(unreadFiles, files);
  // With 3 unread files this reads "Mis Archivos", two spaces and "+3"; with no files the label
  // stands alone.
  _filesPill->setText(QStringLiteral("Mis Archivos") + (filesBadge ? QStringLiteral("  ") + *filesBadge : QString()));
  static_cast<RailTile*>(_filesTile)->setBadge(railFilesBadge(unreadFiles, files));

  const int unreadTeam = IxaTeamNotificationService::instance().totalUnreadCount();
  _teamPill->setText(teamPillLabel(unreadTeam));
  const QColor teamInk = unreadTeam > 0 ? kRed : kCyan;
  // The icon is made again when the unread count moves between zero and some, not for each further
  // message.
  if (teamInk != _teamPillInk) {
    _teamPillInk = teamInk;
    _teamPill->setIcon(IxaIcons::icon(IxaIcon::groups, teamInk, kPillIconSize));
  }
  _teamPill->setToolTip(teamPillTooltip(unreadTeam));
  // The pill's own sheet overrides just the text colour; background, border and padding still come
  // from the view's sheet. It is compared with the last one first, because setting a sheet
  // restyles the widget.
  const QString teamPillStyle =
      QStringLiteral("QPushButton{color:%1;}").arg(unreadTeam > 0 ? kRed.name() : QStringLiteral("#00B8D4"));
  if (teamPillStyle != _teamPillStyle) {
    _teamPillStyle = teamPillStyle;
    _teamPill->setStyleSheet(teamPillStyle);
  }
  static_cast<RailTile*>(_teamTile)->setBadge(railTeamBadge(unreadTeam));
  _teamTile->setToolTip(railTeamTooltip(unreadTeam));
  // Checked on each refresh, so a change of role in the profile shows or hides the tile without
  // rebuilding the rail.
  _adminTile->setVisible(isTeamRoleAdmin(user.role));
  _creditsPill->setText(creditsLabel(user.creditsBalance));

  // This icon stands for the mode a click leads to, the light one while the theme is dark, whereas
  // the mute button's icon below shows the present state.
  static_cast<RailTile*>(_themeButton)->setIcon(isDark ? IxaIcon::lightMode : IxaIcon::darkMode, isDark ? kAmber : kCyan);
  _themeButton->setToolTip(isDark ? QStringLiteral("Cambiar a Modo Claro") : QStringLiteral("Cambiar a Modo Oscuro"));
  const bool muted_ = _state->isMuted();
  static_cast<RailTile*>(_muteButton)->setIcon(muted_ ? IxaIcon::volumeOff : IxaIcon::volumeUp, muted_ ? kRed : kSoftWhite);
  _muteButton->setToolTip(muted_ ? QStringLiteral("Activar voz de Ixa") : QStringLiteral("Silenciar voz de Ixa"));

  _refreshStage();
  // The chat gets the message list as it stands now; this view does not track which messages are
  // new.
  _chat->refresh(_state->messages(), _state->isListening(), _state->isSpeaking());
}
