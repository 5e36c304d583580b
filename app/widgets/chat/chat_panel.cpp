/*
 * Lays out the chat column and passes what the user does in it to the callbacks in Actions. Data
 * comes in through refresh(), which restyles what changed, hands the messages to the list and
 * picks the empty page or the list page. Typed text lives in the controller: the field and the
 * controller update each other, and _submit() sends the trimmed text, then clears the controller.
 * The controller is used by the handlers for as long as the panel lives, so it must be valid at
 * construction and outlast the panel.
 */
#include "widgets/chat/chat_panel.h"

#include "widgets/chat/text_input_controller.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/chat_message_list.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QColor kGreen(0x2A, 0x9D, 0x5C);

// The round microphone button; its look follows listening and speaking.
class MicButton : public QAbstractButton {
 public:
  MicButton() {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    _fade.setDuration(250);
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    QObject::connect(&_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  // The new look fades in over the old one.
  void setLook(ChatPanel::MicLook look) {
    // Leaving early here also keeps _previous intact; otherwise it would become equal to _look and
    // the fade would show no change.
    if (look == _look) return;
    _previous = _look;
    _look = look;
    _fade.stop();
    _fade.start();
  }
  ChatPanel::MicLook look() const { return _look; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Once the fade has stopped only the current look is drawn. With 250 ms and an even pace, 100
    // ms in gives 0.4: the old look is painted at 0.6, then the new one over it at 0.4.
    const double t = _fade.state() == QAbstractAnimation::Running ? _fade.currentValue().toDouble() : 1.0;
    if (t < 1.0) {
      painter.setOpacity(1.0 - t);
      paintLook(painter, _previous);
    }
    painter.setOpacity(t);
    paintLook(painter, _look);
  }

 private:
  void paintLook(QPainter& painter, ChatPanel::MicLook look) const {
    QColor from, to, icon;
    switch (look) {
      case ChatPanel::MicLook::speaking: from = QColor(0xEF, 0x44, 0x44); to = QColor(0xDC, 0x26, 0x26); icon = Qt::white; break;
      case ChatPanel::MicLook::listening: from = QColor(0x00, 0xE5, 0xFF); to = QColor(0x00, 0xB0, 0xFF); icon = Qt::black; break;
      case ChatPanel::MicLook::idle: from = kGreen; to = QColor(0x1E, 0x72, 0x42); icon = Qt::white; break;
    }
    // Inset by 3 to leave room for the glow: in the 44 pixel button the disc spans 3 to 41. The
    // glow reaches 2 above it and 4 below, so it seems to fall downwards.
    const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    // The glow is stronger while listening or speaking.
    QColor glow = from;
    glow.setAlpha(look != ChatPanel::MicLook::idle ? 90 : 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(circle.adjusted(-3, -2, 3, 4));
    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.setBrush(icon);
    painter.setPen(QPen(icon, 2));
    const QPointF c = circle.center();
    // While speaking the icon is a 12 by 12 square in place of the microphone.
    if (look == ChatPanel::MicLook::speaking) {
      painter.drawRoundedRect(QRectF(c.x() - 6, c.y() - 6, 12, 12), 2, 2);
      return;
    }
    // Filled while listening, outlined otherwise.
    if (look == ChatPanel::MicLook::idle) painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(c.x() - 4, c.y() - 10, 8, 13), 4, 4);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: from 200 to
    // 340 the arc passes the bottom and forms the cradle. Its lowest point is 7 below the centre,
    // where the stand begins.
    painter.drawArc(QRectF(c.x() - 7, c.y() - 6, 14, 13), 200 * 16, 140 * 16);
    painter.drawLine(QPointF(c.x(), c.y() + 7), QPointF(c.x(), c.y() + 10));
  }

  ChatPanel::MicLook _look = ChatPanel::MicLook::idle;
  ChatPanel::MicLook _previous = ChatPanel::MicLook::idle;
  QVariantAnimation _fade;
};

// The object name is what _applyTheme() selects on, so all question chips share one. The height of
// 32 goes with the radius of 16 there, which makes the ends half circles.
QPushButton* chip(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(QLatin1String(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(IxaTheme::font(12, QFont::DemiBold));
  button->setFixedHeight(32);
  return button;
}
}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The label
// is also the text handed to onQuickQuestion: rewording a chip changes the question asked.
const QStringList& ChatPanel::quickQuestions() {
  static const QStringList questions = {
      QStringLiteral("¿A qué hora y fecha se abrió mi caja hoy?"), QStringLiteral("¿Qué cliente me está debiendo más?"),
      QStringLiteral("¿Cuánto hay en mi caja ahora?"),            QStringLiteral("¿Cuánto cobré por Yape hoy?"),
      QStringLiteral("¿Cuáles son mis métodos de pago hoy?"),     QStringLiteral("¿Cuáles son los productos más vendidos hoy?"),
      QStringLiteral("¿Cuál es mi ganancia neta hoy?"),
  };
  return questions;
}

ChatPanel::ChatPanel(TextInputController* controller, Actions actions, QWidget* parent)
    : QWidget(parent), _controller(controller), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("chatPanel"));
  // A plain QWidget subclass paints no style sheet background without this, and the panel's fill
  // and border come from one.
  setAttribute(Qt::WA_StyledBackground);
  const bool isDark = ProfileService::instance().isDarkMode();

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 14, 14, 10);
  auto* dot = new QLabel;
  dot->setFixedSize(8, 8);
  dot->setStyleSheet(QStringLiteral("background:#2A9D5C; border-radius:4px;"));
  auto* title = new IxaElidedLabel;
  title->setObjectName(QStringLiteral("chatTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(IxaTheme::font(13, QFont::ExtraBold));
  title->setMinimumWidth(40);
  const QString titleText = QStringLiteral("IXA • Intelligent eXecutive Advisor");
  title->setText(titleText);
  title->setToolTip(titleText);
  // Left without text here: _applyLook() at the end of the constructor finds it different from
  // either caption and sets both text and colours.
  _statusPill = new QLabel;
  _statusPill->setObjectName(QStringLiteral("statusPill"));
  _statusPill->setTextFormat(Qt::PlainText);
  _statusPill->setFont(IxaTheme::font(11, QFont::Bold));
  header->addWidget(dot);
  header->addSpacing(8);
  header->addWidget(title, 1);
  header->addWidget(_statusPill);

  auto* divider = new QFrame;
  divider->setObjectName(QStringLiteral("divider"));
  divider->setFixedHeight(1);

  auto* empty = new QWidget;
  auto* emptyLayout = new QVBoxLayout(empty);
  emptyLayout->addStretch();
  for (const auto& [text, size, grey] : {std::tuple{QStringLiteral("💬"), 30.0, false},
                                         std::tuple{QStringLiteral("¡Habla o escribe con Ixa!"), 15.0, false},
                                         std::tuple{QStringLiteral("Toca el micrófono para hablar"), 12.0, true}}) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(IxaTheme::font(size, grey ? QFont::Normal : QFont::Bold));
    // Matched by the QLabel[grey="true"] rule in _applyTheme(). It is set before that style sheet
    // is applied, because a later change would not restyle the label by itself.
    label->setProperty("grey", grey);
    emptyLayout->addWidget(label);
  }
  emptyLayout->addStretch();

  _list = new ChatMessageList;
  // Any callback in Actions may be left empty, and calling an empty std::function throws, hence
  // the test here and in the other handlers.
  connect(_list, &ChatMessageList::retryAsked, this, [this](const QString& messageId) {
    if (_actions.onRetry) _actions.onRetry(messageId);
  });

  // The order of the pages matters: refresh() selects 0 for the empty page and 1 for the list.
  _body = new QStackedWidget;
  _body->addWidget(empty);
  _body->addWidget(_list);

  auto* chips = new QWidget;
  auto* chipLayout = new QHBoxLayout(chips);
  chipLayout->setContentsMargins(12, 4, 12, 4);
  chipLayout->setSpacing(8);
  auto* catalogue = chip(QStringLiteral("📚 Preguntas Frecuentes"), "catalogueChip");
  connect(catalogue, &QPushButton::clicked, this, [this] {
    if (_actions.openCatalogue) _actions.openCatalogue();
  });
  chipLayout->addWidget(catalogue);
  for (const QString& question : quickQuestions()) {
    auto* button = chip(question, "questionChip");
    // The question is captured by value because the handler runs long after the loop. It skips
    // _submit(), so a half-written text stays in the field.
    connect(button, &QPushButton::clicked, this, [this, question] {
      if (_actions.onQuickQuestion) _actions.onQuickQuestion(question);
    });
    chipLayout->addWidget(button);
  }
  _chipRow = new SidewaysScrollArea(chips);
  _chipRow->setObjectName(QStringLiteral("chipRow"));
  // The 40 is the chip height of 32 plus the margins of 4 above and below.
  _chipRow->setFixedHeight(40 + 8);

  auto* mic = new MicButton;
  mic->setObjectName(QStringLiteral("micButton"));
  // Kept as a QWidget because MicButton is known only in this source file; _applyLook() casts it
  // back, so nothing but a MicButton may be stored here.
  _micButton = mic;
  connect(mic, &QAbstractButton::clicked, this, [this] {
    if (_actions.onMic) _actions.onMic();
  });
  _input = new QLineEdit;
  _input->setObjectName(QStringLiteral("chatInput"));
  _input->setPlaceholderText(QStringLiteral("Pregúntale o pídele una acción a Ixa..."));
  _input->setFont(IxaTheme::font(13, QFont::Normal));
  _input->setMinimumHeight(40);
  _input->setText(_controller->text());
  // textEdited fires for the user's typing but not for setText(), so a text coming from the
  // controller is not sent back to it.
  connect(_input, &QLineEdit::textEdited, _controller, &TextInputController::setText);
  // The comparison protects the cursor: setText() moves it to the end, so without the test a
  // letter typed in the middle of a word could throw the cursor out of place when the controller
  // reports the same text back.
  connect(_controller, &TextInputController::textChanged, _input, [this](const QString& text) {
    if (_input->text() != text) _input->setText(text);
  });
  connect(_input, &QLineEdit::returnPressed, this, [this] { _submit(_input->text()); });
  auto* send = new QPushButton(QStringLiteral("➤"));
  send->setObjectName(QStringLiteral("sendButton"));
  send->setCursor(Qt::PointingHandCursor);
  send->setFixedSize(40, 40);
  send->setFont(IxaTheme::font(18, QFont::Bold));
  send->setStyleSheet(QStringLiteral("QPushButton{color:#2A9D5C; background:transparent; border:none;}"));
  connect(send, &QPushButton::clicked, this, [this] { _submit(_controller->text()); });
  auto* inputRow = new QHBoxLayout;
  inputRow->setContentsMargins(12, 6, 10, 14);
  inputRow->setSpacing(8);
  inputRow->addWidget(mic);
  inputRow->addWidget(_input, 1);
  inputRow->addWidget(send);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(divider);
  layout->addWidget(_body, 1);
  layout->addWidget(_chipRow);
  layout->addLayout(inputRow);
  // Must come after the widgets are made: it uses the pill, the microphone button and the chip
  // row.
  _applyLook(isDark, false, false);
}

// " hola " is sent as "hola"; a text of blanks only is neither sent nor cleared. The callback runs
// before the controller is cleared, and the trimmed copy does not depend on what the controller
// holds afterwards.
void ChatPanel::_submit(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  if (_actions.onSend) _actions.onSend(trimmed);
  _controller->clear();
}

void ChatPanel::_applyLook(bool isDark, bool isListening, bool isSpeaking) {
  // A style sheet change repolishes every child, so it is set only when the theme changes.
  if (_styledDark != isDark) {
    // _styledDark starts empty, and an empty optional differs from both true and false, so the
    // first call applies the theme whichever it is.
    _styledDark = isDark;
    _applyTheme(isDark);
  }
  // The pill knows two states only; listening shows on the microphone button alone. Its caption
  // doubles as the record of the state, so the style is set only when the caption changes.
  const QString pill = isSpeaking ? QStringLiteral("🔊 Hablando") : QStringLiteral("🤖 En línea");
  if (_statusPill->text() != pill) {
    _statusPill->setText(pill);
    _statusPill->setStyleSheet(
        isSpeaking ? QStringLiteral("color:#00B8D4; background:rgba(0,229,255,0.14); border-radius:10px; padding:3px 9px;")
                   : QStringLiteral("color:#2A9D5C; background:rgba(42,157,92,0.12); border-radius:10px; padding:3px 9px;"));
  }
  static_cast<MicButton*>(_micButton)->setLook(micLook(isListening, isSpeaking));
}

void ChatPanel::_applyTheme(bool isDark) {
  const QString surface = isDark ? QStringLiteral("#222528") : QStringLiteral("#FFFFFF");
  const QString border = isDark ? QStringLiteral("rgba(255,255,255,0.08)") : QStringLiteral("#E6E9EB");
  const QString ink = isDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#181A1C");
  const QString grey = isDark ? QStringLiteral("rgba(255,255,255,0.55)") : QStringLiteral("#6B7280");
  // The pill's own style sheet wins over the QLabel colour given here, so it keeps its colours
  // through a change of theme.
  setStyleSheet(QStringLiteral("#chatPanel{background:%1; border:1px solid %2; border-radius:26px;}"
                               "#chatPanel QLabel{color:%3;} #chatPanel QLabel[grey=\"true\"]{color:%4;}"
                               "#divider{background:%2; border:none;}"
                               "#messageScroller, #messageList, #chipRow, #chipRow > QWidget > QWidget{background:transparent;}"
                               "#chatInput{color:%3; background:%5; border:1px solid %2; border-radius:20px; padding:0 14px;}"
                               "#questionChip, #catalogueChip{border-radius:16px; padding:0 12px;}"
                               "#questionChip{color:%3; background:%5; border:1px solid %2;}"
                               "#catalogueChip{color:#2A9D5C; background:rgba(42,157,92,0.12); border:1px solid rgba(42,157,92,0.55);}")
                    .arg(surface, border, ink, grey, isDark ? QStringLiteral("#1C1E21") : QStringLiteral("#F6F7F8")));
  // The row's edges must match the panel's fill, and the style sheet does not tell the row about
  // it. `surface` therefore has to stay in a form QColor can read, such as #222528; the rgba(...)
  // form used for the border would give an invalid colour.
  _chipRow->setEdgeColour(QColor(surface));
}

// The theme is read once and given to both the panel and the list, so they cannot disagree. An
// empty list is passed on too, which makes the message list drop its old views before the empty
// page shows.
void ChatPanel::refresh(const QList<ChatMessage>& messages, bool isListening, bool isSpeaking) {
  const bool isDark = ProfileService::instance().isDarkMode();
  _applyLook(isDark, isListening, isSpeaking);
  _list->setMessages(messages, isDark);
  _body->setCurrentIndex(messages.isEmpty() ? 0 : 1);
}

// Counts messages, not widgets: those far out of view are counted though they have no view built.
int ChatPanel::messageItemCount() const { return _list->messageCount(); }
