/*
 * Keeps on a reply, under one JSON key, what a locally answered command did, and later turns that
 * into the notice the user reads. effectOf reduces a write's result to an Effect, record stamps it
 * on the answer, carry copies the stamp onto a wrapping reply, and toldOf reads it back.
 */
#include "services/team/team_local_work.h"

namespace TeamLocalWork {
namespace {

constexpr const char* kKey = "local_work";

// toldOf compares against these same words, so the two must change together: a word it does not
// know is told as a command that did nothing.
const char* nameOf(Effect effect) {
  switch (effect) {
    case Effect::Done:
      return "done";
    case Effect::Unsure:
      return "unsure";
    case Effect::None:
      break;
  }
  return "none";
}

}  // namespace

Effect effectOf(const Json& writeResult) {
  // Tested before "ok", so a result flagged both ways counts as Unsure.
  if (JsonValues::isTrue(writeResult, "uncertain")) return Effect::Unsure;
  return JsonValues::isTrue(writeResult, "ok") ? Effect::Done : Effect::None;
}

void record(Json& answer, Effect effect, const QString& what, bool asked) {
  if (!answer.is_object()) return;
  answer[kKey] = {{"effect", nameOf(effect)}, {"what", what.toStdString()}, {"asked", asked}};
}

void carry(const Json& from, Json& to) {
  if (const Json* work = JsonValues::objectAt(from, kKey); work && to.is_object()) to[kKey] = *work;
}

std::optional<Told> toldOf(const Json& reply) {
  const Json* work = JsonValues::objectAt(reply, kKey);
  if (!work) return std::nullopt;
  const QString effect = JsonValues::text(*work, {"effect"});
  const QString what = JsonValues::text(*work, {"what"});
  const bool asked = JsonValues::isTrue(*work, "asked");
  const QString command = asked ? QStringLiteral("pregunta") : QStringLiteral("orden");
  // The two-argument arg fills both places in one pass, so a "%2" inside `what` stays as typed.
  if (effect == QLatin1String("done"))
    return Told{QStringLiteral("✅ El servidor no tomó tu %1 a IXA, pero la hice desde este equipo: %2. Si aún no "
                               "está en el servidor, se envía sola. No hace falta enviarla de nuevo.")
                    .arg(command, what)};
  if (effect == QLatin1String("unsure"))
    return Told{QStringLiteral("⚠ No sé si se guardó %1: su respuesta se perdió. No hace falta enviarla de nuevo; "
                               "revisa Pendientes y Notas antes de repetirla.")
                    .arg(what)};
  // Any other effect text ends here too, and only this branch sets sendAgain.
  return Told{QStringLiteral("⚠ Tu %1 a IXA no llegó al servidor%2. Lo que IXA respondió es solo de este equipo: queda "
                             "en el chat, marcado como no enviado, hasta que lo descartes.")
                  .arg(command, asked ? QString() : QStringLiteral(": no se hizo")),
              true};
}

}  // namespace TeamLocalWork
