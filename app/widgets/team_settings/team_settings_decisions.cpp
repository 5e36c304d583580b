/*
 * Turns a reply, the team overview and the viewer's situation into what the settings sheets
 * announce, offer and act on. Nothing is kept between calls, so the same input gives the same
 * answer. One refusal test decides the colour of a notice here and, in the team actions, whether a
 * reply may change the view.
 */
#include "widgets/team_settings/team_settings_decisions.h"

#include "services/team/team_catalogues.h"

namespace TeamSettingsDecisions {

bool isRefusal(const Json& reply) {
  // Only a boolean false refuses. A reply with no "ok", or with null, 0 or the text "false" there,
  // counts as done.
  const auto ok = reply.find("ok");
  return ok != reply.end() && ok->is_boolean() && !ok->get<bool>();
}

TeamNotice noticeForReply(const Json& reply, const QString& fallback) {
  const bool refused = isRefusal(reply);
  const QString message = JsonValues::text(reply, {"message"}).trimmed();
  if (refused) {
    return {message.isEmpty() ? QStringLiteral("No se pudo completar la operación.") : message, TeamNotice::notDone(reply)};
  }
  return {message.isEmpty() ? fallback : message, TeamNotice::success()};
}

std::optional<Json> findGroup(const Json& overview, qint64 groupId) {
  for (const Json& group : TeamCatalogues::objectsOf(overview.value("groups", Json()))) {
    // The group is copied out, so the result stays usable after the workspace replaces its
    // overview.
    if (TeamCatalogues::idOf(group, "id", 1) == groupId) return group;
  }
  return std::nullopt;
}

TeamNotice missingGroupNotice(qint64 groupId) {
  return {QStringLiteral("No se encontró el grupo #") + QString::number(groupId) +
              QStringLiteral(" en tu sede; no se cambió nada. Actualiza la lista de grupos."),
          TeamNotice::warning()};
}

QList<OptionsTile> optionsTiles(const OptionsContext& context) {
  QList<OptionsTile> tiles;
  if (!context.isActiveGroupInChat) tiles.append(OptionsTile::OpenChat);
  if (context.hasFiles) tiles.append(OptionsTile::SharedFiles);
  if (context.hasTasks) tiles.append(OptionsTile::TasksAndNotes);
  tiles.append(OptionsTile::AlertsSwitch);
  if (!context.isAdmin) return tiles;
  tiles.append({OptionsTile::Permissions, OptionsTile::Customize, OptionsTile::ClearChat});
  // The only group left is never offered for deletion. An admin with one group, open in the chat,
  // with files and tasks, gets six tiles, from SharedFiles to ClearChat.
  if (context.groupCount > 1) tiles.append(OptionsTile::DeleteGroup);
  return tiles;
}

ClearOrDeleteTexts clearOrDeleteTexts(const QString& groupName, bool deleting) {
  // clearOrDeleteGroup passes an empty name because it reads only doneFallback.
  const QString quoted = QLatin1Char('"') + groupName + QLatin1Char('"');
  if (deleting) {
    return {QStringLiteral("¿Eliminar ") + quoted + QLatin1Char('?'),
            QStringLiteral("El grupo dejará de aparecer en la lista de canales de tu equipo, pero tus ventas, "
                           "comprobantes SUNAT y movimientos de caja reales en Korvalis permanecen intactos."),
            QStringLiteral("Eliminar grupo"), QStringLiteral("Grupo eliminado."), QColor(0xEF, 0x44, 0x44)};
  }
  return {QStringLiteral("¿Vaciar conversación de ") + quoted + QLatin1Char('?'),
          QStringLiteral("Se limpiarán todos los mensajes visibles del chat para empezar en limpio con tu equipo."),
          QStringLiteral("Vaciar ahora"), QStringLiteral("Conversación vaciada."), QColor(0xF5, 0x9E, 0x0B)};
}

}  // namespace TeamSettingsDecisions
