/*
 * Turns loosely typed routine JSON into values, Spanish texts and save drafts for automatic sends.
 * Card::of reads one routine, fills gaps with defaults and resolves its group through shownGroup;
 * descriptionLine and statusLine then word that card, and editedDraft turns a change to it into a
 * draft. A new send takes the other path: NewRoutine::start sets the working values, the switch
 * and preset methods rewrite them, and draft() checks them at the end. Both paths look events up
 * through eventEntry, whose first-entry fallback means an unknown key still yields texts. The
 * functions keep no state beyond constant tables and one compiled pattern.
 */
#include "widgets/team_settings/routine_cards.h"

#include <algorithm>

#include "core/ecma_pattern.h"
#include "services/team/team_catalogues.h"
#include "widgets/team_settings/team_group_look.h"

namespace RoutineCards {
namespace {

// Accepts true, the integer 1 or the text "1". Everything else is off, including a missing flag,
// null, the text "true" and a floating-point 1.0, because the number check takes integers only.
bool isSwitchedOn(const Json& routine) {
  const auto it = routine.find("is_active");
  if (it == routine.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number_integer()) return it->get<qint64>() == 1;
  return it->is_string() && it->get<std::string>() == "1";
}

// Pads but never cuts: 7 gives "07", while 123 stays "123".
QString twoDigits(qint64 value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

QString quoted(const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); }

}  // namespace

// Keep "daily" in the first row: frequencyLabel falls back to the first label and Card::of falls
// back to the key "daily", so the two agree only while that row leads. The list is built once, so
// the returned reference stays valid.
const QList<Frequency>& frequencies() {
  static const QList<Frequency> table = {
      {QStringLiteral("daily"), QStringLiteral("Todos los días")},
      {QStringLiteral("mon_sat"), QStringLiteral("Lunes a Sábado")},
      {QStringLiteral("mon_fri"), QStringLiteral("Lunes a Viernes")},
      {QStringLiteral("weekly_mon"), QStringLiteral("Cada Lunes")},
      {QStringLiteral("weekly_fri"), QStringLiteral("Cada Viernes")},
      {QStringLiteral("monthly_1"), QStringLiteral("Cada Mes · Día 1")},
  };
  return table;
}

QString frequencyLabel(const QString& key) {
  for (const Frequency& frequency : frequencies()) {
    if (frequency.key == key) return frequency.label;
  }
  return frequencies().first().label;
}

// An event_catalog that is present but empty counts as missing, so the built-in entries take over.
QList<Json> resolvedEventCatalog(const Json& overview) {
  if (const Json* catalog = JsonValues::arrayAt(overview, "event_catalog"); catalog && !catalog->empty()) {
    return TeamCatalogues::objectsOf(*catalog);
  }
  return TeamCatalogues::objectsOf(TeamCatalogues::eventCatalog());
}

// Callers unwrap the result with an empty object, so with an empty catalogue each text they read
// falls to its own default.
std::optional<Json> eventEntry(const QList<Json>& catalog, const QString& key) {
  for (const Json& entry : catalog) {
    if (JsonValues::text(entry, {"key"}) == key) return entry;
  }
  if (catalog.isEmpty()) return std::nullopt;
  return catalog.first();
}

// The returned id is that of the group found, which can differ from the one asked for: asking for
// 9 among groups 3 and 5 gives group 3. With no groups at all the struct's defaults come back,
// with eyeHex left empty.
ShownGroup shownGroup(const QList<Json>& groups, qint64 groupId) {
  ShownGroup shown;
  if (groups.isEmpty()) return shown;
  const qsizetype at = TeamCatalogues::indexOfId(groups, groupId);
  const Json& group = groups.at(at >= 0 ? at : 0);
  shown.id = TeamCatalogues::idOf(group, "id", 1);
  shown.name = JsonValues::text(group, {"name"}, QStringLiteral("General"));
  shown.persona = JsonValues::text(group, {"agent_persona"}, QStringLiteral("chief"));
  // The persona has to be read first, since it supplies the colour when the group has none.
  shown.eyeHex = JsonValues::text(group, {"eye_color_hex"}, TeamPersonaLook::eyeHex(shown.persona));
  shown.expression = JsonValues::text(group, {"eye_expression"}, QStringLiteral("bean"));
  // A missing or null glow keeps 1.15. A number is used directly, other values are parsed from
  // their text form, and text that doesn't parse becomes 1.15 before the clamp.
  const auto glow = group.find("eye_glow_intensity");
  if (glow != group.end() && !glow->is_null()) {
    shown.glow = TeamCatalogues::clampGlow(
        glow->is_number() ? glow->get<double>() : JsonValues::parseDouble(JsonValues::textForm(*glow)).value_or(1.15));
  }
  return shown;
}

Card Card::of(const Json& routine, const QList<Json>& groups) {
  // Requires two digits on each side of the colon, so "8:00" fails and the card shows "08:00".
  // Being static, the pattern is compiled only on the first call.
  static const QRegularExpression timePattern = EcmaPattern::compile(QStringLiteral("^\\d{2}:\\d{2}$"));
  Card card;
  card.id = TeamCatalogues::idOf(routine);
  card.title = JsonValues::text(routine, {"title"}, QStringLiteral("Envío automático"));
  // Any mode other than "event", in whatever letter case, makes a timed card, whose eventKey stays
  // empty.
  card.isEvent = JsonValues::text(routine, {"trigger_mode"}).toLower() == QStringLiteral("event");
  if (card.isEvent) {
    card.eventKey = JsonValues::text(routine, {"event_key"}).trimmed();
    if (card.eventKey.isEmpty()) card.eventKey = QStringLiteral("cash_closed");
  }
  const QString frequency = JsonValues::text(routine, {"schedule_freq"});
  // An unknown frequency is replaced here, so the card's key is one the table holds and later
  // label lookups find it.
  const bool known = std::any_of(frequencies().begin(), frequencies().end(),
                                 [&](const Frequency& entry) { return entry.key == frequency; });
  card.frequency = known ? frequency : QStringLiteral("daily");
  const QString time = JsonValues::text(routine, {"schedule_time"});
  card.time = timePattern.match(time).hasMatch() ? time : QStringLiteral("08:00");
  card.instruction = JsonValues::text(routine, {"prompt_command"});
  card.isOn = isSwitchedOn(routine);
  const qint64 firstGroup = groups.isEmpty() ? 1 : TeamCatalogues::idOf(groups.first(), "id", 1);
  // groupId keeps the id stored in the routine, while card.group holds the group actually shown.
  // They differ when the stored group is no longer in the list.
  card.groupId = TeamCatalogues::idOf(routine, "group_id", firstGroup);
  card.humanDescription = JsonValues::text(routine, {"human_description"}).trimmed();
  card.group = shownGroup(groups, card.groupId);
  return card;
}

// Hours that divide by 12 show as 12: "00:15" gives "12:15 AM" and "12:05" gives "12:05 PM", while
// 18 % 12 shows as "06". Text without a colon gives "08:00 AM"; an unreadable hour counts as 8 and
// an unreadable minute as 0.
QString formatTime12h(const QString& time) {
  const QStringList parts = time.trimmed().split(QLatin1Char(':'));
  if (parts.size() < 2) return QStringLiteral("08:00 AM");
  const qint64 hour = JsonValues::parseInteger(parts.at(0)).value_or(8);
  const qint64 minute = JsonValues::parseInteger(parts.at(1)).value_or(0);
  const qint64 shown = hour % 12 == 0 ? 12 : hour % 12;
  return twoDigits(shown) + QLatin1Char(':') + twoDigits(minute) +
         (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// The routine's own description wins. Otherwise a timed card gets a fixed sentence and an event
// card takes its catalogue entry's description.
QString descriptionLine(const Card& card, const QList<Json>& catalog) {
  if (!card.humanDescription.isEmpty()) return card.humanDescription;
  if (!card.isEvent) return QStringLiteral("Ixa enviará automáticamente este reporte en PDF en el grupo seleccionado.");
  const Json entry = eventEntry(catalog, card.eventKey).value_or(Json::object());
  return JsonValues::text(entry, {"description"}, QStringLiteral("Ixa avisará en tiempo real cuando ocurra esta acción."));
}

// The group named here is the resolved one, so the line agrees with the group the card shows.
QString statusLine(const Card& card, const QList<Json>& catalog) {
  if (card.isEvent) {
    if (!card.isOn) return QStringLiteral("○ Apagado · Ixa no vigila esta acción hasta que lo enciendas");
    const Json entry = eventEntry(catalog, card.eventKey).value_or(Json::object());
    return QStringLiteral("⚡ Activo en vivo: Cuando ocurra ") +
           quoted(JsonValues::text(entry, {"badge"}, QStringLiteral("Al ocurrir acción"))) +
           QStringLiteral(", Ixa avisará al instante en ") + quoted(card.group.name);
  }
  if (!card.isOn) return QStringLiteral("○ Apagado · No se enviará nada hasta que lo enciendas");
  return QStringLiteral("✓ Activo: Ixa lo enviará ") + frequencyLabel(card.frequency) + QStringLiteral(" a las ") +
         formatTime12h(card.time) + QStringLiteral(" en ") + quoted(card.group.name);
}

QString onCountPill(int on) {
  if (on == 0) return QStringLiteral("0 encendidos");
  if (on == 1) return QStringLiteral("● 1 encendido");
  return QStringLiteral("● ") + QString::number(on) + QStringLiteral(" encendidos");
}

// A value that was given but equals the card's is no change, so picking the same option again
// sends nothing. The group is compared with the shown id, not the stored one: with 9 stored and 3
// shown, choosing 3 gives no draft, and a change of time alone sends group 3.
std::optional<IxaAgentService::TeamRoutineDraft> editedDraft(const Card& card, const Change& change) {
  const bool changes = (change.eventKey && *change.eventKey != card.eventKey) ||
                       (change.frequency && *change.frequency != card.frequency) ||
                       (change.groupId && *change.groupId != card.group.id) || (change.time && *change.time != card.time);
  if (!changes) return std::nullopt;
  IxaAgentService::TeamRoutineDraft draft;
  draft.eventKey = card.isEvent ? change.eventKey.value_or(card.eventKey) : QString();
  draft.groupId = change.groupId.value_or(card.group.id);
  // An edit keeps the on or off state, unlike a new routine, which starts switched on.
  draft.isActive = card.isOn;
  draft.promptCommand = card.instruction.isEmpty() ? QStringLiteral("@ixa aviso automático") : card.instruction;
  draft.scheduleFreq = change.frequency.value_or(card.frequency);
  draft.scheduleTime = change.time.value_or(card.time);
  draft.title = card.title;
  draft.triggerMode = card.isEvent ? QStringLiteral("event") : QStringLiteral("time");
  draft.routineId = card.id;
  draft.agentPersona = card.group.persona;
  return draft;
}

// The first group is set before the switch to event mode, because the event's preset may then
// replace it with a better match; the other order would undo that choice.
NewRoutine NewRoutine::start(bool isEvent, const QList<Json>& catalog, const QList<Json>& groups) {
  NewRoutine routine;
  if (!catalog.isEmpty()) routine.eventKey = JsonValues::text(catalog.first(), {"key"}, routine.eventKey);
  routine.groupId = groups.isEmpty() ? 1 : TeamCatalogues::idOf(groups.first(), "id", 1);
  if (isEvent) routine.switchToEvent(catalog, groups);
  return routine;
}

// Drops the preset's texts but keeps eventKey, so switching back to event mode applies the same
// event again. The bare "@ixa " left here is not enough for draft(), which waits for more text.
void NewRoutine::switchToTime() {
  isEvent = false;
  title.clear();
  instruction = QStringLiteral("@ixa ");
}

// Applies the preset of the kept key, overwriting a title or instruction typed in the meantime.
void NewRoutine::switchToEvent(const QList<Json>& catalog, const QList<Json>& groups) {
  isEvent = true;
  applyEventPreset(eventKey, catalog, groups);
}

void NewRoutine::applyEventPreset(const QString& key, const QList<Json>& catalog, const QList<Json>& groups) {
  eventKey = key;
  const Json entry = eventEntry(catalog, key).value_or(Json::object());
  title = JsonValues::text(entry, {"title"}, QStringLiteral("Aviso automático"));
  instruction = JsonValues::text(entry, {"default_prompt"}, QStringLiteral("@ixa aviso automático"));
  const QString slug = JsonValues::text(entry, {"default_group_slug"}).toLower();
  // This return is needed because every string contains the empty string: without it, a preset
  // with no slug would move the routine to the first group.
  if (slug.isEmpty()) return;
  for (const Json& group : groups) {
    // The slug may appear anywhere in the group's slug or name, ignoring case, so "caja" matches
    // "Caja Mayorista". The first match in list order ends the search, and a match without an id
    // leaves the current group in place.
    if (JsonValues::text(group, {"slug"}).toLower().contains(slug) ||
        JsonValues::text(group, {"name"}).toLower().contains(slug)) {
      if (group.contains("id")) groupId = TeamCatalogues::idOf(group, "id", groupId);
      return;
    }
  }
}

std::optional<IxaAgentService::TeamRoutineDraft> NewRoutine::draft() const {
  const QString trimmedTitle = title.trimmed();
  QString command = instruction.trimmed();
  // The prefix by itself counts as a missing instruction, so the untouched starting text gives no
  // draft.
  if (trimmedTitle.isEmpty() || command.isEmpty() || command == QStringLiteral("@ixa")) return std::nullopt;
  // The prefix test ignores case: "resumen" becomes "@ixa resumen", while "@IXA resumen" is left
  // as typed.
  if (!command.toLower().startsWith(QStringLiteral("@ixa"))) command = QStringLiteral("@ixa ") + command;
  IxaAgentService::TeamRoutineDraft draft;
  draft.eventKey = isEvent ? eventKey : QString();
  draft.groupId = groupId;
  draft.isActive = true;
  draft.promptCommand = command;
  draft.scheduleFreq = frequency;
  draft.scheduleTime = time;
  draft.title = trimmedTitle;
  draft.triggerMode = isEvent ? QStringLiteral("event") : QStringLiteral("time");
  return draft;
}

}  // namespace RoutineCards
