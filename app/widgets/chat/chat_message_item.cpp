/*
 * Builds the widget for one chat message, in one go, from the message it is given. The constructor
 * stacks the bubble row, the card toolbar and the table cards, and asks the static functions here
 * which of these extras the message gets. Only the id is kept, so a changed message needs a new
 * item. After building, "Ver más" lays out more of the text in place, while "Reintentar" only
 * reports the id through retryAsked and leaves the rest to the receiver.
 */
#include "widgets/chat/chat_message_item.h"

#include "theme/ixa_theme.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/chat/table_insight_card.h"
#include "widgets/export/omnichannel_card_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAvatarSize = 28;
// The avatar's 28 plus the 8 of space beside it, so cards line up with the bubble's left edge;
// change it along with either.
constexpr int kCardIndent = 36;

const QColor kGreen(0x2A, 0x9D, 0x5C);

// A bubble with radius 18 everywhere but the speaker's bottom corner (4).
class ChatBubble : public QWidget {
 public:
  ChatBubble(QWidget* content, QColor fill, bool isUser) : _fill(fill), _isUser(isUser) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(content);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  // Each corner is a curve whose control point is the rectangle's own corner, so the radius is
  // just where the straight edges stop. For a reply of 200 by 60 the bottom-right curve runs from
  // (200, 42) to (182, 60), the bottom-left one from (4, 60) to (0, 56).
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double big = 18;
    const double small = 4;
    const double bottomLeft = _isUser ? big : small;
    const double bottomRight = _isUser ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.quadTo(r.bottomRight(), QPointF(r.right() - bottomRight, r.bottom()));
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottomLeft));
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
    painter.fillPath(path, _fill);
  }

 private:
  QColor _fill;
  bool _isUser;
};

// Lays out the next part of a long text; gone once the whole text shows.
QPushButton* showMoreButton(IxaRichText* text, const QColor& color) {
  auto* button = new QPushButton(QStringLiteral("Ver más"));
  button->setObjectName(QStringLiteral("showMoreText"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setFont(IxaTheme::font(12, QFont::ExtraBold));
  button->setStyleSheet(QStringLiteral("QPushButton{color:%1; background:transparent; border:none; padding:0;}").arg(color.name()));
  // The connection ends with `text`, its context object. The button is captured as a bare pointer,
  // which holds because both sit in the same content widget. Completeness is asked after
  // showMore(), as one press may still leave text over.
  QObject::connect(button, &QPushButton::clicked, text, [text, button] {
    text->showMore();
    button->setVisible(!text->isComplete());
  });
  return button;
}

// "Reintentar": closed from its own press on, so a second press before the chat is drawn again
// sends nothing; the screen keeps it closed once it is.
QPushButton* retryButton(bool pressed, const QColor& color) {
  auto* button = new QPushButton(QStringLiteral("Reintentar"));
  button->setObjectName(QStringLiteral("retryButton"));
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(IxaTheme::font(12, QFont::ExtraBold));
  button->setStyleSheet(QStringLiteral("QPushButton{color:%1; background:transparent; border:1.5px solid %1; border-radius:12px;"
                                       " padding:3px 12px;} QPushButton:disabled{color:%2; border-color:%2;}")
                            .arg(color.name(), QColor(0x9A, 0xA0, 0xA6).name()));
  button->setEnabled(!pressed);
  return button;
}

// Missing data, data that is no object and a missing key all give false. The type counts too: the
// text "true" does not equal the boolean true.
bool customerDataIs(const InsightCardModel& card, const char* key, const Json& value) {
  if (!card.customerData || !card.customerData->is_object()) return false;
  const auto it = card.customerData->find(key);
  return it != card.customerData->end() && *it == value;
}
}  // namespace

bool ChatMessageItem::isConversational(const InsightCardModel& card) {
  return card.id.startsWith(QStringLiteral("conv_")) || customerDataIs(card, "conversational", true);
}

// The first card alone decides, and the empty check must precede first(), which needs a non-empty
// list. A reply whose only table is its second card can thus show a table card without a toolbar.
bool ChatMessageItem::showsCardToolbar(const ChatMessage& message) {
  if (message.sender == MessageSender::user || message.cards.isEmpty()) return false;
  const InsightCardModel& card = message.cards.first();
  if (customerDataIs(card, "status", "builder") || isConversational(card)) return false;
  const bool hasRows = card.tableRows && !card.tableRows->isEmpty();
  const bool hasVoucher = card.voucherData && !card.voucherData->empty();
  return !card.items.isEmpty() || hasRows || hasVoucher;
}

// Looks at every card, unlike the toolbar. Of a conversational table, a table without rows and a
// table with three rows, only the last is returned.
QList<InsightCardModel> ChatMessageItem::tableCards(const ChatMessage& message) {
  QList<InsightCardModel> tables;
  for (const InsightCardModel& card : message.cards)
    if (card.type == CardType::table && !isConversational(card) && card.tableRows && !card.tableRows->isEmpty())
      tables.append(card);
  return tables;
}

ChatMessageItem::ChatMessageItem(const ChatMessage& message, bool isDark, QWidget* parent)
    : QWidget(parent), _messageId(message.id) {
  setAttribute(Qt::WA_TranslucentBackground);
  const bool isUser = message.sender == MessageSender::user;
  QFont base = IxaTheme::font(13, isUser ? QFont::DemiBold : QFont::Normal);
  IxaTextStyle style{base, isUser ? Qt::white : (isDark ? QColor(255, 255, 255, 242) : QColor(0x18, 0x1A, 0x1C)), 1.38};
  IxaTextStyle bold = style;
  bold.font.setWeight(QFont::ExtraBold);
  // Bold text in a user bubble stays white, as green would vanish on the green fill. The two
  // buttons below take this colour as well.
  if (!isUser) bold.color = isDark ? QColor(Qt::white) : kGreen;
  auto* text = new IxaRichText(message.text, style, bold);
  text->setObjectName(QStringLiteral("messageText"));
  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(6);
  contentColumn->addWidget(text);
  if (!text->isComplete()) contentColumn->addWidget(showMoreButton(text, bold.color), 0, Qt::AlignLeft);
  if (message.retryText) {
    QPushButton* retry = retryButton(message.retried, bold.color);
    // Disabled before the signal goes out, since the receiver may redraw the chat and replace this
    // item; nothing here touches the item after the emit. An item built later takes its state from
    // message.retried.
    connect(retry, &QPushButton::clicked, this, [this, retry] {
      retry->setEnabled(false);
      emit retryAsked(_messageId);
    });
    contentColumn->addWidget(retry, 0, Qt::AlignLeft);
  }
  const QColor fill = isUser ? kGreen : (isDark ? QColor(0x2A, 0x2D, 0x31) : QColor(0xF1, 0xF3, 0xF4));
  auto* bubble = new ChatBubble(content, fill, isUser);
  bubble->setObjectName(isUser ? QStringLiteral("userBubble") : QStringLiteral("ixaBubble"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  if (isUser) {
    row->addStretch(1);
    row->addWidget(bubble, 0);
  } else {
    auto* avatar = new QLabel(QStringLiteral("🤖"));
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background:rgba(42,157,92,0.16); border-radius:14px; font-size:14px;"));
    row->addWidget(avatar, 0, Qt::AlignBottom);
    row->addSpacing(8);
    row->addWidget(bubble, 0);
    row->addStretch(1);
  }
  // The row had no parent widget until now: adding it to the column hands the bubble and the
  // avatar to this item, which then deletes them.
  column->addLayout(row);

  const auto indented = [column](QWidget* widget) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(kCardIndent, 0, 0, 0);
    line->addWidget(widget, 1);
    column->addLayout(line);
  };
  if (showsCardToolbar(message)) {
    auto* toolbar = new OmnichannelCardToolbar(message.cards.first());
    toolbar->setObjectName(QStringLiteral("cardToolbar"));
    indented(toolbar);
  }
  for (const InsightCardModel& card : tableCards(message)) {
    auto* table = new TableInsightCard(card);
    table->setObjectName(QStringLiteral("tableCard"));
    indented(table);
  }
}
