#pragma once
// The words for team work that may have reached the server while no answer of it came: what the
// look-up saw, and where the user checks it (a note in the Notas list, a task in Pendientes, a
// message or an order in the group's chat), so no one is sent to look where it cannot show.
#include <QString>

#include "core/json.h"
#include "services/team/team_outbox.h"

namespace TeamUnsureWords {

// What the look-up saw of it.
enum class Seen {
  // The server could not be read.
  Unread,
  // Read, and it is not there (yet).
  Missing,
  // Read: the record is still as before the change.
  AsBefore,
  // Read, and nothing there tells either way.
  Unclear,
};

// The line the item shows ("No sé si llegó: …", "No sé si se ejecutó: …" for a routine's run).
QString line(const TeamOutboxItem& item, Seen seen);
// The answer its press gets: a failure that may have been carried out.
Json reply(const TeamOutboxItem& item, Seen seen);

}  // namespace TeamUnsureWords
