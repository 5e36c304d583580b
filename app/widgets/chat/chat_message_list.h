#pragma once
// The conversation's scrolling list. Only the messages in view, and a screen's height above and
// below, have views; the others keep a height (measured once built, estimated before), so a long
// conversation costs little until it is scrolled. New messages are followed while the user is at
// the end of the list.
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // Builds the views that came into view, drops those that left, and places them.
  void placeItems();
  void dropAll();
  int heightOf(int index) const;

  QWidget* _content;
  QList<ChatMessage> _messages;
  bool _isDark = false;
  // Per message: its measured height at _measuredWidth, or -1 while it has not been built.
  QList<int> _heights;
  int _measuredWidth = -1;
  QHash<int, ChatMessageItem*> _built;
  bool _stickToEnd = false;
  bool _placing = false;
  bool _placeAgain = false;
};
