#pragma once
// What a team command answered on this PC did once the server had refused the command itself:
// told from the writes that answer made or queued, never from its words. It decides what the user
// hears and whether the text goes back to be sent again, which only a command that did nothing may.
#include "core/json.h"

#include <QString>
#include <optional>

namespace TeamLocalWork {

enum class Effect {
  None,    // the write was refused, or none was made
  Done,    // written to the server, or queued to go there by itself
  Unsure,  // its answer was lost: it may be on the server
};

// What one write's result says it did.
Effect effectOf(const Json& writeResult);
// Records on a local answer what its write did; `what` names it ("la tarea «Contar caja»");
// `asked`: the command's words ask rather than order.
void record(Json& answer, Effect effect, const QString& what, bool asked);

// Passes what a local answer did on to a reply that wraps it.
void carry(const Json& from, Json& to);

struct Told {
  QString notice;
  // Only a command that did nothing goes back to the composer.
  bool sendAgain = false;
};
// What to tell of a reply that is a local answer to a refused command; nullopt for any other reply.
std::optional<Told> toldOf(const Json& reply);

}  // namespace TeamLocalWork
