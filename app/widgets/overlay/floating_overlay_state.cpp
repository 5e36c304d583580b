/*
 * Decides when a reply bubble opens and closes and when writing mode starts and ends, and emits
 * changed() when one of these changes. The last seen reply id, set at construction and by
 * adoptMessages, tells a new reply from one already shown.
 */
#include "widgets/overlay/floating_overlay_state.h"

#include "core/reply_markup.h"
#include "core/sentence_text.h"
#include "widgets/panel/card_predicates.h"

#include <algorithm>

FloatingOverlayState::FloatingOverlayState(const QList<ChatMessage>& messages, QObject* parent) : QObject(parent) {
  if (const auto latest = latestIxaMessage(messages)) _lastSeenReplyId = latest->id;
}

std::optional<ChatMessage> FloatingOverlayState::latestIxaMessage(const QList<ChatMessage>& messages) {
  for (auto it = messages.crbegin(); it != messages.crend(); ++it)
    if (it->sender == MessageSender::ixa) return *it;
  return std::nullopt;
}

QString FloatingOverlayState::bubbleTextOf(const ChatMessage& reply) {
  // A spoken text of blanks alone counts as missing, and the written text is used.
  const bool spoken = reply.spokenText && !reply.spokenText->trimmed().isEmpty();
  return SentenceText::withAmountsUnbroken(ReplyMarkup::plain(spoken ? *reply.spokenText : reply.text).trimmed());
}

void FloatingOverlayState::adoptMessages(const QList<ChatMessage>& messages) {
  const auto reply = latestIxaMessage(messages);
  // The same reply comes in again on later rebuilds; without this return its bubble would reopen
  // after being closed and its countdown would restart.
  if (!reply || reply->id == _lastSeenReplyId) return;
  // Leaves before the id is stored, so the greeting does not replace the last seen reply.
  if (reply->id == QStringLiteral("welcome")) return;
  _lastSeenReplyId = reply->id;
  _bubbleText = bubbleTextOf(*reply);
  // A card made only to hold the talk has no report to open.
  _bubbleHasCards = std::any_of(reply->cards.cbegin(), reply->cards.cend(), [&reply](const InsightCardModel& card) {
    return !CardPredicates::isGeneralConversationalCard(&card, &*reply);
  });
  _bubbleTimer.arm(kBubbleMs, [this] { closeBubble(); });
  emit changed();
}

void FloatingOverlayState::closeBubble() {
  _bubbleTimer.cancel();
  if (!_bubbleText) return;
  _bubbleText.reset();
  emit changed();
}

void FloatingOverlayState::openWriting() {
  if (_isWriting) return;
  _isWriting = true;
  emit changed();
}

void FloatingOverlayState::closeWriting() {
  if (!_isWriting) return;
  _isWriting = false;
  emit changed();
}

std::optional<QString> FloatingOverlayState::submit(const QString& typed) {
  const QString text = typed.trimmed();
  closeWriting();
  if (text.isEmpty()) return std::nullopt;
  return text;
}
