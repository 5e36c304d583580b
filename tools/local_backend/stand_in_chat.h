#pragma once
// The stand-in assistant's answers, chosen from the question's topic (cash, customers who owe,
// stock, or the day's sales), each with bold figures, a metric card, a table card and a chart card.
#include "core/json.h"

#include <QString>

namespace StandInChat {

// The agent_chat reply for `question` at one establishment (id 2 is the branch).
Json reply(const QString& question, qint64 establishmentId, const QString& establishmentName);

}  // namespace StandInChat
