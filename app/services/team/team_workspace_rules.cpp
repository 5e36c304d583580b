/*
 * Reads a TeamOverview, a loosely shaped JSON record, into the values the workspace views show,
 * and builds new records and texts from it. Missing or oddly typed fields mostly fall back to
 * defaults: the persona table backs the eye themes, and a group lookup falls to the first group.
 * activeGroup feeds the overview's own id into findGroup. reactionOf and toggledReactions look a
 * person up by a key of the form myReactionKey builds, so the two sides must agree on it. Message
 * text is decoded in pieces, and purchaseRequest turns form entries into a chat message with its
 * data.
 */
#include "services/team/team_workspace_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/field_amount.h"
#include "core/reply_markup.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"

namespace TeamWorkspaceRules {
namespace {

struct PersonaRow {
  const char* key;
  QRgb color;
  const char* expression;
};
// The first row doubles as the fallback of personaRow, so "chief" has to stay first. Colours are
// ARGB with full opacity.
constexpr PersonaRow kPersonas[] = {{"chief", 0xFF00F2FE, "bean"},
                                    {"billing", 0xFFA855F7, "happy"},
                                    {"purchases", 0xFFFB7185, "calm"},
                                    {"collections", 0xFF34D399, "focused"},
                                    {"cashier", 0xFFFBBF24, "focused"}};

const PersonaRow& personaRow(const QString& persona) {
  for (const PersonaRow& row : kPersonas)
    if (persona == QLatin1String(row.key)) return row;
  return kPersonas[0];
}

// The object entries of the overview's array at `key`, where they are.
QList<const Json*> objectsAt(const Json& overview, const char* key) {
  // The pointers aim into the array itself, so adding or removing entries, or assigning the
  // overview anew, can leave them dangling.
  QList<const Json*> records;
  if (const Json* array = JsonValues::arrayAt(overview, key))
    for (const Json& record : *array)
      if (record.is_object()) records.append(&record);
  return records;
}

}  // namespace

QColor eyeColorForPersona(const QString& persona) { return QColor::fromRgba(personaRow(persona).color); }

QString defaultExpressionForPersona(const QString& persona) {
  return QString::fromLatin1(personaRow(persona).expression);
}

GroupEyeTheme groupEyeTheme(const Json& group) {
  GroupEyeTheme theme;
  theme.persona = JsonValues::text(group, {"agent_persona"}, QStringLiteral("chief"));
  theme.colorHex = JsonValues::text(group, {"eye_color_hex", "color_hex"},
                                    eyeColorForPersona(theme.persona).name(QColor::HexRgb).toUpper());
  const Json* glow = JsonValues::firstPresent(group, {"eye_glow_intensity"});
  const std::optional<double> value = glow ? JsonValues::doubleOf(*glow) : std::nullopt;
  // The finite test comes before the clamp because clamp hands NaN straight through. A glow of 3
  // becomes 2.0, 0.1 becomes 0.5, and a missing or unreadable one 1.15.
  theme.glow = std::clamp(value && std::isfinite(*value) ? *value : 1.15, 0.5, 2.0);
  theme.expression = JsonValues::text(group, {"eye_expression"}).trimmed();
  return theme;
}

QColor groupColor(const GroupEyeTheme& theme) {
  return IxaAgentService::parseHexColor(theme.colorHex, eyeColorForPersona(theme.persona));
}

Json defaultOverview() {
  Json personas = Json::array();
  // Columns are matched to keys by position in the loop below: key, name, short_name, role,
  // color_hex, sample_prompt. A row with fewer would leave null pointers, from which no Json
  // string can be built.
  const char* rows[][6] = {
      {"chief", "IXA · Director General", "Director", "Coordinador IA (@ixa)", "#00E5FF", "@ixa ¿El señor Rolando pagó?"},
      {"billing", "IXA · Facturador Rápido", "Facturador", "Duplica Facturas y Preventa", "#A855F7",
       "@ixa duplícale la última factura de Inversiones Velcaro"},
      {"purchases", "IXA · Gestor de Compras", "Compras", "Procesa Comprobantes", "#FB7185",
       "@ixa aquí está un comprobante de compra de Distribuidora Pucarana F001-4820 por S/ 480, procésalo"},
      {"collections", "IXA · Inspector de Cobros", "Cobranzas", "Verifica Pagos y Deudas", "#34D399",
       "@ixa ¿El señor Rolando pagó?"},
      {"cashier", "IXA · Auditor de Caja", "Caja", "Relevo y Arqueo de Turno", "#FBBF24",
       "@ixa genera el resumen de relevo de caja"}};
  for (const auto& row : rows)
    personas.push_back({{"key", row[0]}, {"name", row[1]}, {"short_name", row[2]}, {"role", row[3]},
                        {"color_hex", row[4]}, {"sample_prompt", row[5]}});
  Json groups = Json::array();
  groups.push_back({{"id", 1}, {"name", "General · Todo el Equipo"}, {"agent_persona", "chief"}, {"color_hex", "#00E5FF"},
                    {"description", "Chat grupal del equipo (0 cr.) + @ixa en vivo"}});
  groups.push_back({{"id", 2}, {"name", "Ventas y Facturación"}, {"agent_persona", "billing"}, {"color_hex", "#A855F7"},
                    {"description", "Duplicar facturas y Preventa (sale_prev)"}});
  groups.push_back({{"id", 3}, {"name", "Compras y Almacén"}, {"agent_persona", "purchases"}, {"color_hex", "#FB7185"},
                    {"description", "Procesar comprobantes de compra con @ixa"}});
  groups.push_back({{"id", 4}, {"name", "Caja y Cobranzas"}, {"agent_persona", "collections"}, {"color_hex", "#34D399"},
                    {"description", "Verificar pagos de clientes y relevos"}});
  return {{"active_group_id", 1}, {"ixa_personas", personas}, {"groups", groups},
          {"messages", Json::array()}, {"routines", Json::array()}};
}

qint64 activeGroupId(const Json& overview) { return TeamCatalogues::idOf(overview, "active_group_id", 1); }

QList<const Json*> groupsOf(const Json& overview) { return objectsAt(overview, "groups"); }

QList<const Json*> messagesOf(const Json& overview) { return objectsAt(overview, "messages"); }

// One pass looks for the id and remembers the first object entry as the fallback. An entry without
// an id reads as 1, so it answers to group 1. The result is a copy; changing it leaves the
// overview as it was.
std::optional<Json> findGroup(const Json& overview, qint64 groupId) {
  const Json* groups = JsonValues::arrayAt(overview, "groups");
  if (!groups) return std::nullopt;
  const Json* first = nullptr;
  for (const Json& group : *groups) {
    if (!group.is_object()) continue;
    if (TeamCatalogues::idOf(group, "id", 1) == groupId) return group;
    if (!first) first = &group;
  }
  return first ? std::optional<Json>(*first) : std::nullopt;
}

std::optional<Json> activeGroup(const Json& overview) { return findGroup(overview, activeGroupId(overview)); }

bool groupHasCap(const std::optional<Json>& group, const QString& key) {
  if (!group) return true;
  const Json* raw = JsonValues::firstPresent(*group, {"capabilities"});
  const Json caps = IxaAgentService::normalizeGroupCapabilities(raw ? *raw : Json());
  const std::string name = key.toStdString();
  // Only an explicit false switches a capability off; a missing key or a value that is not boolean
  // leaves it on.
  return !(caps.is_object() && caps.contains(name) && caps[name].is_boolean() && !caps[name].get<bool>());
}

qint64 openTaskCount(const Json& overview) {
  const Json* summary = JsonValues::objectAt(overview, "tasks_summary");
  if (!summary) return 0;
  const Json* value = JsonValues::firstPresent(*summary, {"open_total", "open"});
  return value ? JsonValues::truncatedInteger(*value).value_or(0) : 0;
}

qint64 lastMessageId(const Json& overview) {
  const Json* messages = JsonValues::arrayAt(overview, "messages");
  // Just the last array entry is looked at, so this is the newest id only while messages are kept
  // in ascending order. A last entry that is not an object gives 0, with no search further back.
  if (!messages || messages->empty() || !messages->back().is_object()) return 0;
  return TeamCatalogues::idOf(messages->back());
}

// Other spellings count as off: the text "true" and the number 2 both give false.
bool isFlagOn(const Json& record, const char* key) {
  const Json* value = JsonValues::firstPresent(record, {key});
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() == 1;
  return value->is_string() && value->get<std::string>() == "1";
}

int activeRoutineCount(const Json& overview) {
  const Json* routines = JsonValues::arrayAt(overview, "routines");
  if (!routines) return 0;
  const QList<Json> list = TeamCatalogues::objectsOf(*routines);
  return int(std::count_if(list.begin(), list.end(), [](const Json& r) { return isFlagOn(r, "is_active"); }));
}

bool isLocked(const Json& group) {
  return JsonValues::text(group, {"access_mode"}, QStringLiteral("all")) == QLatin1String("selected");
}

QString withoutMarks(QString text) { return text.remove(QStringLiteral("**")).remove(QLatin1Char('`')); }

QString taskTitleFromMessage(const Json& message) {
  // Trimming comes before taking the first line, so leading blank lines do not produce an empty
  // title.
  QString title = withoutMarks(JsonValues::text(message, {"message_text"})).trimmed();
  title = title.section(QLatin1Char('\n'), 0, 0).trimmed();
  // A title of 95 units passes whole; a longer one becomes 92 units plus three dots, again 95.
  if (title.size() > 95) title = title.left(92) + QStringLiteral("...");
  return title;
}

QString myReactionKey(const Json& overview) {
  const qint64 userId = TeamCatalogues::idOf(overview, "current_user_id", 1);
  return QStringLiteral("u") + QString::number(userId < 1 ? 1 : userId);
}

std::optional<QString> reactionOf(const Json& reactions, const QString& key) {
  if (!reactions.is_object()) return std::nullopt;
  const std::string k = key.toStdString();
  for (const auto& [emoji, people] : reactions.items())
    if (people.is_object() && people.contains(k)) return QString::fromStdString(emoji);
  return std::nullopt;
}

// A person ends up with at most one reaction: the key is taken out of every emoji and then put
// under the chosen one, unless it was there already. If u1 has a heart and picks a thumb, the
// heart loses u1 and the thumb gains it; picking the thumb again leaves none.
Json toggledReactions(const Json& reactions, const QString& key, const QString& name, const QString& emoji) {
  const std::string k = key.toStdString();
  const std::string chosen = emoji.toStdString();
  const bool hadChosen = reactions.is_object() && reactions.contains(chosen) && reactions[chosen].is_object() &&
                         reactions[chosen].contains(k);
  Json result = Json::object();
  if (reactions.is_object())
    for (const auto& [e, people] : reactions.items()) {
      // A value that is not an object is replaced with an empty one, since erasing by key throws
      // on other types; it is then dropped as empty.
      Json kept = people.is_object() ? people : Json::object();
      kept.erase(k);
      if (!kept.empty()) result[e] = kept;
    }
  if (!hadChosen) result[chosen][k] = name.toStdString();
  return result;
}

QString personaName(const Json& overview, const QString& persona) {
  const Json* list = JsonValues::arrayAt(overview, "ixa_personas");
  const QList<Json> personas = list ? TeamCatalogues::objectsOf(*list) : QList<Json>();
  const auto found = std::find_if(personas.begin(), personas.end(),
                                  [&](const Json& entry) { return JsonValues::text(entry, {"key"}) == persona; });
  const QString fallback = QStringLiteral("IXA · Director General");
  if (found != personas.end()) return JsonValues::text(*found, {"name"}, fallback);
  return personas.isEmpty() ? fallback : JsonValues::text(personas.first(), {"name"}, fallback);
}

ShownText shownMessageText(const Json& message, qsizetype limit) {
  const Json* raw = JsonValues::firstPresent(message, {"message_text"});
  const std::string formed = raw && !raw->is_string() ? JsonValues::textForm(*raw).toStdString() : std::string();
  // Refers to the string inside message when there is one, so a large text is not copied. formed
  // backs the other types and must live as long as this reference.
  const std::string& utf8 = raw && raw->is_string() ? raw->get_ref<const std::string&>() : formed;
  constexpr size_t kPieceBytes = 64 * 1024;
  // An assistant's reply reads as its mark-up reads in every view; no mark spans a line, so it is
  // read a line at a time. A person's words lose only their bold pairs.
  const bool reply = JsonValues::text(message, {"sender_type"}) == QLatin1String("ixa");
  ShownText text;
  qsizetype total = 0;
  // Counts each piece in full but stores only up to the limit. With a limit of 10, pieces of 8 and
  // 6 units store 8 and 2 while total reaches 14, so rest is 4.
  const auto take = [&](const QString& piece) {
    total += piece.size();
    if (text.shown.size() < limit) text.shown += QStringView(piece).first(std::min(piece.size(), limit - text.shown.size()));
  };
  // What a piece leaves to the next: the reply's line not yet ended, or whether one star of a run
  // of stars is left once its pairs are gone.
  QString carried;
  for (size_t at = 0, end = 0; at < utf8.size(); at = end) {
    // Pieces end before a character's first byte, never inside a character.
    end = std::min(at + kPieceBytes, utf8.size());
    // A UTF-8 character has at most three continuation bytes, so three steps back reach its first
    // byte. Stopping at at + 1 makes each round advance, even over malformed bytes.
    for (int back = 0; back < 3 && end < utf8.size() && end > at + 1 && (uchar(utf8[end]) & 0xC0) == 0x80; ++back) --end;
    QString piece = QString::fromUtf8(utf8.data() + at, qsizetype(end - at));
    if (reply) {
      const qsizetype ended = piece.lastIndexOf(u'\n') + 1;
      // The line goes on into the next piece, so it waits in carried; a last line without a line
      // break is taken after the loop.
      if (ended == 0) {
        carried += piece;
        continue;
      }
      carried += QStringView(piece).first(ended);
      take(ReplyMarkup::plain(carried));
      carried = piece.sliced(ended);
      continue;
    }
    piece.prepend(carried);
    // Stars at the end of a piece are held back, because their partner may open the next one.
    // After "a***" one star is carried; if "*b" follows, the two meet as a pair and go, giving
    // "ab" as if the text had been read whole.
    qsizetype trailing = 0;
    while (trailing < piece.size() && piece.at(piece.size() - 1 - trailing) == u'*') ++trailing;
    piece.chop(trailing);
    carried = QString(trailing % 2, u'*');
    take(piece.remove(QStringLiteral("**")));
  }
  take(reply ? ReplyMarkup::plain(carried) : carried);
  // Has to come before rest is computed, so that the unit dropped here is counted as left out.
  if (total > text.shown.size() && !text.shown.isEmpty() && text.shown.back().isHighSurrogate()) text.shown.chop(1);
  text.rest = total - text.shown.size();
  return text;
}

// Minutes are not turned into hours: 3725 seconds read 62:05.
QString elapsedLabel(int seconds) {
  return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

PurchaseRequest purchaseRequest(const QString& supplier, const QString& number, const QString& totalText,
                                const QString& description) {
  const QString s = supplier.trimmed();
  const QString n = number.trimmed();
  if (s.size() < 3) return {QStringLiteral("Ingresa el nombre o razón social del proveedor (mínimo 3 caracteres)."), {}, {}};
  if (n.size() < 3) return {QStringLiteral("Ingresa el número de comprobante de compra (ej. F001-4820)."), {}, {}};
  // Checked and carried as the text writes it, to the céntimo.
  std::optional<double> total = FieldAmount::read(totalText);
  if (total) total = WrittenNumber::asWritten(*total, WrittenNumber::Kind::Amount);
  // NaN makes both comparisons false, so it needs its own test. The bounds themselves are
  // accepted, and they apply to the amount as rounded above.
  if (!total || std::isnan(*total) || *total < 0.10 || *total > 250000)
    return {QStringLiteral("Ingresa un importe válido entre S/ 0.10 y S/ 250,000.00 (no se permiten montos en cero ni "
                           "negativos)."),
            {},
            {}};
  const QString text = QStringLiteral("@ixa aquí está un comprobante de compra de ") + s + QStringLiteral(" (") + n +
                       QStringLiteral(") por S/ ") + WrittenNumber::plain(*total, WrittenNumber::Kind::Amount) + QStringLiteral(", procésalo");
  // An empty error marks success. The description is carried in the data alone, not in the message
  // text.
  return {{}, text,
          Json{{"supplier_name", s.toStdString()}, {"voucher_number", n.toStdString()},
               {"description", description.trimmed().toStdString()}, {"total", *total}}};
}

}  // namespace TeamWorkspaceRules
