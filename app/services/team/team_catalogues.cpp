/*
 * Holds the built-in texts of the team feature as constant tables and turns them into JSON records
 * on request, next to small helpers that read, search and trim such records. The tables lean on
 * each other by key: groups and routines name a persona, event routines name an event, and
 * routines find their group by a word looked up in the groups the caller passes, so
 * defaultRoutines() needs its groups first. Capabilities are tied by position instead, with
 * capabilityKeys() setting the order. No function keeps state between calls; cutSenderNames() and
 * dropMessageFiles() change the record they are given.
 */
#include "services/team/team_catalogues.h"

#include <algorithm>

namespace TeamCatalogues {
namespace {

// Pairs the flags with capabilityKeys() by position, so the order of the arguments is the meaning.
// More flags than keys would run past the end of the list; fewer would leave the last keys out of
// the map.
Json capabilityFlags(std::initializer_list<bool> flags) {
  Json map = Json::object();
  qsizetype at = 0;
  for (bool flag : flags) map[capabilityKeys().at(at++).toStdString()] = flag;
  return map;
}

// The slug goes out as default_group_slug, yet it is a search word more than an exact slug: in
// kGroups "caja" and "ventas" occur only in the group names, while "compras" and "general" are
// slugs as well.
struct EventRow {
  const char* key;
  const char* icon;
  const char* badge;
  const char* title;
  const char* description;
  const char* prompt;
  const char* slug;
};

// The first row doubles as the answer of eventEntry() for an unknown key, so moving another row to
// the top changes that fallback. The keys are repeated in kEventRoutines and must match there.
const EventRow kEvents[] = {
    {"cash_closed", "🔒", "Al cerrar turno de caja", "Aviso al cerrar turno de caja",
     "Cuando un cajero cierre su turno, IXA enviará en PDF el efectivo declarado vs esperado, ventas y gastos.",
     "@ixa avisa cuando cierren turno de caja con el cuadre en PDF", "caja"},
    {"invoice_emitted", "🧾", "Al emitir una Factura", "Aviso al emitir una Factura electrónica",
     "Cada vez que emitan una Factura electrónica, IXA publicará cliente, RUC, monto y sus enlaces PDF A4 y Ticket.",
     "@ixa avisa cuando emitan una factura electrónica con su PDF", "ventas"},
    {"supply_registered", "📦", "Al registrar abastecimiento o compra", "Aviso al registrar abastecimiento o compra",
     "Cuando ingresen mercadería, abastecimiento o un gasto, IXA avisará proveedor, documento y monto.",
     "@ixa avisa cuando registren un abastecimiento o compra de proveedor", "compras"},
    {"new_lead_message", "💬", "Al escribir un cliente nuevo", "Aviso de mensaje de cliente nuevo",
     "Cuando escriba por primera vez un cliente nuevo por WhatsApp o redes, IXA avisará su nombre, teléfono y "
     "consulta.",
     "@ixa avisa cuando escriba un cliente nuevo por WhatsApp o redes", "ventas"},
    {"social_comment", "📣", "Al comentar tu publicación", "Aviso de comentario o respuesta en publicación",
     "Cuando comenten o respondan una publicación de tus redes conectadas, IXA mostrará quién comentó y qué escribió.",
     "@ixa avisa cuando comenten o respondan una publicación en redes", "general"},
    {"cash_opened", "🔓", "Al abrir turno de caja", "Aviso al abrir turno de caja",
     "Cuando abran una caja en la sede, IXA confirmará quién inició turno, la hora exacta y el fondo inicial.",
     "@ixa avisa cuando abran turno de caja con el monto inicial", "caja"},
};

// The literals are UTF-8 and are copied into the JSON strings as they are, so the source has to
// stay UTF-8 for the icons and accents to survive.
Json eventJson(const EventRow& row) {
  return {{"key", row.key},
          {"icon", row.icon},
          {"badge", row.badge},
          {"title", row.title},
          {"description", row.description},
          {"default_prompt", row.prompt},
          {"default_group_slug", row.slug}};
}

struct PersonaRow {
  const char* key;
  const char* handle;
  const char* name;
  const char* shortName;
  const char* role;
  const char* mascotState;
  const char* color;
  const char* eyeColor;
  double glow;
  const char* samplePrompt;
};

// The keys are what groups and routines carry as agent_persona. The first row also serves
// personaTitle() as the fallback for a key that is not listed.
const PersonaRow kPersonas[] = {
    {"chief", "@ixa", "IXA · Director General", "Director", "Coordinador del Equipo y Caja", "excited", "#8B5CF6",
     "#00F2FE", 1.15, "@ixa ¿El señor Rolando pagó?"},
    {"billing", "@ixa facturación", "IXA · Facturador SUNAT", "Facturador", "Duplicado y Preventa (sale_prev)",
     "showingResults", "#0EA5E9", "#38BDF8", 1.35, "@ixa duplícale la última factura de Inversiones Velcaro"},
    {"purchases", "@ixa compras", "IXA · Compras y Gastos", "Compras", "Procesador de Facturas de Compra", "building",
     "#EC4899", "#F472B6", 1.25,
     "@ixa aquí está un comprobante de compra de Distribuidora Pucarana F001-4820 por S/ 480, procésalo"},
    {"collections", "@ixa cobranzas", "IXA · Inspector de Cobros", "Cobranzas", "Verificación de Pagos y Deudas",
     "searching", "#10B981", "#34D399", 1.4, "@ixa ¿El señor Rolando pagó?"},
    {"cashier", "@ixa caja", "IXA · Auditor de Turno", "Auditor Caja", "Relevo de Turno y Arqueo", "celebrating",
     "#F59E0B", "#FBBF24", 1.3, "@ixa genera el resumen de relevo de caja"},
};

// The glow is given here only as a number; its label is worked out by glowLabel() when the record
// is built, so the two cannot drift apart.
struct GroupRow {
  const char* slug;
  const char* name;
  const char* type;
  const char* persona;
  const char* description;
  const char* color;
  const char* eyeColor;
  double glow;
  const char* expression;
  const char* nameStyle;
  const char* icon;
  const char* title;
  bool autoEnabled;
  const char* autoLabel;
  const char* autoCommand;
  bool primary;
  const char* lastMessage;
  const char* lastTime;
};

// Row order matters twice: the position gives the id, 1 to 4, and resolveGroupId() takes the first
// group that matches a word. A new row whose slug or name contains "caja", "compra", "venta" or
// "general" and stands above the present match would draw those default routines to itself.
const GroupRow kGroups[] = {
    {"general", "General · Todo el Equipo", "general", "chief",
     "Coordinación de la sede, avisos entre usuarios y consultas rápidas a @ixa.", "#8B5CF6", "#00F2FE", 1.15, "bean",
     "neon", "🌿", "IXA · Director General", true, "Todos los días · 8:00 AM",
     "@ixa danos el resumen matutino de caja y ventas de hoy", true, "Coordinación en vivo del equipo con @ixa",
     "Ahora"},
    {"facturacion", "Ventas y Facturación", "sales", "billing",
     "Duplicado de últimas facturas/boletas y Vista Previa (sale_prev) con @ixa.", "#0EA5E9", "#38BDF8", 1.35,
     "focused", "cyber", "🧾", "IXA · Facturador SUNAT", false, "",
     "@ixa duplícale la última factura de Inversiones Velcaro", false,
     "@ixa duplícale la última factura de Inversiones Velcaro", "Hoy"},
    {"compras", "Compras, Gastos y Almacén", "purchases", "purchases",
     "Envía comprobantes de compra con @ixa para registrarlos en egresos.", "#EC4899", "#F472B6", 1.25, "calm", "glass",
     "📦", "IXA · Compras y Gastos", false, "", "@ixa aquí está un comprobante de compra, procésalo", false,
     "@ixa aquí está un comprobante de compra, procésalo", "Hoy"},
    {"cobranzas", "Caja, Turnos y Cobranzas", "collections", "collections",
     "Verificación de pagos (\"¿el señor Rolando pagó?\") y relevo de caja.", "#10B981", "#34D399", 1.4, "focused",
     "emerald", "💸", "IXA · Inspector de Cobros", true, "Lunes a Sábado · 6:00 PM",
     "@ixa ¿qué clientes tienen pagos pendientes por cobrar hoy?", false, "@ixa ¿El señor Rolando pagó?", "Hoy"},
};

// The word is matched against group slugs and names and has to be lower case, because
// resolveGroupId() lowers only the group's side.
struct TimedRoutineRow {
  const char* word;
  const char* title;
  const char* freq;
  const char* time;
  const char* label;
  const char* description;
  const char* prompt;
  const char* persona;
};

// The hour stands twice in a row, in 24-hour form for schedule_time and written out for the user
// in the label, so "19:00" goes with "07:00 PM". Nothing derives one from the other: change both
// together.
const TimedRoutineRow kTimedRoutines[] = {
    {"caja", "Deudores y Cartera por Cobrar", "daily", "08:00", "Todos los días · 08:00 AM",
     "Envía en PDF quiénes nos deben, su RUC, comprobantes y días de atraso.",
     "@ixa ¿qué clientes tienen pagos o créditos pendientes por cobrar hoy?", "collections"},
    {"general", "Resumen de Apertura del Día", "daily", "08:15", "Todos los días · 08:15 AM",
     "Envía en PDF cómo inicia el día: cajas abiertas, ventas y pendientes urgentes.",
     "@ixa danos el resumen matutino de caja, ventas y pendientes de hoy", "chief"},
    {"compra", "Productos por Agotarse (Stock)", "mon_sat", "09:00", "Lunes a Sábado · 09:00 AM",
     "Avisa en PDF qué productos se agotaron o tienen poco stock para comprar a tiempo.",
     "@ixa qué productos tienen stock crítico o agotado hoy para reponer", "purchases"},
    {"venta", "Resumen de Ventas y Comprobantes", "mon_sat", "19:00", "Lunes a Sábado · 07:00 PM",
     "Envía en PDF el total vendido hoy, quién vendió más y las últimas facturas/boletas.",
     "@ixa muéstranos el resumen de ventas de hoy, top productos y los últimos comprobantes emitidos con sus PDF",
     "billing"},
    {"caja", "Arqueo y Cierre de Caja", "daily", "20:00", "Todos los días · 08:00 PM",
     "Envía en PDF el cuadre de efectivo en caja, cobros recibidos y gastos del día.",
     "@ixa genera el resumen de relevo de caja y gastos del día", "cashier"},
    {"general", "Pagos del Mes (Yape, Plin, Efectivo)", "monthly_1", "08:30", "Cada Mes (Día 1) · 08:30 AM",
     "Envía el cuadro y gráfico en PDF de cuánto ingresó por Yape, Plin, Efectivo y Tarjeta.",
     "@ixa genera el reporte gráfico de los pagos del mes en diferentes métodos de pago", "chief"},
};

// Only the links are kept here: title, icon, badge, description and prompt of the routine come
// from the kEvents row that the key names.
struct EventRoutineRow {
  const char* word;
  const char* eventKey;
  const char* persona;
};

const EventRoutineRow kEventRoutines[] = {
    {"caja", "cash_closed", "cashier"},           {"venta", "invoice_emitted", "billing"},
    {"compra", "supply_registered", "purchases"}, {"venta", "new_lead_message", "billing"},
    {"general", "social_comment", "chief"},       {"caja", "cash_opened", "cashier"},
};

// Accepts the forms in which a flag may arrive: false, 0, 0.0, "0" and "false" are off. The text
// is compared exactly, so "False" is not off, and neither is null, an array or an object.
bool isSwitchedOff(const Json& value) {
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value.get<double>() == 0;
  if (value.is_string()) {
    const QString text = JsonValues::toQString(value);
    return text == QStringLiteral("0") || text == QStringLiteral("false");
  }
  return false;
}

}  // namespace

// The order is a contract: capabilityFlags() and the rows of capabilitiesCatalog() follow it by
// position, and normalizeCapabilities() treats places 1 to 5 as the ones that depend on place 0. A
// new key needs a matching change in each of them. The list is built once, on the first call.
const QStringList& capabilityKeys() {
  static const QStringList keys = {"invoke_ixa",   "sales_reports",   "collections_debtors", "emit_vouchers",
                                   "cash_control", "purchases_stock", "files_exports",       "tasks_notes"};
  return keys;
}

Json capabilitiesCatalog() {
  const char* const rows[][3] = {
      {"🤖", "Hablar con @ixa en el canal", "Permite mencionar a @ixa para consultas o encargos operativos."},
      {"📈", "Ventas, ranking y reportes", "Consultar cuánto vendimos, ranking de vendedores y métricas del día."},
      {"💸", "Cobranzas, deudores y pagos",
       "Verificar si un cliente pagó, ver cartera por cobrar y redactar cobros WhatsApp."},
      {"🧾", "Facturación y preventa SUNAT",
       "Preparar vista previa, duplicar o emitir facturas y boletas desde el chat."},
      {"🔒", "Caja, arqueo y turnos", "Consultar efectivo en gaveta, acta de arqueo, abrir o cerrar turno de caja."},
      {"📦", "Compras, gastos y stock", "Registrar comprobantes de compra/egresos y consultar stock por agotarse."},
      {"📁", "Compartir archivos, PDFs y Excel",
       "Acceder a la biblioteca de PDFs, Excel y documentos compartidos del grupo."},
      {"✅", "Pendientes y notas del negocio", "Crear encargos del equipo y guardar acuerdos que @ixa recuerda."},
  };
  Json catalog = Json::array();
  // The key list drives the loop, so the table above needs at least one row for every key; a key
  // added without its row would read beyond the table.
  for (qsizetype at = 0; at < capabilityKeys().size(); ++at) {
    catalog.push_back({{"key", capabilityKeys().at(at).toStdString()},
                       {"icon", rows[at][0]},
                       {"title", rows[at][1]},
                       {"desc", rows[at][2]}});
  }
  return catalog;
}

Json rolePresets() {
  const auto preset = [](const char* key, const char* icon, const char* label, const char* desc, Json flags) {
    return Json{{"key", key}, {"icon", icon}, {"label", label}, {"desc", desc}, {"capabilities", std::move(flags)}};
  };
  // Each list of flags reads in the order of capabilityKeys(). "human_only" is what
  // normalizeCapabilities() makes of a map that only switches invoke_ixa off: the first six false,
  // files and notes still true.
  return Json::array({
      preset("full", "✨", "Completo", "Todas las funciones y @ixa activos",
             capabilityFlags({true, true, true, true, true, true, true, true})),
      preset("sales", "🧾", "Solo Ventas", "Facturación SUNAT, ventas y archivos",
             capabilityFlags({true, true, false, true, false, false, true, true})),
      preset("collections_cash", "💸", "Cobros y Caja", "Pagos de clientes, deudores y arqueo",
             capabilityFlags({true, false, true, false, true, false, true, true})),
      preset("purchases_warehouse", "📦", "Compras y Stock", "Facturas de proveedores e inventario",
             capabilityFlags({true, false, false, false, false, true, true, true})),
      preset("human_only", "💬", "Solo Chat Humano", "Coordinación entre personas (0 cr., sin @ixa)",
             capabilityFlags({false, false, false, false, false, false, true, true})),
  });
}

Json personas() {
  Json list = Json::array();
  for (const PersonaRow& row : kPersonas) {
    list.push_back({{"key", row.key},
                    {"handle", row.handle},
                    {"name", row.name},
                    {"short_name", row.shortName},
                    {"role", row.role},
                    {"mascot_state", row.mascotState},
                    {"color_hex", row.color},
                    {"eye_color_hex", row.eyeColor},
                    {"eye_glow_intensity", row.glow},
                    {"sample_prompt", row.samplePrompt}});
  }
  return list;
}

// Always gives a title to show: a key that matches no row, compared with case, gets the first
// persona's name.
QString personaTitle(const QString& persona) {
  for (const PersonaRow& row : kPersonas) {
    if (persona == QLatin1String(row.key)) return QString::fromUtf8(row.name);
  }
  return QString::fromUtf8(kPersonas[0].name);
}

Json eventCatalog() {
  Json list = Json::array();
  for (const EventRow& row : kEvents) list.push_back(eventJson(row));
  return list;
}

// An unknown key yields the first event and not an empty record, so callers can read its fields
// without a check. Whoever must tell the two apart can compare the returned "key" with the one
// asked for.
Json eventEntry(const QString& key) {
  for (const EventRow& row : kEvents) {
    if (key == QLatin1String(row.key)) return eventJson(row);
  }
  return eventJson(kEvents[0]);
}

// Builds fresh records on every call, with ids counted from 1 in table order. The label follows
// from the glow: 1.15 becomes "Normal" and 1.35 becomes "Intenso".
QList<Json> defaultGroups() {
  QList<Json> groups;
  qint64 id = 1;
  for (const GroupRow& row : kGroups) {
    groups.append(Json{{"id", id++},
                       {"slug", row.slug},
                       {"name", row.name},
                       {"group_type", row.type},
                       {"agent_persona", row.persona},
                       {"description", row.description},
                       {"color_hex", row.color},
                       {"eye_color_hex", row.eyeColor},
                       {"eye_glow_intensity", row.glow},
                       {"eye_glow_label", glowLabel(row.glow).toStdString()},
                       {"eye_expression", row.expression},
                       {"name_style", row.nameStyle},
                       {"icon_emoji", row.icon},
                       {"ixa_custom_title", row.title},
                       {"auto_enabled", row.autoEnabled},
                       {"auto_schedule_label", row.autoLabel},
                       {"auto_prompt_command", row.autoCommand},
                       {"is_company_primary", row.primary},
                       {"last_message", row.lastMessage},
                       {"last_time", row.lastTime}});
  }
  return groups;
}

// The first group whose slug or name contains the word wins. With the default groups, "venta"
// misses the slug "facturacion" but is found in the name "Ventas y Facturación", giving 2, and
// "caja" gives 4 through "Caja, Turnos y Cobranzas".
qint64 resolveGroupId(const QList<Json>& groups, const QString& word) {
  for (const Json& group : groups) {
    const QString slug = JsonValues::text(group, {"slug"}).toLower();
    const QString name = JsonValues::text(group, {"name"}).toLower();
    if (slug.contains(word) || name.contains(word)) return idOf(group, "id", 1);
  }
  // Without a match the routine lands in the first group, and without any group in id 1, which is
  // the id defaultGroups() gives its first row.
  return groups.isEmpty() ? 1 : idOf(groups.first(), "id", 1);
}

// Timed rows come first and event rows go on with the same counter, so the ids run 1 to 6 and then
// 7 to 12. Every routine starts inactive. The group ids are resolved now, against the list passed
// in, and do not follow later changes to it.
QList<Json> defaultRoutines(const QList<Json>& groups) {
  QList<Json> routines;
  qint64 id = 1;
  for (const TimedRoutineRow& row : kTimedRoutines) {
    routines.append(Json{{"id", id++},
                         {"group_id", resolveGroupId(groups, QString::fromUtf8(row.word))},
                         {"title", row.title},
                         {"trigger_mode", "time"},
                         {"event_key", ""},
                         {"schedule_freq", row.freq},
                         {"schedule_time", row.time},
                         {"schedule_label", row.label},
                         {"human_description", row.description},
                         {"prompt_command", row.prompt},
                         {"agent_persona", row.persona},
                         {"is_active", false}});
  }
  for (const EventRoutineRow& row : kEventRoutines) {
    // A key missing from kEvents would raise no error: the routine would keep its own event_key
    // but carry the texts of the first event.
    const Json event = eventEntry(QString::fromUtf8(row.eventKey));
    // The event is const, so [] cannot add a missing field and the names read here must be among
    // those eventJson() writes. An event has no hour of its own; "event" and "00:00" fill the
    // schedule fields, so both kinds of routine have them.
    routines.append(Json{{"id", id++},
                         {"group_id", resolveGroupId(groups, QString::fromUtf8(row.word))},
                         {"title", event["title"]},
                         {"trigger_mode", "event"},
                         {"event_key", row.eventKey},
                         {"event_icon", event["icon"]},
                         {"event_badge", event["badge"]},
                         {"schedule_freq", "event"},
                         {"schedule_time", "00:00"},
                         {"schedule_label", event["badge"]},
                         {"human_description", event["description"]},
                         {"prompt_command", event["default_prompt"]},
                         {"agent_persona", row.persona},
                         {"is_active", false}});
  }
  return routines;
}

// Each limit belongs to the lower step: 0.85 is still "Suave", 1.3 still "Normal" and 1.72 still
// "Intenso". The value is not clamped here, so anything above 1.72 gets the last label, even
// beyond the range of clampGlow().
QString glowLabel(double glow) {
  if (glow <= 0.85) return QStringLiteral("Suave");
  if (glow <= 1.3) return QStringLiteral("Normal");
  if (glow <= 1.72) return QStringLiteral("Intenso");
  return QStringLiteral("Ultra Neón");
}

// Keeps the glow within 0.5 and 2.0, both included: 0.2 becomes 0.5 and 3 becomes 2.0. All four
// labels of glowLabel() can be reached inside this range.
double clampGlow(double glow) { return std::clamp(glow, 0.5, 2.0); }

// Returns a map with exactly the known keys. A capability is on unless it is explicitly switched
// off, so a missing key, a null, or a value that is not an object at all leaves it on, and keys
// outside the list are dropped.
Json normalizeCapabilities(const Json& raw) {
  Json flags = Json::object();
  for (const QString& key : capabilityKeys()) {
    const std::string name = key.toStdString();
    flags[name] = !(raw.is_object() && raw.contains(name) && isSwitchedOff(raw[name]));
  }
  // Places 1 to 5, sales_reports to purchases_stock, work only through invoke_ixa and go off with
  // it, whatever the input said. files_exports and tasks_notes keep their own value.
  if (!flags["invoke_ixa"].get<bool>()) {
    for (qsizetype at = 1; at <= 5; ++at) flags[capabilityKeys().at(at).toStdString()] = false;
  }
  return flags;
}

bool isTeamRoleAdmin(const QString& role) {
  const QString text = role.trimmed().toLower();
  if (text.isEmpty()) return true;
  // The words are stems looked for anywhere in the lowered role, so "geren" finds both "Gerente
  // General" and "gerencia". The owner's stem is listed with and without the tilde, and fromUtf8()
  // is needed for the "ñ" to compare as one letter.
  for (const char* word : {"admin", "geren", "dueñ", "duen", "propiet", "owner", "super", "director", "titular"}) {
    if (text.contains(QString::fromUtf8(word))) return true;
  }
  return false;
}

// One fallback covers three cases: a record that is not an object, a missing key, and a value that
// yields no integer. Callers choose it so that it cannot be mistaken for a real id where that
// matters.
qint64 idOf(const Json& record, const char* key, qint64 fallback) {
  if (!record.is_object() || !record.contains(key)) return fallback;
  return JsonValues::truncatedInteger(record[key]).value_or(fallback);
}

// One above the largest id and not the count plus one, so gaps left by removed records cause no
// clash: ids 2 and 7 give 8. The search starts at 0, so an empty list gives 1 and negative ids
// have no influence.
qint64 nextId(const QList<Json>& records) {
  qint64 largest = 0;
  for (const Json& record : records) largest = std::max(largest, idOf(record));
  return largest + 1;
}

// Records without a readable id count as 0 here, so the id looked for should be a positive one;
// asking for 0 would find the first such record. The result is -1 when nothing matches, and the
// first position when ids repeat.
qsizetype indexOfId(const QList<Json>& records, qint64 id, const char* key) {
  for (qsizetype at = 0; at < records.size(); ++at) {
    if (idOf(records.at(at), key, 0) == id) return at;
  }
  return -1;
}

// Keeps the order and leaves out elements that are not objects. mergeLists() in the local store
// relies on this, comparing the sizes before and after to count damaged entries.
QList<Json> objectsOf(const Json& array) {
  QList<Json> records;
  if (!array.is_array()) return records;
  for (const Json& element : array) {
    if (element.is_object()) records.append(element);
  }
  return records;
}

// A holder without an array under the key gives an empty list, so callers cannot tell a missing
// list from an empty one by the result.
QList<Json> objectsOf(const Json& holder, const char* key) {
  const Json* array = JsonValues::arrayAt(holder, key);
  return array ? objectsOf(*array) : QList<Json>();
}

Json arrayOf(const QList<Json>& records) {
  Json array = Json::array();
  for (const Json& record : records) array.push_back(record);
  return array;
}

// Shortens the names and roles in place, in the reply's own messages and in those of a nested
// "overview", as a reply may carry them in either spot. Fields that are missing or not text are
// passed over.
void cutSenderNames(Json& reply) {
  const auto cutIn = [](Json& holder) {
    const auto messages = holder.find("messages");
    if (messages == holder.end() || !messages->is_array()) return;
    for (Json& message : *messages) {
      if (!message.is_object()) continue;
      for (const char* key : {"sender_name", "sender_role"}) {
        const auto field = message.find(key);
        if (field == message.end() || !field->is_string()) continue;
        std::string& text = field->get_ref<std::string&>();
        // UTF-8: a letter starts at every byte that does not continue one.
        qsizetype letters = 0;
        // The cut falls at the start of the first letter too many, so no UTF-8 sequence is split.
        // Were the limit 3, "Peña" would be cut at byte 4, where the "a" starts, leaving "Peñ"
        // with its two-byte "ñ" whole. The byte test comes first in the condition, so continuation
        // bytes do not advance the count.
        for (size_t at = 0; at < text.size(); ++at)
          if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && letters++ == kShownSenderLetters) {
            text.resize(at);
            // resize() alone keeps the old capacity, so an overlong name would go on holding its
            // memory for as long as the message lives.
            text.shrink_to_fit();
            break;
          }
      }
    }
  };
  if (!reply.is_object()) return;
  cutIn(reply);
  if (const auto overview = reply.find("overview"); overview != reply.end() && overview->is_object()) cutIn(*overview);
}

void dropMessageFiles(Json& message, bool dropDraftCard) {
  // Set before the payload is looked at, so a message without one is marked as well. The message
  // has to be a JSON object, since [] with a text key throws on arrays and plain values.
  message["is_files_deleted"] = true;
  if (!message.contains("payload") || !message["payload"].is_object()) return;
  Json& payload = message["payload"];
  // The payload is a reference, so the message itself changes. Erasing a key that is absent does
  // nothing, which makes a second call on the same message harmless.
  for (const char* key : {"report_doc", "voucher", "draft", "attachment"}) payload.erase(key);
  // The draft's data is gone by now whatever the flag says; the flag only decides whether the card
  // type that pointed to it goes too. Other card types stay.
  if (dropDraftCard && JsonValues::text(payload, {"card_type"}) == QStringLiteral("draft_card"))
    payload.erase("card_type");
}

}  // namespace TeamCatalogues
