#pragma once
// What shaping a reply needs apart from the service, so that a worker can do it: the scrubber's
// inputs taken at one moment on the UI thread, the reply card reader and the card from the reply
// text. The service's own members call these with its current state.
#include "core/json.h"
#include "models/chat_message.h"
#include "models/user_profile.h"

#include <QList>
#include <QString>

class IxaAgentService;

// What the reply scrubber reads besides the text: the signed-in user's names, the last question
// and how many exchanges the conversation holds.
struct ReplyScrub {
  QString fullName;
  QString firstName;
  QString lastQuestion;
  qsizetype exchanges = 0;

  // The service's scrubber with these inputs (IxaAgentService::_sanitizeUserFacingText).
  QString sanitize(const QString& text) const;
  // Taken from the profile and from `agent` now.
  static ReplyScrub of(const IxaAgentService& agent);
};

namespace IxaAgentReply {

// IxaAgentService::_parseBackendCards with every card's id left empty: ids are drawn where the
// random source may be used.
QList<InsightCardModel> readBackendCards(const Json& cards, const AiDecisionMetadata& decisionMeta,
                                         const ReplyScrub& scrub);
// Gives each card a fresh identifier, in order.
void giveFreshIds(QList<InsightCardModel>& cards);
// IxaAgentService::_buildLiveCardFromReply with the last question and the time given.
InsightCardModel liveCardFromReply(const QString& title, const QString& reply, const AiDecisionMetadata& decisionMeta,
                                   const UserProfile& profile, const QString& lastQuestion, qint64 nowMs);

}  // namespace IxaAgentReply
