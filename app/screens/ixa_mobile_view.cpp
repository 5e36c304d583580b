/*
 * Builds the narrow layout once, then keeps it in step with the main screen's state object. Taps
 * and typed text go out to that object, to shared services or to the dialog callbacks; nothing is
 * decided here, and refresh() reads the results back. A refresh styles for the light or dark mode
 * first, then updates the bars and the stage, and places the body last, because placing needs the
 * new heights of the pill, the capsule and the response area. The figure and the capsule are
 * replaced rather than changed when their size or form differs. Sheets belong to the window and
 * are tied to this view by signals.
 */
#include "screens/ixa_mobile_view.h"

#include "mascot/ixa_action_meta.h"
#include "mascot/mascot_renderer.h"
#include "screens/ixa_mobile_side_menu.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "theme/focus_ring.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/chat/text_input_controller.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_text_line.h"
#include "widgets/common/ixa_overlay_sheet.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/common/ixa_state_pill.h"
#include "widgets/credits/credits_history_sheet.h"
#include "widgets/mascot/audio_waveform_widget.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {
const QColor kGreen(0x2A, 0x9D, 0x5C);
const QColor kCyan(0x00, 0xE5, 0xFF);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kAmber(0xFB, 0xBF, 0x24);
const QColor kSlate(0x47, 0x55, 0x69);
const QColor kGround(0x18, 0x1A, 0x1C);
constexpr int kTopBarHeight = 58;
constexpr int kCapsuleMaxWidth = 345;
// The figure is not made smaller than this. When the column still does not fit at this size,
// _placeBody hides the whole column.
constexpr int kLeastMascotSize = 60;
// Between the stage's column and the dock's row.
constexpr int kColumnGap = 8;

// A top-bar icon with an optional count badge over its top-right corner.
class TopBarButton : public QAbstractButton {
 public:
  static constexpr int kSide = 38;
  static constexpr int kBadgeTop = 5;
  // The badge hangs 5 px above and 6 px to the right of the 38 px tile, so the widget is 44 by 43
  // and the tile sits at its lower left. Changing either value also moves the icon, since it is
  // centred on the tile.
  static constexpr int kBadgeBeyond = 6;
  static constexpr int kIconSize = 22;

  TopBarButton() {
    setFixedSize(kSide + kBadgeBeyond, kSide + kBadgeTop);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on enter and leave; without it the hover tile in paintEvent could stay on
    // or fail to appear.
    setAttribute(Qt::WA_Hover);
  }
  // A monochrome icon in `color`: the status colours show on it.
  void setSymbol(IxaIcon symbol, const QColor& color) {
    _symbol = symbol;
    _color = color;
    update();
  }
  void setBadge(const QString& badge) {
    _badge = badge;
    update();
  }
  const QString& badge() const { return _badge; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, kBadgeTop, kSide, kSide);
    if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(127, 127, 127, 30));
      painter.drawRoundedRect(tile, 12, 12);
    }
    if (_symbol) {
      // The tile's centre is (19, 24), so the 22 px icon starts at (8, 13). Nothing is drawn until
      // setSymbol has been called, which for every button but the floating one happens in the
      // first refresh.
      const QPointF corner = tile.center() - QPointF(kIconSize / 2.0, kIconSize / 2.0);
      painter.drawPixmap(corner, IxaIcons::pixmap(*_symbol, _color, kIconSize, devicePixelRatioF()));
    }
    if (_badge.isEmpty()) return;
    painter.setFont(IxaTheme::font(9, QFont::ExtraBold));
    // The pill is the text plus 8 px, and at least 16 so that one digit still gives a circle. It
    // is held at the right edge and grows leftwards: a 20 px text gives a 28 px pill starting at x
    // 16.
    const int w = std::max(16, painter.fontMetrics().horizontalAdvance(_badge) + 8);
    const QRectF pill(width() - w, 0, w, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRed);
    painter.drawRoundedRect(pill, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, _badge);
  }

 private:
  std::optional<IxaIcon> _symbol;
  QColor _color;
  QString _badge;
};

// A tappable surface that holds other widgets.
QPushButton* tapSurface(const char* name) {
  auto* surface = new QPushButton;
  surface->setObjectName(QLatin1String(name));
  surface->setCursor(Qt::PointingHandCursor);
  return surface;
}

QLabel* capsuleChip(const QString& text, const QString& style) {
  QLabel* chip = IxaTextLine::make(text, 11, QFont::ExtraBold);
  chip->setStyleSheet(style);
  return chip;
}

// The stage box and the response area over it.
class MobileBody : public QWidget {
 public:
  // Empty until the view sets it, so both handlers below test it before calling.
  std::function<void()> onPlace;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (onPlace) onPlace();
  }
  // The response area grows while its panel pops up; it asks through a layout request.
  bool event(QEvent* event) override {
    // Placing runs before the base class sees the event. A request that leaves the figure's size
    // unchanged only moves things, as _placeBody rebuilds the figure just for a new size, so the
    // requests do not feed each other.
    if (event->type() == QEvent::LayoutRequest && onPlace) onPlace();
    return QWidget::event(event);
  }
};
}  // namespace

// The flags may be set together, and the order of the tests decides: processing, then speaking,
// then listening. Speaking and listening both true gives the speaking form.
IxaMobileView::CapsuleForm IxaMobileView::capsuleForm(bool isProcessing, bool isSpeaking, bool isListening) {
  if (isProcessing) return CapsuleForm::processing;
  if (isSpeaking) return CapsuleForm::speaking;
  return isListening ? CapsuleForm::listening : CapsuleForm::idle;
}

// Here listening comes first, before processing, unlike in capsuleForm. With both true the pill
// tells of listening while the capsule shows the processing form. The trailing dots are added only
// to the action's label.
QString IxaMobileView::statePillText(MascotState state, bool isListening, bool isProcessing) {
  if (isListening) return QStringLiteral("🎙️ Escuchando tu voz...");
  const IxaActionMeta meta = getIxaActionMeta(state);
  return meta.emojiText() + QLatin1Char(' ') + meta.labelText() + (isProcessing ? QStringLiteral("...") : QString());
}

QString IxaMobileView::capsuleProcessingText(const QString& phrase) {
  return phrase.isEmpty() ? QStringLiteral("Analizando tu solicitud...") : phrase;
}

// The phrase counts only while processing, so one left over from an earlier request does not show
// on the idle bar.
QString IxaMobileView::bottomBarText(bool isProcessing, const QString& phrase) {
  if (!isProcessing) return QStringLiteral("Escribir a Ixa...");
  return phrase.isEmpty() ? QStringLiteral("Procesando tu solicitud...") : phrase;
}

// Keeps what stands before the first space, so a name of two words greets with the first. A name
// without spaces is used whole, and an empty one leaves nothing between the greeting and the mark.
QString IxaMobileView::greeting(const QString& friendlyName) {
  return QStringLiteral("¡Hola, ") + friendlyName.section(QLatin1Char(' '), 0, 0) + QLatin1Char('!');
}

QString IxaMobileView::teamButtonTooltip(int unread) {
  // With unread messages the rail tile's wording is the same.
  return unread > 0 ? IxaDesktopView::railTeamTooltip(unread) : QStringLiteral("IXA Teams · Chat con el equipo");
}

// A body of 360 by 640 gives a figure of 313, a stage width of 332 and a box of 332 by 499 at x
// 14. The clamps hold the first two up on small bodies while the box keeps its true size: a body
// 200 wide has a stage width of 260 but a box of only 172. _placeBody uses that difference to
// shrink the figure.
IxaMobileView::StageMetrics IxaMobileView::stageMetrics(QSize body) {
  const int h = body.height();
  const int w = body.width();
  return {std::clamp(int(h * 0.49), 180, 345), std::clamp(w - 28, 260, 860), QRect(14, 0, std::max(0, w - 28), int(h * 0.78))};
}

IxaMobileView::IxaMobileView(IxaMainScreenState* state, IxaScreenDialogs dialogs, QWidget* parent)
    : QWidget(parent), _state(state), _dialogs(std::move(dialogs)) {
  setObjectName(QStringLiteral("mobileView"));
  // A plain QWidget subclass paints a style sheet background only with this attribute; without it
  // the page colour from _applyTheme would not show.
  setAttribute(Qt::WA_StyledBackground);
  IxaMainScreenState* s = _state;

  auto* body = new MobileBody;
  body->setObjectName(QStringLiteral("mobileBody"));
  _body = body;
  // The column and the response area are children of the body, which has no layout of its own.
  // _placeBody sets their geometry by hand, and that is what lets the area lie over the stage.
  _stageColumn = new QWidget(body);
  _stageColumn->setObjectName(QStringLiteral("stageColumn"));
  auto* column = new QVBoxLayout(_stageColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _statePill = new IxaStatePill;
  connect(_statePill, &QPushButton::clicked, this, [this, s] {
    IxaMascotWidget::showActionsSelector(this, s->mascotState(), [s](MascotState picked) { s->_onSelectMascotState(picked); });
  });
  column->addWidget(_statePill, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  // An empty holder for now. _mascotSize starts at 0, so the first _placeBody finds a different
  // size and creates the figure inside it.
  _mascotSlot = new QWidget;
  column->addWidget(_mascotSlot, 0, Qt::AlignHCenter);
  column->addSpacing(6);
  _capsuleSlot = new QWidget;
  _capsuleSlot->setObjectName(QStringLiteral("voiceCapsuleSlot"));
  auto* capsuleLayout = new QVBoxLayout(_capsuleSlot);
  capsuleLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_capsuleSlot, 0, Qt::AlignHCenter);
  auto* response = new DynamicEnvironmentCards(IxaDesktopView::responseInputs(*_state), body);
  response->setObjectName(QStringLiteral("responseArea"));
  _responseArea = response;
  // Set only after the pill, the column and the response area exist, because _placeBody uses all
  // three without testing them.
  body->onPlace = [this] { _placeBody(); };

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(_buildTopBar());
  page->addWidget(body, 1);
  page->addWidget(_buildBottomBar());

  // The unread count is kept by the service and not by the state object, so its changes need their
  // own way into refresh().
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this, &IxaMobileView::refresh);
  // The first refresh applies the theme, builds the capsule and, through _placeBody, creates the
  // figure. Both bars must exist by now, as it writes to their labels and buttons.
  refresh();
}

QWidget* IxaMobileView::_buildTopBar() {
  IxaMainScreenState* s = _state;
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("topBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(kTopBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 0, 4, 0);
  row->setSpacing(0);
  auto* person = new QPushButton;
  person->setObjectName(QStringLiteral("personButton"));
  person->setIcon(IxaIcons::icon(IxaIcon::person, kGreen, 22));
  person->setIconSize(QSize(22, 22));
  person->setCursor(Qt::PointingHandCursor);
  person->setFixedSize(38, 38);
  person->setToolTip(QStringLiteral("Mi Perfil"));
  connect(person, &QPushButton::clicked, this, &IxaMobileView::openSideMenu);
  row->addWidget(person);
  row->addSpacing(10);

  QPushButton* greetingBlock = tapSurface("greetingBlock");
  greetingBlock->setFlat(true);
  greetingBlock->setMinimumHeight(44);
  connect(greetingBlock, &QPushButton::clicked, this, [s] { s->_openCompanySelector(); });
  auto* lines = new QVBoxLayout(greetingBlock);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(1);
  _greeting = IxaTextLine::make(QString(), 14, QFont::ExtraBold, {}, true);
  _greeting->setObjectName(QStringLiteral("greeting"));
  _companyLine = IxaTextLine::make(QString(), 11, QFont::Bold, {}, true);
  _companyLine->setObjectName(QStringLiteral("companyLine"));
  lines->addWidget(_greeting);
  auto* companyRow = new QHBoxLayout;
  companyRow->setSpacing(4);
  auto* shop = new QLabel;
  shop->setPixmap(IxaIcons::pixmap(IxaIcon::store, kGreen, 13));
  companyRow->addWidget(shop);
  companyRow->addWidget(_companyLine, 1);
  lines->addLayout(companyRow);
  row->addWidget(greetingBlock, 1);

  // Makes a button, adds it at the right end of the row and runs the given action on a click. The
  // order of the calls below is therefore the order on screen.
  const auto button = [this, row](const char* name, std::function<void()> onTap) {
    auto* b = new TopBarButton;
    b->setObjectName(QLatin1String(name));
    connect(b, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    row->addWidget(b);
    return b;
  };
  TopBarButton* floating = button("floatingButton", [] { MainScreenServices::instance().enterFloatingCard(); });
  floating->setSymbol(IxaIcon::pictureInPicture, kCyan);
  floating->setToolTip(QStringLiteral("Flotar en Escritorio (Siempre visible)"));
  _themeButton = button("themeButton", [] { ProfileService::instance().toggleDarkMode(); });
  _muteButton = button("muteButton", [s] { s->_toggleMute(); });
  _teamButton = button("teamButton", [this] {
    MainScreenServices::instance().playPop();
    // Calling an empty std::function throws, so a missing callback is skipped; the pop sound plays
    // either way.
    if (_dialogs.openTeamWorkspace) _dialogs.openTeamWorkspace(QStringLiteral("chat"));
  });
  TopBarButton* chat = button("chatButton", [this] { openChatModal(); });
  chat->setToolTip(QStringLiteral("Abrir conversación"));
  return bar;
}

QWidget* IxaMobileView::_buildBottomBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("bottomBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 10, 14, 12);
  row->setSpacing(10);
  QPushButton* field = tapSurface("bottomField");
  field->setMinimumHeight(44);
  // The field is a button and takes no text itself. The filter lets eventFilter catch a typed
  // letter and carry it over to the conversation sheet.
  field->installEventFilter(this);
  _bottomField = field;
  auto* fieldRow = new QHBoxLayout(field);
  fieldRow->setContentsMargins(14, 0, 14, 0);
  fieldRow->setSpacing(8);
  fieldRow->addWidget(IxaTextLine::make(QStringLiteral("💬"), 13, QFont::Medium));
  _bottomText = IxaTextLine::make(QString(), 13, QFont::Medium, {}, true);
  _bottomText->setObjectName(QStringLiteral("bottomText"));
  fieldRow->addWidget(_bottomText, 1);
  connect(field, &QPushButton::clicked, this, &IxaMobileView::openChatModal);
  row->addWidget(field, 1);
  QPushButton* send = tapSurface("bottomSend");
  send->setText(QStringLiteral("➤"));
  send->setFixedSize(40, 40);
  send->setStyleSheet(QStringLiteral("QPushButton{color:white; background:#2A9D5C; border:none; border-radius:20px; font-size:16px;}"));
  connect(send, &QPushButton::clicked, this, &IxaMobileView::openChatModal);
  row->addWidget(send);
  return bar;
}

// Builds a new capsule for the current form; _refreshStage puts it in the slot and fills in the
// changing text and level. A click anywhere on it toggles the microphone in every form. The chips
// for cancel, stop and done are plain labels without actions of their own, so the state object
// must work out from its own state what the toggle means.
QWidget* IxaMobileView::_buildUnifiedVoiceAgentCapsule(bool isDark) {
  IxaMainScreenState* s = _state;
  const auto mic = [s] { s->_toggleMic(); };
  const CapsuleForm form = capsuleForm(s->isProcessing(), s->isSpeaking(), s->isListening());
  // These point into the capsule being replaced, which is about to be deleted. Clearing them keeps
  // _refreshStage from writing to dead widgets, because no form sets both: processing sets the
  // text, speaking and idle set the wave, and listening sets neither.
  _capsuleText = nullptr;
  _capsuleWave = nullptr;
  QPushButton* capsule = tapSurface("voiceCapsule");
  capsule->setProperty("form", int(form));
  capsule->setMaximumWidth(kCapsuleMaxWidth);
  connect(capsule, &QPushButton::clicked, this, mic);
  const QString chipStyle = QStringLiteral("color:white; background:rgba(255,255,255,0.18); border-radius:10px; padding:3px 9px;");
  switch (form) {
    case CapsuleForm::processing: {
      capsule->setFixedSize(kCapsuleMaxWidth, 48);
      capsule->setStyleSheet(QStringLiteral("#voiceCapsule{border:1.5px solid rgba(0,229,255,0.55); border-radius:24px;"
                                            " background:qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 %1, stop:1 %2);}")
                                 .arg(isDark ? QStringLiteral("#0F172A") : QStringLiteral("#047857"),
                                      isDark ? QStringLiteral("#1E293B") : QStringLiteral("#0D9488")));
      auto* row = new QHBoxLayout(capsule);
      row->setContentsMargins(16, 0, 10, 0);
      row->setSpacing(10);
      auto* spinner = new IxaProgressSpinner(16, 2, Qt::white);
      // Lets a press on the spinner reach the capsule beneath it.
      spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
      row->addWidget(spinner);
      _capsuleText = IxaTextLine::make(QString(), 12, QFont::Bold, {}, true);
      _capsuleText->setStyleSheet(QStringLiteral("color:white;"));
      row->addWidget(_capsuleText, 1);
      row->addWidget(capsuleChip(QStringLiteral("Cancelar"), chipStyle));
      break;
    }
    case CapsuleForm::speaking: {
      capsule->setFixedSize(kCapsuleMaxWidth, 48);
      capsule->setStyleSheet(QStringLiteral("#voiceCapsule{background:transparent; border:none;}"));
      auto* row = new QHBoxLayout(capsule);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(8);
      _capsuleWave = new AudioWaveformWidget(0, 36);
      _capsuleWave->setActive(true);
      // The wave has a tap handler of its own, so it gets the same action as the capsule around
      // it.
      _capsuleWave->setOnTap(mic);
      row->addWidget(_capsuleWave, 1);
      row->addWidget(capsuleChip(QStringLiteral("⏹ Parar"),
                                 QStringLiteral("color:white; border-radius:14px; padding:6px 12px;"
                                                " background:qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #EF4444, stop:1 #DC2626);")));
      break;
    }
    case CapsuleForm::idle: {
      // Wave, gap and pill, 74 px in all. These must match the wave's height, the stack's spacing
      // and the pill's fixed height below, and _placeBody reads the sum to find the room left for
      // the figure.
      capsule->setFixedSize(kCapsuleMaxWidth, 28 + 6 + 40);
      capsule->setStyleSheet(QStringLiteral("#voiceCapsule{background:transparent; border:none;}"));
      auto* stack = new QVBoxLayout(capsule);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(6);
      _capsuleWave = new AudioWaveformWidget(230, 28);
      _capsuleWave->setOnTap(mic);
      stack->addWidget(_capsuleWave, 0, Qt::AlignHCenter);
      QLabel* pill = IxaTextLine::make(QStringLiteral("🎙  Toca para hablar con Ixa"), 12.5, QFont::Bold);
      pill->setObjectName(QStringLiteral("talkPill"));
      pill->setFixedHeight(40);
      pill->setStyleSheet(QStringLiteral("color:white; border-radius:20px; padding:0 18px;"
                                         " background:qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #2A9D5C, stop:1 #1E7242);"));
      stack->addWidget(pill, 0, Qt::AlignHCenter);
      // The wave above only shows the voice; the pill is what the user presses.
      FocusRing::ringAround(capsule, pill, 20);
      break;
    }
    case CapsuleForm::listening: {
      capsule->setFixedSize(kCapsuleMaxWidth, 48);
      capsule->setStyleSheet(QStringLiteral("#voiceCapsule{border:none; border-radius:24px;"
                                            " background:qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #00E5FF, stop:1 #00B0FF);}"));
      auto* row = new QHBoxLayout(capsule);
      row->setContentsMargins(16, 0, 10, 0);
      row->setSpacing(10);
      QLabel* equaliser = IxaTextLine::make(QStringLiteral("≋"), 16, QFont::Bold);
      equaliser->setStyleSheet(QStringLiteral("color:black;"));
      row->addWidget(equaliser);
      QLabel* label = IxaTextLine::make(QStringLiteral("Escuchando... (Toca para enviar)"), 12, QFont::Bold, {}, true);
      label->setStyleSheet(QStringLiteral("color:black;"));
      row->addWidget(label, 1);
      row->addWidget(capsuleChip(QStringLiteral("Listo"), QStringLiteral("color:black; background:rgba(0,0,0,0.12); border-radius:10px; padding:3px 9px;")));
      break;
    }
  }
  return capsule;
}

// Sizes the figure first, then centres the column in its room, and last lays the response area
// along the bottom. It runs on resizes, on layout requests from the body and at the end of each
// refresh, so it must give the same result when nothing has changed.
void IxaMobileView::_placeBody() {
  const StageMetrics metrics = stageMetrics(_body->size());
  const QRect box = metrics.stageBox;
  auto* response = static_cast<DynamicEnvironmentCards*>(_responseArea);
  // The column shrinks, through the figure's size, to fit the box above the dock's row; where even
  // the least figure leaves no room it gives way to the dock.
  const int room = std::min(box.height(), _body->height() - 8 - response->dockHeight() - kColumnGap - box.y());
  // Everything in the column except the figure. The 4 and 6 repeat the spacings added in the
  // constructor and have to change together with them.
  const int fixedHeight = _statePill->sizeHint().height() + 4 + 6 + (_capsule ? _capsule->height() : 0);
  // The box size for a figure of 1 serves as the height per unit of size. With a room of 499, a
  // pill of 30 and the idle capsule of 74, 385 px remain; at 1.1 px per unit that would allow a
  // figure of 350. The result turns negative when the room is too small, and the lower limit below
  // catches that.
  const double fitted = (room - fixedHeight) / mascotBoxSize(1, false).height();
  // Stays at 1 until the box is narrower than the least stage width. A box of 172 against 260
  // scales the figure to about 0.66.
  const double widthScale = std::min(1.0, double(std::max(1, box.width())) / double(metrics.stageWidth));
  const double fittedAcross = box.width() / mascotBoxSize(1, false).width();
  // The smallest of three limits wins: the wished size scaled by width, the height left over, and
  // the box's width. The lower limit is applied last, so the figure may end up larger than the
  // room allows; the visibility test further down deals with that.
  const int mascotSize = std::max(kLeastMascotSize, int(std::min({metrics.mascotSize * widthScale, fitted, fittedAcross})));
  // The figure takes its size in its constructor, so a new size means a new widget. Comparing
  // first keeps ordinary refreshes from replacing it.
  if (mascotSize != _mascotSize) {
    _mascotSize = mascotSize;
    if (_mascot) {
      _mascot->hide();
      // Deletion waits for the event loop, so the old figure outlives the current call even if
      // that came from one of its own handlers. Hiding it first keeps the two from showing
      // together.
      _mascot->deleteLater();
    }
    IxaMainScreenState* s = _state;
    _mascot = new IxaMascotWidget(s->mascotState(), mascotSize, _mascotSlot);
    _mascot->setObjectName(QStringLiteral("mascot"));
    // The figure's box is a little taller than the figure for its halo.
    _mascotSlot->setFixedSize(_mascot->size());
    _mascot->setInteractive(true);
    _mascot->setOnTap([s] { s->_onMascotTap(); });
    _mascot->setOnStateSelected([s](MascotState picked) { s->_onSelectMascotState(picked); });
    // A child added to a parent that is already visible stays hidden until it is shown.
    _mascot->show();
    // A new figure knows only its action state; this gives it the speaking, listening and thinking
    // flags and the sound level.
    _refreshStage(_styledDark.value_or(false));
  }
  // As wide as the box: the pill, the figure and the capsule stand centred in it, whole.
  const int columnWidth = box.width();
  const int columnHeight = _stageColumn->sizeHint().height();
  // The height hint is read after the slot has taken the figure's size. A column that still needs
  // more than the room is hidden whole instead of being cut or covering the dock.
  _stageColumn->setVisible(columnHeight <= room);
  _stageColumn->setGeometry(box.x() + (box.width() - columnWidth) / 2, box.y() + std::max(0, (room - columnHeight) / 2),
                            columnWidth, columnHeight);
  // The area grows upwards from 8 px above the body's lower edge. In a body 640 high, a hint of
  // 200 puts it at y 432, while a hint of 900 is cut to 632 and starts at y 0.
  const int h = std::clamp(response->sizeHint().height(), 0, std::max(0, _body->height() - 8));
  response->setGeometry(14, _body->height() - 8 - h, std::max(0, _body->width() - 28), h);
  response->raise();
}

// Qt hands Tab up through the parents, so moves that start on this view's controls pass here. Each
// step lets the base class move the focus and repeats while it lands on a stage control whose
// centre lies under the visible response area. A control covered only at its edge keeps its turn.
// The count of the column's widgets bounds the loop, so it ends even when nothing else can take
// the focus.
bool IxaMobileView::focusNextPrevChild(bool next) {
  const auto underTheCard = [this](const QWidget* control) {
    return control && _responseArea->isVisible() && _stageColumn->isAncestorOf(control) &&
           _responseArea->geometry().contains(control->mapTo(_body, control->rect().center()));
  };
  // Each stage control at most once, then wherever the walk is.
  for (qsizetype passed = 0, stops = _stageColumn->findChildren<QWidget*>().size(); passed <= stops; ++passed) {
    // False means that there was nowhere to move, and the caller has to know it.
    if (!QWidget::focusNextPrevChild(next)) return false;
    if (!underTheCard(QApplication::focusWidget())) break;
  }
  return true;
}

void IxaMobileView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeBody();
}

void IxaMobileView::_applyTheme(bool isDark) {
  const QString ink = isDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#181A1C");
  const QString ground = isDark ? QStringLiteral("#181A1C") : QStringLiteral("#FFFFFF");
  const QString page = isDark ? QStringLiteral("#111315") : QStringLiteral("#F4F6F5");
  const QString surface = isDark ? QStringLiteral("#222528") : QStringLiteral("#FFFFFF");
  const QString border = isDark ? QStringLiteral("rgba(255,255,255,0.10)") : QStringLiteral("#E6E9EB");
  // One sheet on the view reaches the children by their object names, so renaming a widget loses
  // its style. The arguments fill %1 to %6 in order: ink, bar ground, page, surface, border and
  // the muted text of the bottom bar. The capsule is not covered, as it carries its own sheet.
  setStyleSheet(QStringLiteral("#mobileView{background:%3;}"
                               "#topBar{background:%2; border-bottom:1px solid %5;}"
                               "#personButton{background:rgba(42,157,92,0.14); border:none; border-radius:12px; font-size:18px;}"
                               "#greetingBlock{background:transparent; border:none; text-align:left;}"
                               "#greeting{color:%1;} #companyLine{color:#2A9D5C;}"
                               "#bottomBar{background:%2; border-top:1px solid %5;}"
                               "#bottomField{background:%4; border:1px solid %5; border-radius:22px; text-align:left;}"
                               "#bottomText{color:%6;}"
                               "#statePill{color:%1; background:%4; border:1px solid %5; border-radius:14px; padding:5px 14px;}"
                               "#statePill[active=\"true\"]{border:1px solid rgba(0,229,255,0.55);}")
                    .arg(ink, ground, page, surface, border,
                         isDark ? QStringLiteral("rgba(255,255,255,0.6)") : QStringLiteral("#6B7280")));
}

void IxaMobileView::_refreshTopBar(bool isDark) {
  const UserProfile& user = ProfileService::instance().profile();
  _greeting->setText(greeting(user.friendlyUserName()));
  _companyLine->setText(user.company.name + QStringLiteral(" · ") + user.currentEstablishment + QStringLiteral(" ▾"));
  const QColor ink = isDark ? QColor(Qt::white) : kGround;
  // The field holds the base type because TopBarButton is known only in this source file. The cast
  // relies on _buildTopBar having created the button, as do the two below.
  auto* theme = static_cast<TopBarButton*>(_themeButton);
  // The icon shows the mode that a tap leads to, not the current one: the light symbol in amber
  // while dark, the dark symbol in slate while light.
  theme->setSymbol(isDark ? IxaIcon::lightMode : IxaIcon::darkMode, isDark ? kAmber : kSlate);
  theme->setToolTip(isDark ? QStringLiteral("Cambiar a Modo Claro") : QStringLiteral("Cambiar a Modo Oscuro"));
  const bool muted = _state->isMuted();
  static_cast<TopBarButton*>(_muteButton)->setSymbol(muted ? IxaIcon::volumeOff : IxaIcon::volumeUp, muted ? kRed : ink);
  _muteButton->setToolTip(muted ? QStringLiteral("Activar voz") : QStringLiteral("Silenciar voz"));
  const int unread = IxaTeamNotificationService::instance().totalUnreadCount();
  auto* team = static_cast<TopBarButton*>(_teamButton);
  team->setSymbol(IxaIcon::groups, unread > 0 ? kGreen : ink);
  // An empty text makes paintEvent leave the badge out, so it disappears when the count returns to
  // zero.
  team->setBadge(unread > 0 ? IxaDesktopView::railTeamBadge(unread).text : QString());
  team->setToolTip(teamButtonTooltip(unread));
  // This button has no field of its own and is found by its object name, which must stay the one
  // given in _buildTopBar.
  for (auto* button : findChildren<TopBarButton*>(QStringLiteral("chatButton"))) button->setSymbol(IxaIcon::chat, ink);
}

void IxaMobileView::_refreshStage(bool isDark) {
  IxaMainScreenState* s = _state;
  _statePill->setText(statePillText(s->mascotState(), s->isListening(), s->isProcessing()));
  _statePill->setActive(s->isSpeaking() || s->isListening());
  // There is no figure during the first refresh. _placeBody creates it afterwards and calls this
  // method again to fill it in.
  if (_mascot) {
    _mascot->setState(s->mascotState());
    _mascot->setSpeaking(s->isSpeaking());
    _mascot->setListening(s->isListening());
    _mascot->setThinking(s->isProcessing());
    _mascot->setAudioLevel(s->soundLevel());
  }
  const CapsuleForm form = capsuleForm(s->isProcessing(), s->isSpeaking(), s->isListening());
  // An empty _capsuleForm differs from every form, so resetting it forces a rebuild. While the
  // form stays the same the capsule is kept and only its text and level change, which spares the
  // spinner and the wave a restart at each refresh.
  if (form != _capsuleForm || !_capsule) {
    if (_capsule) {
      _capsuleSlot->layout()->removeWidget(_capsule);
      _capsule->hide();
      // A refresh may run inside the capsule's own click, so the old one must outlive that signal;
      // it is deleted once control is back in the event loop.
      _capsule->deleteLater();
    }
    _capsuleForm = form;
    _capsule = _buildUnifiedVoiceAgentCapsule(isDark);
    _capsuleSlot->layout()->addWidget(_capsule);
  }
  if (_capsuleText) _capsuleText->setText(capsuleProcessingText(s->processingPhrase()));
  if (_capsuleWave) _capsuleWave->setLevel(s->soundLevel());
  _bottomText->setText(bottomBarText(s->isProcessing(), s->processingPhrase()));
  static_cast<DynamicEnvironmentCards*>(_responseArea)->setInputs(IxaDesktopView::responseInputs(*_state));
}

void IxaMobileView::refresh() {
  const bool isDark = ProfileService::instance().isDarkMode();
  // An empty optional also compares as different, so the first call styles the view in either
  // mode. Later calls skip the style sheet unless the mode has changed, since setting it restyles
  // all the children.
  if (_styledDark != isDark) {
    _styledDark = isDark;
    _applyTheme(isDark);
    // The capsule's gradients follow the mode.
    _capsuleForm.reset();
  }
  _refreshTopBar(isDark);
  _refreshStage(isDark);
  if (_chatSheet) _chatSheet->refresh(_state->messages(), _state->isListening(), _state->isSpeaking());
  _placeBody();
}

void IxaMobileView::openChatModal() {
  // One conversation sheet at a time. The pointer clears itself when the panel is destroyed, and
  // after that the sheet can be opened again.
  if (_chatSheet) return;
  IxaMainScreenState* s = _state;
  auto* panel = new ChatPanel(s->inputController(), {[s] { s->_toggleMic(); }, [s](QString text) { s->_sendMessage(text); },
                                                     [s](QString text) { s->_sendMessage(text); }, _dialogs.openCatalogue,
                                                     [s](QString messageId) { s->_askAgain(messageId); }});
  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("chatSheet"));
  sheet->setAttribute(Qt::WA_StyledBackground);
  sheet->setStyleSheet(QStringLiteral("#chatSheet{background:%1; border-top-left-radius:28px; border-top-right-radius:28px;}")
                           .arg(ProfileService::instance().isDarkMode() ? QStringLiteral("#181A1C") : QStringLiteral("#FFFFFF")));
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(10, 14, 10, 8);
  layout->addWidget(panel);
  _chatSheet = panel;
  // Full width and 85 percent of the window's height: a window of 360 by 800 gets a sheet of 360
  // by 680.
  auto* overlay = _overWindow(new IxaOverlaySheet(window(), sheet, IxaOverlaySheet::Edge::bottom,
                                                  [](QSize host) { return QSize(host.width(), int(host.height() * 0.85)); }));
  overlay->setObjectName(QStringLiteral("chatSheetOverlay"));
  // Shows the conversation so far at once; later changes arrive through refresh() for as long as
  // the panel lives.
  panel->refresh(s->messages(), s->isListening(), s->isSpeaking());
  panel->input()->setFocus();
}

void IxaMobileView::takeTyping() {
  // The draft lives in the state object's input controller, which the panel shares, so it outlasts
  // a closed sheet. Opening the sheet sets _chatSheet, and the test below then picks its input.
  if (!_chatSheet && !_state->inputController()->text().isEmpty()) openChatModal();
  if (_chatSheet)
    _chatSheet->input()->setFocus();
  else
    _bottomField->setFocus();
}

bool IxaMobileView::eventFilter(QObject* watched, QEvent* event) {
  // A letter typed on the bar's field is the start of a question: it goes on in the sheet. Keys
  // that type nothing (Tab, arrows) pass by, and Space and Enter press the field as a tap does.
  if (watched == _bottomField && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // The letter a counts as typing. A space does not, nor does Tab, whose text is not printable,
    // nor a letter held with Ctrl, Alt or Meta, so shortcuts and button presses keep their
    // meaning.
    const bool typing = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing) {
      openChatModal();
      // The original event is still being delivered to the field, so a copy goes to the sheet's
      // input. sendEvent delivers at once and does not take ownership, hence the unique_ptr.
      // Returning true keeps the field from handling the same key.
      const std::unique_ptr<QKeyEvent> typed(key->clone());
      QCoreApplication::sendEvent(_chatSheet->input(), typed.get());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The dialog callbacks are copied into the menu, while the chat and credits entries call back into
// this view. The menu cannot close itself: it emits closeRequested, and the overlay around it is
// what gets dismissed. Its width is 86 percent of the window up to 340, so 309 in a window of 360
// and 340 in one of 400.
void IxaMobileView::openSideMenu() {
  IxaMainScreenState* s = _state;
  IxaMobileSideMenu::Actions actions;
  actions.openCompanySelector = [s] { s->_openCompanySelector(); };
  actions.openCloudHub = _dialogs.openCloudHub;
  actions.openCatalogue = _dialogs.openCatalogue;
  actions.openChat = [this] { openChatModal(); };
  actions.openCreditsHistory = [this] { showCreditsHistoryModal(); };
  actions.openUpdate = _dialogs.openUpdateDialog;
  actions.openStudio = _dialogs.openTeamStudio;
  auto* menu = new IxaMobileSideMenu(std::move(actions));
  auto* overlay = _overWindow(new IxaOverlaySheet(window(), menu, IxaOverlaySheet::Edge::left, [](QSize host) {
    return QSize(std::min(340, int(host.width() * 0.86)), host.height());
  }));
  overlay->setObjectName(QStringLiteral("sideMenuOverlay"));
  connect(menu, &IxaMobileSideMenu::closeRequested, overlay, &IxaOverlaySheet::dismiss);
}

ChatPanel* IxaMobileView::chatSheet() const { return _chatSheet; }

// Reaches each sheet that passed through _overWindow without keeping a list of them; with none
// open the signal does nothing.
void IxaMobileView::closeSheets() { emit sheetsClosing(); }

void IxaMobileView::showCreditsHistoryModal() { _overWindow(CreditsHistorySheet::open(window())); }

// Any sheet opened from this view has to pass through here. It is handed the window and not this
// view, so without these connections it could stay open holding callbacks into a layout that is
// gone.
IxaOverlaySheet* IxaMobileView::_overWindow(IxaOverlaySheet* sheet) {
  // Over the window, as every sheet, so a notice the screen raises later stays under its backdrop;
  // it closes with this layout, whose actions it holds, when the window widens.
  connect(this, &QObject::destroyed, sheet, &IxaOverlaySheet::dismiss);
  connect(this, &IxaMobileView::sheetsClosing, sheet, &IxaOverlaySheet::dismiss);
  return sheet;
}
