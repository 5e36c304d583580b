/*
 * Builds the options sheet of one group and connects its tiles to what they do. The group's look
 * supplies the header, while the host and its current overview supply the context from which
 * TeamSettingsDecisions::optionsTiles() chooses the tiles and their order. For each tile, specOf()
 * gives the words and colours, and a small closure gives the action: a host callback, the alert
 * service or another sheet. Building and presenting are separate steps, so the sheet can be made
 * without being opened.
 */
#include "widgets/team_settings/group_options_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "services/team/ixa_team_notification_service.h"
#include "services/team/team_catalogues.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team_settings/clear_or_delete_group_dialog.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/team_group_look.h"
#include "widgets/team_settings/team_sheet_parts.h"

using namespace TeamSheetParts;
using Tile = TeamSettingsDecisions::OptionsTile;

namespace {

// Gives the words, colour, badge and object name of a tile. Opening the chat and customising take
// the group's own eye colour; the other tiles have fixed colours.
TileSpec specOf(Tile tile, const TeamGroupLook& look) {
  const bool alertsOn = IxaTeamNotificationService::instance().notificationsEnabled();
  switch (tile) {
    case Tile::OpenChat:
      return {QStringLiteral("💬"), QStringLiteral("Abrir conversación del grupo"),
              QStringLiteral("Cambiar a este canal para escribir o revisar mensajes"), look.eyeColor, {}, false, {}, {}};
    case Tile::SharedFiles:
      return {QStringLiteral("📁"), QStringLiteral("Archivos y PDFs compartidos"),
              QStringLiteral("Ver reportes ejecutivos, Excel y comprobantes del grupo"), QColor(0x38, 0xBD, 0xF8), {}, false, {}, {}};
    case Tile::TasksAndNotes:
      return {QStringLiteral("✅"), QStringLiteral("Pendientes y notas del grupo"),
              QStringLiteral("Revisar encargos abiertos y acuerdos guardados"), QColor(0x10, 0xB9, 0x81), {}, false, {}, {}};
    case Tile::AlertsSwitch:
      // The words name what a tap will do, not the current state: with alerts on, the tile offers
      // to silence them. They are read once per build, which is enough because a tap closes the
      // sheet.
      if (alertsOn) {
        return {QStringLiteral("🔔"), QStringLiteral("Silenciar alertas de chat"),
                QStringLiteral("Pausar avisos flotantes y sonido cuando escriban"), QColor(0x64, 0x74, 0x8B), {}, false, {}, {}};
      }
      return {QStringLiteral("🔕"), QStringLiteral("Activar alertas de chat"),
              QStringLiteral("Volver a recibir avisos tipo chat en tiempo real"), QColor(0x10, 0xB9, 0x81), {}, false, {}, {}};
    case Tile::Permissions:
      return {QStringLiteral("🛡️"), QStringLiteral("Personas y funciones del grupo"),
              QStringLiteral("Designa quiénes acceden al grupo y qué acciones o reportes puede hacer"),
              QColor(0x10, 0xB9, 0x81), QStringLiteral("Admin"), true, QStringLiteral("ixa_team_menu_group_permissions"), {}};
    case Tile::Customize:
      return {QStringLiteral("🎨"), QStringLiteral("Personalizar nombre, rol y ojos 3D"),
              QStringLiteral("Editar estilo visual, color/brillo de ojos de IXA y envíos automáticos"), look.eyeColor, {},
              false, QStringLiteral("ixa_team_menu_customize_group"), {}};
    case Tile::ClearChat:
      return {QStringLiteral("🧹"), QStringLiteral("Vaciar conversación..."),
              QStringLiteral("Limpia los mensajes del grupo (con opción de incluir archivos) sin tocar tus créditos"),
              QColor(0xF5, 0x9E, 0x0B), QStringLiteral("0 cr."), false, QStringLiteral("ixa_team_menu_clear_chat"), {}};
    case Tile::DeleteGroup:
      return {QStringLiteral("🗑️"), QStringLiteral("Eliminar grupo..."),
              QStringLiteral("Elimina este canal (con opción de borrar archivos) sin afectar el control de créditos"),
              QColor(0xEF, 0x44, 0x44), QStringLiteral("0 cr."), false, QStringLiteral("ixa_team_menu_delete_group"), {}};
  }
  // Reached only by a value outside the cases above. Without a default case, compilers that warn
  // about unhandled enumerators can point out a new tile here.
  return {};
}

}  // namespace

Sheet* buildGroupMoreOptionsSheet(const Json& group, const TeamSettingsHost& host, bool chatViewShown, QWidget* parent) {
  const TeamGroupLook look = TeamGroupLook::of(group);
  // Holding the shared pointer keeps the overview alive while `overview` refers into it, even if
  // the host replaces its own during the build. It must not be null, since it is dereferenced at
  // once.
  const std::shared_ptr<const Json> shown = host.currentOverview();
  const Json& overview = *shown;
  const qint64 activeGroupId = TeamCatalogues::idOf(overview, "active_group_id", 1);
  const auto groups = TeamCatalogues::objectsOf(overview.value("groups", Json()));

  auto* sheet = new Sheet(0.86, 560, parent);
  auto* headerRow = new QHBoxLayout();
  headerRow->setSpacing(12);
  headerRow->addWidget(new IxaRestingEyesAvatar(look.eyeColor, 40, look.persona, look.eyeGlow, look.eyeExpression, true, sheet));
  auto* identity = new QVBoxLayout();
  // The emoji and a space go before the name only when there is an emoji, so a group without one
  // gets no leading space.
  const QString name = look.iconEmoji.isEmpty() ? look.name : look.iconEmoji + QLatin1Char(' ') + look.name;
  auto* title = oneLine(name, 17, QFont::Black, colors().text, sheet);
  title->setObjectName(QStringLiteral("groupOptionsTitle"));
  identity->addWidget(title);
  auto* chips = new QHBoxLayout();
  const QColor accessColor = look.restricted ? QColor(0xD9, 0x77, 0x06) : QColor(0x05, 0x96, 0x69);
  // An alpha of 38 out of 255 is about 15%, a pale tint of the same hue family behind the chip's
  // text.
  const QColor accessTint = look.restricted ? QColor(0xF5, 0x9E, 0x0B, 38) : QColor(0x10, 0xB9, 0x81, 38);
  chips->addWidget(pill(teamAccessChipText(look), accessColor, accessTint, sheet));
  // Members who are not administrators see the access chip but not the count of functions.
  if (host.isTeamAdmin) {
    chips->addWidget(pill(QStringLiteral("⚡ ") + QString::number(look.activeCapabilities) + QStringLiteral("/8 funciones activas"),
                          look.eyeColor, QColor(look.eyeColor.red(), look.eyeColor.green(), look.eyeColor.blue(), 38), sheet));
  }
  chips->addStretch();
  identity->addLayout(chips);
  headerRow->addLayout(identity, 1);
  sheet->header()->addLayout(headerRow);

  const TeamSettingsDecisions::OptionsContext context{
      .isAdmin = host.isTeamAdmin,
      .isActiveGroupInChat = look.id == activeGroupId && chatViewShown,
      .groupCount = int(groups.size()),
      .hasFiles = look.capabilities.value("files_exports", true),
      .hasTasks = look.capabilities.value("tasks_notes", true),
  };
  // What a tile opens hangs over the parent, not over this sheet, which is closing by then. The
  // weak pointer becomes null if the parent is destroyed while the sheet is open.
  const QPointer<QWidget> owner = parent;
  for (const Tile tileKind : TeamSettingsDecisions::optionsTiles(context)) {
    // The heading is added just before the permissions tile, so the tiles that optionsTiles()
    // lists after it appear under it as well. Without that tile there is no heading.
    if (tileKind == Tile::Permissions) sheet->body()->addWidget(sectionTitle(QStringLiteral("ADMINISTRACIÓN DEL GRUPO"), sheet));
    // The closure runs on a later tap, when the references passed to this function may no longer
    // be valid, so it keeps its own copies of the group and the host.
    auto action = [tileKind, group, host, owner] {
      switch (tileKind) {
        case Tile::OpenChat:
          // Host callbacks are optional: when one is not set, the tap just closes the sheet. The
          // same holds for the board and the studio below.
          if (host.openChat) host.openChat(group);
          break;
        case Tile::SharedFiles:
          if (host.openBoard) host.openBoard(group, QStringLiteral("library"));
          break;
        case Tile::TasksAndNotes:
          if (host.openBoard) host.openBoard(group, QStringLiteral("tasks"));
          break;
        case Tile::AlertsSwitch:
          IxaTeamNotificationService::instance().toggleNotificationsEnabled();
          break;
        case Tile::Permissions:
          showGroupPermissionsSheet(owner, group, host);
          break;
        case Tile::Customize:
          if (host.openStudio) host.openStudio(group);
          break;
        case Tile::ClearChat:
        // Both tiles open the same dialog; the flag is true only for deletion, so clearing passes
        // false.
        case Tile::DeleteGroup:
          showClearOrDeleteGroupDialog(owner, group, tileKind == Tile::DeleteGroup, host);
          break;
      }
    };
    // The sheet closes first, then the tile acts.
    sheet->body()->addWidget(tile(specOf(tileKind, look), [sheet, action] {
      sheet->close();
      action();
    }, sheet));
  }
  sheet->body()->addStretch();
  sheet->fit();
  return sheet;
}

void showGroupMoreOptionsSheet(QWidget* parent, const Json& group, const TeamSettingsHost& host, bool chatViewShown) {
  // `parent` serves twice: it owns the sheet and the windows its tiles open, and it tells
  // present() where to show the sheet.
  present(buildGroupMoreOptionsSheet(group, host, chatViewShown, parent), parent);
}
