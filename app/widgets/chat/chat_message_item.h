#pragma once
// The view of one chat message: the bubble (with the assistant's avatar), the card toolbar under
// an assistant reply whose first card holds data, and a table card per table card.
#include "models/chat_message.h"

#include <QList>
#include <QWidget>

class ChatMessageItem : public QWidget {
  Q_OBJECT

 public:
  ChatMessageItem(const ChatMessage& message, bool isDark, QWidget* parent = nullptr);

  const QString& messageId() const { return _messageId; }

  // Whether the reply gets the card toolbar for its first card.
  static bool showsCardToolbar(const ChatMessage& message);
  // The cards drawn as table cards, in card order.
  static QList<InsightCardModel> tableCards(const ChatMessage& message);
  static bool isConversational(const InsightCardModel& card);

 signals:
  // "Reintentar" was pressed under this message (see ChatMessage::retryText).
  void retryAsked(const QString& messageId);

 private:
  QString _messageId;
};
