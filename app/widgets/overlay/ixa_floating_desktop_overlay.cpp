/*
 * Arranges a mascot, an unread pill, a reply bubble and one bottom control over a background of
 * the key colour, and turns clicks, drags and typing into config callbacks or window service
 * calls. setConfig and the state's changed signal both end in _refresh, which updates the bubble
 * and the bottom control and then has _layOut place them. The bottom control is either the status
 * pill, replaced when its kind changes, or the write box, built once and then hidden and shown.
 * Mouse events of the mascot and Escape in the input are handled first in eventFilter.
 */
#include "widgets/overlay/ixa_floating_desktop_overlay.h"

#include "services/team/ixa_team_notification_service.h"
#include "services/window/desktop_window_service.h"
#include "widgets/common/elided_lines.h"
#include "widgets/common/ixa_icons.h"
#include "widgets/common/ixa_progress_spinner.h"
#include "widgets/mascot/ixa_mascot_widget.h"
#include "widgets/overlay/alpha_threshold_effect.h"
#include "widgets/overlay/caret_line_edit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleHints>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kMascotSize = 196;
constexpr int kHoverTipMs = 600;
constexpr int kMascotTop = 8;
constexpr int kPillTop = 10;
constexpr int kPillRight = 14;
constexpr int kBubbleSide = 10;
// Leaves room for the control under the bubble: a pill of the minimum height, 32, standing 8 above
// the lower edge reaches up to 40, so 4 pixels stay free between the two.
constexpr int kBubbleBottom = 44;
constexpr int kControlBottom = 8;
constexpr QSize kWriteBox{268, 34};
constexpr int kPillRadius = 16;

const QColor kGreen(0x2A, 0x9D, 0x5C);
const QColor kCyan(0x00, 0xE5, 0xFF);
const QColor kAmber(0xF5, 0x9E, 0x0B);

const char* const kChatPath = "M20 2H4c-1.1 0-2 .9-2 2v18l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2z";
const char* const kKeyboardPath =
    "M20 5H4c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V7c0-1.1-.9-2-2-2zM11 8h2v2h-2zm0 3h2v2h-2zM8 8h2v2H8zm0 "
    "3h2v2H8zm-1 2H5v-2h2zm0-3H5V8h2zm9 7H8v-2h8zm0-4h-2v-2h2zm0-3h-2V8h2zm3 3h-2v-2h2zm0-3h-2V8h2z";
const char* const kExpandPath = "M21 11V3h-8l3.29 3.29-10 10L3 13v8h8l-3.29-3.29 10-10z";
const char* const kWavePath = "M7 18h2V6H7v12zm4 4h2V2h-2v20zm-8-8h2v-4H3v4zm12 4h2V6h-2v12zm4-8v4h2v-4h-2z";
const char* const kSpeakerPath = "M3 9v6h4l5 5V4L7 9H3zm13.5 3c0-1.77-1.02-3.29-2.5-4.03v8.05c1.48-.73 2.5-2.25 2.5-4.02z";
const char* const kArrowUpPath = "M4 12l1.41 1.41L11 7.83V20h2V7.83l5.58 5.59L20 12l-8-8-8 8z";

// Made without a parent, as are the icon buttons: the layout it is added to hands it to the widget
// that then owns it.
QLabel* iconLabel(const char* path, const QColor& colour, int size) {
  auto* label = new QLabel;
  label->setPixmap(IxaIcons::pathPixmap(path, colour, size));
  label->setFixedSize(size, size);
  return label;
}

QPushButton* iconButton(const QIcon& icon, int size, const QString& objectName) {
  auto* button = new QPushButton;
  button->setObjectName(objectName);
  button->setIcon(icon);
  button->setIconSize(QSize(size, size));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:2px;}"));
  return button;
}

QIcon pathIcon(const char* path, const QColor& colour, int size) { return QIcon(IxaIcons::pathPixmap(path, colour, size)); }

// Each control gets hard edges of its own: one filter over the whole overlay would run again on
// every mascot frame.
void hardenEdges(QWidget* control) { control->setGraphicsEffect(new AlphaThresholdEffect(control)); }

// The background rule goes by object name, so it colours the frame alone and the labels inside
// stay transparent.
QString pillStyle() {
  return QStringLiteral("#floatingStatusPill{background:rgba(15,23,42,235);border-radius:%1px;}"
                        "QLabel{color:white;font-size:12px;font-weight:600;background:transparent;}")
      .arg(kPillRadius);
}

// A tap on the pill outside its own buttons.
class TappablePill : public QFrame {
 public:
  explicit TappablePill(std::function<void()> onTap) : _onTap(std::move(onTap)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must still lie inside the pill, so a press can be called off by moving away
    // before letting go. An empty callback, as the idle pill has, makes the tap do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
};
}  // namespace

IxaFloatingDesktopOverlay::IxaFloatingDesktopOverlay(Config config, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _state(_config.messages) {
  setObjectName(QStringLiteral("floatingDesktopOverlay"));
  _mascot = new IxaMascotWidget(_config.state, kMascotSize, this);
  _mascot->setCompact(true);
  _mascot->setInteractive(false);
  // The figure's edges are made hard on each frame as it goes over the key colour.
  _mascot->setFigureFilter(&AlphaThresholdEffect::applyOver);
  // The first release of a double click is no tap: a tap acts once no second click followed.
  _mascot->setOnTap([this] {
    // The double click branch of eventFilter cancels this wait, so a double click does not reach
    // the microphone as well.
    _pendingMascotTap.arm(QGuiApplication::styleHints()->mouseDoubleClickInterval(), [this] {
      // Reads _config when the wait ends, not when the tap came, so a config set in between
      // supplies the callback.
      if (_config.onMic) _config.onMic();
    });
  });
  // eventFilter starts this timer when the pointer enters the mascot and stops it on leave or on a
  // left press, so the tip needs 600 ms of hovering without a click.
  _hoverTip.setSingleShot(true);
  _hoverTip.setInterval(kHoverTipMs);
  connect(&_hoverTip, &QTimer::timeout, this, [this] {
    QToolTip::showText(QCursor::pos(), QStringLiteral("Clic para hablar con Ixa · Arrastra para mover · Doble clic para expandir"),
                       _mascot);
  });
  // From here on eventFilter sees the mascot's events before the mascot does and can hold them
  // back.
  _mascot->installEventFilter(this);

  _unreadPill = new QPushButton(this);
  _unreadPill->setObjectName(QStringLiteral("floatingUnreadPill"));
  _unreadPill->setIcon(pathIcon(kChatPath, Qt::white, 14));
  _unreadPill->setIconSize(QSize(14, 14));
  _unreadPill->setCursor(Qt::PointingHandCursor);
  _unreadPill->setStyleSheet(QStringLiteral(
      "QPushButton{background:#EF4444;color:white;border:none;border-radius:11px;padding:3px 9px;font-size:12px;font-weight:700;}"));
  connect(_unreadPill, &QPushButton::clicked, this, &IxaFloatingDesktopOverlay::_onUnreadPillTapped);
  hardenEdges(_unreadPill);

  _bubble = new QFrame(this);
  _bubble->setObjectName(QStringLiteral("floatingReplyBubble"));
  _bubble->setStyleSheet(QStringLiteral("#floatingReplyBubble{background:#0F172A;border-radius:14px;}"
                                        "QLabel{color:white;font-size:12px;background:transparent;}"));
  auto* bubbleLayout = new QVBoxLayout(_bubble);
  bubbleLayout->setContentsMargins(12, 8, 6, 10);
  bubbleLayout->setSpacing(6);
  auto* bubbleRow = new QHBoxLayout;
  _bubbleLabel = new QLabel;
  _bubbleLabel->setObjectName(QStringLiteral("floatingBubbleText"));
  _bubbleLabel->setTextFormat(Qt::PlainText);
  _bubbleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Its width is the bubble's room, never its text's: a line cut to that room would otherwise
  // push the label under the bubble's edge.
  _bubbleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* closeBubble = iconButton(IxaIcons::icon(IxaIcon::close, QColor(255, 255, 255, 200), 16), 16,
                                 QStringLiteral("floatingBubbleClose"));
  connect(closeBubble, &QPushButton::clicked, this, [this] { _state.closeBubble(); });
  bubbleRow->addWidget(_bubbleLabel, 1);
  bubbleRow->addWidget(closeBubble, 0, Qt::AlignTop);
  bubbleLayout->addLayout(bubbleRow);
  _reportChip = new QPushButton(QStringLiteral("Ver reporte completo"));
  _reportChip->setObjectName(QStringLiteral("floatingReportChip"));
  _reportChip->setIcon(pathIcon(kExpandPath, Qt::white, 12));
  _reportChip->setCursor(Qt::PointingHandCursor);
  _reportChip->setStyleSheet(QStringLiteral(
      "QPushButton{background:#2A9D5C;color:white;border:none;border-radius:10px;padding:3px 10px;font-size:11px;font-weight:700;}"));
  connect(_reportChip, &QPushButton::clicked, this, [] { DesktopWindowService::instance().exitFloatingMode(); });
  bubbleLayout->addWidget(_reportChip, 0, Qt::AlignLeft);
  hardenEdges(_bubble);

  // An opened bubble, its timeout and a switch of writing mode all reach the widgets through this
  // one signal.
  connect(&_state, &FloatingOverlayState::changed, this, &IxaFloatingDesktopOverlay::_refresh);
  connect(&IxaTeamNotificationService::instance(), &IxaTeamNotificationService::changed, this,
          &IxaFloatingDesktopOverlay::_refreshUnreadPill);
  // Runs _layOut, so the mascot and the bubble must exist by now. There is no status pill yet,
  // which _layOut allows for.
  _refreshUnreadPill();
  // Comes last because it uses the widgets made above. The state was built from these same
  // messages, so their latest reply counts as seen and opens no bubble here.
  setConfig(_config);
}

IxaFloatingDesktopOverlay::~IxaFloatingDesktopOverlay() = default;

void IxaFloatingDesktopOverlay::setConfig(Config config) {
  // Replaced before anything else, because _refresh, which adoptMessages can already set off
  // through changed, reads the new flags and texts.
  _config = std::move(config);
  _mascot->setState(_config.state);
  _mascot->setSpeaking(_config.isSpeaking);
  _mascot->setListening(_config.isListening);
  _mascot->setThinking(_config.isProcessing);
  _mascot->setAudioLevel(_config.soundLevel);
  _state.adoptMessages(_config.messages);
  // Needed even when adoptMessages emitted nothing: the listening, processing and speaking flags
  // can change without a new reply.
  _refresh();
}

QString IxaFloatingDesktopOverlay::unreadPillText(int unread) {
  if (unread < 1) return {};
  // 9 shows as "9", 10 and more as "9+". The empty text for counts below 1 is what hides the pill.
  return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}

void IxaFloatingDesktopOverlay::_refreshUnreadPill() {
  const QString text = unreadPillText(IxaTeamNotificationService::instance().totalUnreadCount());
  _unreadPill->setVisible(!text.isEmpty());
  _unreadPill->setText(text);
  // The size has to follow the new text before _layOut runs, since the pill is placed by its width
  // from the right edge.
  _unreadPill->adjustSize();
  _layOut();
}

void IxaFloatingDesktopOverlay::_onUnreadPillTapped() {
  auto& notifications = IxaTeamNotificationService::instance();
  // With no banner up, group 1 is requested.
  const qint64 groupId = notifications.banner() ? notifications.banner()->groupId : 1;
  if (notifications.onOpenChannelRequested) notifications.onOpenChannelRequested(groupId);
}

void IxaFloatingDesktopOverlay::_refresh() {
  _bubble->setVisible(_state.isBubbleShown());
  if (_state.bubbleText()) {
    // Cut to the room the bubble's layout gives the label beside its close button, in the font its
    // style sheet gives it.
    _bubble->setFixedWidth(width() - 2 * kBubbleSide);
    // Qt applies style sheets and layouts late, often not before the widget is shown. Forcing both
    // here makes the measured width and font the ones the label is shown with.
    _bubble->ensurePolished();
    _bubble->layout()->activate();
    const int textWidth = _bubbleLabel->contentsRect().width();
    // The floor of 40 pixels covers an overlay that is still tiny, where the label's room can be
    // zero. The text takes at most three lines.
    _bubbleLabel->setText(cutToLines(*_state.bubbleText(), _bubbleLabel->font(), std::max(textWidth, 40), 3));
  }
  _reportChip->setVisible(_state.bubbleHasCards());
  if (_state.isWriting()) {
    // Deleted later, not at once: the click that opens writing mode comes from a button inside
    // this pill, and its signal is still being handled.
    if (_statusPill) _statusPill->deleteLater();
    // Forces a new pill when writing ends. With the old kind kept, _buildSubtleFloatingPill could
    // hold on to a pill that is already due for deletion.
    _statusKind.clear();
    _buildFloatingWriteBox();
    _writeBox->show();
  } else {
    // Hidden, not deleted, so text left by closing the box is there again when it reopens.
    if (_writeBox) _writeBox->hide();
    _buildSubtleFloatingPill();
  }
  _layOut();
}

void IxaFloatingDesktopOverlay::_buildSubtleFloatingPill() {
  // The order ranks the flags: listening wins over processing, and processing over speaking. With
  // listening and speaking both set, the pill says "Escuchando...".
  const QString kind = _config.isListening ? QStringLiteral("listening")
                       : _config.isProcessing ? QStringLiteral("processing")
                       : _config.isSpeaking   ? QStringLiteral("speaking")
                                              : QStringLiteral("idle");
  // Each config update passes here, also one that only changes the sound level. Keeping a pill of
  // the same kind spares the rebuild and keeps its buttons alive between press and release.
  if (_statusPill && kind == _statusKind) return;
  // The old pill may be the one whose tap is running: its callback can lead the host to call
  // setConfig, and so get here, before mouseReleaseEvent has returned.
  if (_statusPill) _statusPill->deleteLater();
  _statusKind = kind;
  // Looks up the callback at the tap, so a pill kept across config updates still calls the current
  // one.
  const auto onMic = [this] {
    if (_config.onMic) _config.onMic();
  };
  // The idle pill takes no tap of its own; only its write and expand buttons act.
  auto* pill = new TappablePill(kind == QStringLiteral("idle") ? std::function<void()>() : std::function<void()>(onMic));
  pill->setObjectName(QStringLiteral("floatingStatusPill"));
  pill->setStyleSheet(pillStyle());
  // A style sheet draws square corners on a box lower than twice its radius.
  pill->setMinimumHeight(2 * kPillRadius);
  pill->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(6);
  const auto keyboardButton = [this](const QString& name) {
    auto* button = iconButton(pathIcon(kKeyboardPath, Qt::white, 16), 16, name);
    connect(button, &QPushButton::clicked, this, &IxaFloatingDesktopOverlay::_openWritingMode);
    return button;
  };
  if (kind == QStringLiteral("listening")) {
    row->addWidget(iconLabel(kWavePath, kCyan, 16));
    row->addWidget(new QLabel(QStringLiteral("Escuchando...")));
    row->addWidget(keyboardButton(QStringLiteral("floatingKeyboard")));
  } else if (kind == QStringLiteral("processing")) {
    row->addWidget(new IxaProgressSpinner(14, 2, kAmber));
    row->addWidget(new QLabel(QStringLiteral("Analizando...")));
  } else if (kind == QStringLiteral("speaking")) {
    row->addWidget(iconLabel(kSpeakerPath, kGreen, 16));
    row->addWidget(new QLabel(QStringLiteral("Hablando...")));
  } else {
    auto* write = iconButton(pathIcon(kKeyboardPath, Qt::white, 16), 16, QStringLiteral("floatingWrite"));
    write->setText(QStringLiteral("Escribir..."));
    write->setToolTip(QStringLiteral("Escribir a Ixa"));
    write->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:white;font-size:12px;font-weight:600;}"));
    connect(write, &QPushButton::clicked, this, &IxaFloatingDesktopOverlay::_openWritingMode);
    auto* expand = iconButton(pathIcon(kExpandPath, kGreen, 16), 16, QStringLiteral("floatingExpand"));
    expand->setToolTip(QStringLiteral("Abrir ventana completa"));
    connect(expand, &QPushButton::clicked, this, [] { DesktopWindowService::instance().exitFloatingMode(); });
    row->addWidget(write);
    row->addSpacing(8);
    row->addWidget(expand);
  }
  // setParent leaves a widget hidden, hence the show() below. The position is still unset at that
  // point; _refresh calls _layOut right after this method, before the event loop can paint.
  pill->setParent(this);
  hardenEdges(pill);
  pill->adjustSize();
  pill->show();
  _statusPill = pill;
}

void IxaFloatingDesktopOverlay::_buildFloatingWriteBox() {
  // Built on first use and kept, so the input, its text and its connections last across later
  // openings.
  if (_writeBox) return;
  _writeBox = new QFrame(this);
  _writeBox->setObjectName(QStringLiteral("floatingWriteBox"));
  _writeBox->setFixedSize(kWriteBox);
  _writeBox->setStyleSheet(QStringLiteral("#floatingWriteBox{background:rgba(15,23,42,240);border:none;"
                                          "border-bottom:2px solid #2A9D5C;border-radius:8px;}"));
  auto* row = new QHBoxLayout(_writeBox);
  row->setContentsMargins(8, 2, 5, 2);
  row->setSpacing(4);
  row->addWidget(iconLabel(kKeyboardPath, QColor(255, 255, 255, 190), 16));
  _input = new CaretLineEdit(QColor(0x2A, 0x9D, 0x5C));
  _input->setObjectName(QStringLiteral("floatingWriteInput"));
  _input->setPlaceholderText(QStringLiteral("Escribe a Ixa..."));
  _input->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:white;font-weight:700;"
                                       "font-size:12px;selection-background-color:#2A9D5C;}"));
  QPalette palette = _input->palette();
  // Dimmer than the typed text: alpha 120 of 255 is about 47% white.
  palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 120));
  _input->setPalette(palette);
  // Brings the input's key presses to eventFilter, where Escape closes the box.
  _input->installEventFilter(this);
  // Also fires for the clear() in _submitFloatingText, which reports an empty text to the mascot.
  connect(_input, &QLineEdit::textChanged, this, [](const QString& text) { IxaMascotWidget::notifyUserTyping(text); });
  connect(_input, &QLineEdit::returnPressed, this, &IxaFloatingDesktopOverlay::_submitFloatingText);
  row->addWidget(_input, 1);
  auto* close = iconButton(IxaIcons::icon(IxaIcon::close, QColor(255, 255, 255, 190), 16), 16,
                           QStringLiteral("floatingWriteClose"));
  connect(close, &QPushButton::clicked, this, &IxaFloatingDesktopOverlay::_closeWritingMode);
  row->addWidget(close);
  auto* send = iconButton(pathIcon(kArrowUpPath, Qt::white, 14), 14, QStringLiteral("floatingWriteSend"));
  send->setFixedSize(24, 24);
  send->setStyleSheet(QStringLiteral("QPushButton{border:none;background:#2A9D5C;border-radius:12px;}"));
  connect(send, &QPushButton::clicked, this, &IxaFloatingDesktopOverlay::_submitFloatingText);
  row->addWidget(send);
  hardenEdges(_writeBox);
}

void IxaFloatingDesktopOverlay::_openWritingMode() {
  // The changed signal runs _refresh before this call returns, so the write box and its input
  // exist by the time the focus is set below.
  _state.openWriting();
  // The overlay can be destroyed while the coroutine waits, so it holds a guarded pointer. It goes
  // in as a parameter because the coroutine keeps copies of its parameters, while captures would
  // die with the temporary lambda.
  QPointer<IxaFloatingDesktopOverlay> self(this);
  // The host brings the overlay to the front first, so the keyboard reaches it.
  [](QPointer<IxaFloatingDesktopOverlay> overlay) -> QCoro::Task<void> {
    co_await DesktopWindowService::instance().focusWindow();
    // Everything is checked again after the wait: the overlay may be gone, or the user may have
    // closed writing mode meanwhile.
    if (overlay && overlay->_input && overlay->_state.isWriting()) overlay->_input->setFocus(Qt::OtherFocusReason);
  }(self);
}

void IxaFloatingDesktopOverlay::_closeWritingMode() {
  // Focus is dropped first, because hiding an input that has it makes Qt pass the focus on to
  // another widget.
  if (_input) _input->clearFocus();
  _state.closeWriting();
}

void IxaFloatingDesktopOverlay::_submitFloatingText() {
  // Taken before clear() empties the input. Typing "  hola " sends "hola": submit does the
  // trimming and returns nothing for blanks.
  const QString typed = _input ? _input->text() : QString();
  if (!typed.trimmed().isEmpty() && _input) _input->clear();
  if (_input) _input->clearFocus();
  // Ends writing mode too, so the box is already hidden when onSend runs.
  const std::optional<QString> text = _state.submit(typed);
  if (text && _config.onSend) _config.onSend(*text);
}

QString IxaFloatingDesktopOverlay::cutToLines(const QString& text, const QFont& font, int width, int lines) {
  // The line breaks are real characters, which the plain text bubble label shows as separate
  // lines.
  return ElidedLines::of(text, font, width, lines).join(QLatin1Char('\n'));
}

void IxaFloatingDesktopOverlay::_layOut() {
  // Centred: a mascot 196 wide in an overlay 300 wide starts at x 52.
  _mascot->move((width() - _mascot->width()) / 2, kMascotTop);
  // Placed while the overlay itself is still hidden too: it shows where it belongs from the start.
  if (!_unreadPill->isHidden()) _unreadPill->move(width() - kPillRight - _unreadPill->width(), kPillTop);
  const int bubbleWidth = width() - 2 * kBubbleSide;
  // The width is fixed before adjustSize, which then settles the height for it.
  _bubble->setFixedWidth(bubbleWidth);
  _bubble->adjustSize();
  // Hung from its lower edge, so a longer reply grows upwards: in an overlay 300 high, a bubble of
  // 80 starts at y 176.
  _bubble->move(kBubbleSide, height() - kBubbleBottom - _bubble->height());
  // The pill pointer is guarded and can be null, in the constructor for one, hence the check
  // before the move.
  QWidget* control = _state.isWriting() ? static_cast<QWidget*>(_writeBox) : _statusPill.data();
  if (control) control->move((width() - control->width()) / 2, height() - kControlBottom - control->height());
  // A newly made pill or write box lies on top of its siblings. Raising these two in this order
  // keeps the bubble uppermost, then the unread pill.
  _unreadPill->raise();
  _bubble->raise();
}

void IxaFloatingDesktopOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Whatever the controls leave uncovered keeps the key colour. A half transparent pixel would mix
  // with it into a different colour, which is why the controls and the mascot get hard edges.
  painter.fillRect(rect(), QColor::fromRgba(kColourKey));
}

// A full _refresh, not only _layOut, because the bubble text is cut to the overlay's width.
void IxaFloatingDesktopOverlay::resizeEvent(QResizeEvent*) { _refresh(); }

bool IxaFloatingDesktopOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _input && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    _closeWritingMode();
    // Returning true ends the event here, so the input does not handle Escape as well.
    return true;
  }
  if (watched != _mascot) return QWidget::eventFilter(watched, event);
  // The mascot keeps its own tap; around it, drags move the window and a double or right click
  // brings the full window back.
  switch (event->type()) {
    case QEvent::Enter:
      _hoverTip.start();
      break;
    case QEvent::Leave:
      _hoverTip.stop();
      QToolTip::hideText();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        DesktopWindowService::instance().exitFloatingMode();
        return true;
      }
      _hoverTip.stop();
      // A set _pressAt means a left press that has become neither a drag nor a tap yet.
      if (mouse->button() == Qt::LeftButton) _pressAt = mouse->globalPosition().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Distance is counted across plus down: with a drag distance of 10, a move of 6 right and 4
      // down starts the drag.
      if (_pressAt && (mouse->globalPosition().toPoint() - *_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, so later moves do not start another one and the release
        // below is recognised as the drag's end.
        _pressAt.reset();
        DesktopWindowService::instance().startNativeDrag();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (!_pressAt) return true;  // the end of a drag is no tap
      // This release goes on to the mascot, whose tap callback starts the double click wait.
      _pressAt.reset();
      break;
    case QEvent::MouseButtonDblClick:
      // Qt sends one more release after a double click. With the press cleared, that release is
      // held back and cannot arm a new tap after the cancel below.
      _pressAt.reset();
      _pendingMascotTap.cancel();
      DesktopWindowService::instance().exitFloatingMode();
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
