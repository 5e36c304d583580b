#pragma once
// What lives as long as the floating overlay is shown: writing mode and the reply bubble. The
// bubble shows each new reply of the assistant for 12 s; the reply on screen when the overlay
// opened, and the greeting, never pop up.
#include "models/chat_message.h"
#include "widgets/common/screen_timers.h"

#include <QObject>
#include <optional>

class FloatingOverlayState : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kBubbleMs = 12000;

  explicit FloatingOverlayState(const QList<ChatMessage>& messages, QObject* parent = nullptr);

  // Each rebuild of the main screen: a new reply becomes the bubble and restarts its 12 s.
  void adoptMessages(const QList<ChatMessage>& messages);

  const std::optional<QString>& bubbleText() const { return _bubbleText; }
  bool bubbleHasCards() const { return _bubbleHasCards; }
  // The bubble is hidden, not cleared, while writing.
  bool isBubbleShown() const { return _bubbleText && !_isWriting; }
  bool isWriting() const { return _isWriting; }
  const std::optional<QString>& lastSeenReplyId() const { return _lastSeenReplyId; }

  void closeBubble();
  void openWriting();
  void closeWriting();
  // The trimmed text to send, when there is any; writing mode ends either way.
  std::optional<QString> submit(const QString& typed);

  static std::optional<ChatMessage> latestIxaMessage(const QList<ChatMessage>& messages);
  static QString bubbleTextOf(const ChatMessage& reply);

 signals:
  void changed();

 private:
  bool _isWriting = false;
  std::optional<QString> _lastSeenReplyId;
  std::optional<QString> _bubbleText;
  bool _bubbleHasCards = false;
  ScreenTimerSlot _bubbleTimer;
};
