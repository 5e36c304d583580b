#pragma once
// The conversation's scrolling list. Only the messages in view, and a screen's height above and
// below, have views; the others keep a height (measured once built, estimated before), so a long
// conversation costs little until it is scrolled. A new message is brought into view from its
// first line (whole when it fits, so a short one leaves the list at its end), unless the user has
// scrolled up to read: then nothing moves until they come back down.
#include "models/chat_message.h"

#include <QHash>
#include <QList>
#include <QScrollArea>

class ChatMessageItem;

class ChatMessageList : public QScrollArea {
  Q_OBJECT

 public:
  explicit ChatMessageList(QWidget* parent = nullptr);

  // Keeps the views of the messages that lead both lists (same ids, same theme); anything else
  // starts again.
  void setMessages(const QList<ChatMessage>& messages, bool isDark);

  int messageCount() const { return int(_messages.size()); }
  int builtItemCount() const { return int(_built.size()); }

 signals:
  // "Reintentar" was pressed under the message `messageId`.
  void retryAsked(const QString& messageId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // Builds the views that came into view, drops those that left, and places them.
  void placeItems();
  void dropAll();
  int heightOf(int index) const;
  int topOf(int index) const;
  // Where the followed message's first line stands at the top of the view, or the end.
  int followedValue() const;
  void keepFollowedInView();
  // The list moved under the user's hand (or anyone's but ours).
  void noteMove(int value);

  QWidget* _content;
  QList<ChatMessage> _messages;
  bool _isDark = false;
  // Per message: its measured height at _measuredWidth, or -1 while it has not been built.
  QList<int> _heights;
  int _measuredWidth = -1;
  QHash<int, ChatMessageItem*> _built;
  // New messages move the view: the user has not scrolled above the followed place.
  bool _followNew = true;
  // The view stands where the list put it, and stays there while heights settle.
  bool _holdPlace = false;
  // The message whose start is kept in view; -1 for the end of the list.
  int _followed = -1;
  bool _scrolling = false;
  bool _placing = false;
  bool _placeAgain = false;
};
