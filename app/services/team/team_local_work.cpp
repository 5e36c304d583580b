#include "services/team/team_local_work.h"


namespace TeamLocalWork {
namespace {

constexpr const char* kKey = "local_work";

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
  if (JsonValues::isTrue(writeResult, "uncertain")) return Effect::Unsure;
  return JsonValues::isTrue(writeResult, "ok") ? Effect::Done : Effect::None;
}

void record(Json& answer, Effect effect, const QString& what) {
  if (!answer.is_object()) return;
  answer[kKey] = {{"effect", nameOf(effect)}, {"what", what.toStdString()}};
}

void carry(const Json& from, Json& to) {
  if (const Json* work = JsonValues::objectAt(from, kKey); work && to.is_object()) to[kKey] = *work;
}

std::optional<Told> toldOf(const Json& reply) {
  const Json* work = JsonValues::objectAt(reply, kKey);
  if (!work) return std::nullopt;
  const QString effect = JsonValues::text(*work, {"effect"});
  const QString what = JsonValues::text(*work, {"what"});
  if (effect == QLatin1String("done"))
    return Told{QStringLiteral("✅ El servidor no tomó tu orden a IXA, pero la hice desde este equipo: %1. Si aún no "
                               "está en el servidor, se envía sola. No hace falta enviarla de nuevo.")
                    .arg(what)};
  if (effect == QLatin1String("unsure"))
    return Told{QStringLiteral("⚠ No sé si se guardó %1: su respuesta se perdió. No hace falta enviarla de nuevo; "
                               "revisa Pendientes y Notas antes de repetirla.")
                    .arg(what)};
  return Told{QStringLiteral("⚠ Tu orden a IXA no llegó al servidor: no se hizo. Lo que IXA respondió en este equipo era "
                             "solo una vista local: se quita al actualizar el chat."),
              true};
}

}  // namespace TeamLocalWork
