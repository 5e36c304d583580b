/*
 * Turns questions into two records, a weighted count per topic and a short ranked list, and reads
 * them back as suggestions and a one-line profile. Stored text is parsed into the same two fields
 * that counting, keeping and forgetting later change, and toJson writes them out again. Two
 * questions are the same when their matching forms are equal, which both keeping and forgetting
 * rely on. Texts recognised as orders are filtered out on loading as well as on keeping.
 */
#include "services/session/usage_statistics.h"

#include "core/ecma_pattern.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

struct Starter {
  const char* text;
  const char* situation;
};

constexpr Starter kCashierStarters[] = {
    {"¿Cuánto hay en caja ahora?", "caja"},
    {"¿Cuánto cobré por Yape hoy?", "yape"},
    {"¿Cuáles son todos los pagos del día de hoy?", "cobros"},
};

constexpr Starter kOtherStarters[] = {
    {"¿Cuál es el desglose por métodos de pago hoy?", "metodos_pago"},
    {"¿Cómo van las ventas de hoy?", "ventas"},
    {"¿Cuánto hay en caja ahora?", "caja"},
};

struct UsageLabel {
  const char* key;
  const char* label;
};

// A topic without a row here, such as "general", is still counted but has no label, so the summary
// line passes over it.
constexpr UsageLabel kUsageLabels[] = {
    {"ventas", "Ventas"},
    {"metodos_pago", "Métodos de Pago"},
    {"yape", "Pagos Yape"},
    {"plin", "Pagos Plin"},
    {"caja", "Control de Caja"},
    {"comprobantes", "Facturación y Notas"},
    {"cobros", "Cobros del Día"},
    {"receivables", "Cuentas por Cobrar"},
    {"productos_top", "Top Productos"},
    {"clientes_top", "Clientes VIP"},
    {"rentabilidad", "Rentabilidad"},
    {"stock", "Inventario"},
    {"egresos", "Gastos"},
    {"proyeccion", "Proyección IA"},
};

QString usageLabel(const QString& key) {
  for (const UsageLabel& row : kUsageLabels) {
    if (key == QString::fromUtf8(row.key)) return QString::fromUtf8(row.label);
  }
  return {};
}

QString entryText(const Json& entry) { return JsonValues::text(entry, {"text"}); }

// A spoken question weighs double: one with a count of 3 gives 6 and ranks above a typed one with
// a count of 5.
qint64 weightOf(const Json& entry) {
  return UsageStatistics::entryCount(entry) * (JsonValues::isTrue(entry, "isVoice") ? 2 : 1);
}

// A missing or unreadable time counts as 0, which puts the entry behind dated ones of the same
// weight.
qint64 lastAtOf(const Json& entry) {
  const Json* value = JsonValues::firstPresent(entry, {"lastAt"});
  return value ? JsonValues::truncatedInteger(*value).value_or(0) : 0;
}

}  // namespace

UsageStatistics UsageStatistics::fromStoredText(const QString& text) {
  const std::optional<Json> stored = JsonValues::parseObject(text);
  return stored ? fromJson(*stored) : UsageStatistics();
}

// Entries keep their stored order: nothing is sorted or cut here, that waits for the next question
// keepQuestion accepts.
UsageStatistics UsageStatistics::fromJson(const Json& stored) {
  UsageStatistics stats;
  if (!stored.is_object()) return stats;
  if (const Json* categories = JsonValues::objectAt(stored, "categories")) {
    for (const auto& [key, value] : categories->items()) {
      // A count that cannot be read as an integer becomes 0, while its topic is still inserted.
      stats.categoryUsage.insert(QString::fromStdString(key), JsonValues::integerOf(value).value_or(0));
    }
  }
  if (const Json* queries = JsonValues::arrayAt(stored, "voice_queries")) {
    for (const Json& entry : *queries) {
      if (entry.is_object() && !isActingCommand(entryText(entry))) stats.voiceQueries.append(entry);
    }
  }
  return stats;
}

// The two names written here must match those fromJson reads, or the statistics come back empty.
Json UsageStatistics::toJson() const {
  Json categories = Json::object();
  for (const auto& [key, count] : categoryUsage) categories[key.toStdString()] = count;
  Json queries = Json::array();
  for (const Json& entry : voiceQueries) queries.push_back(entry);
  Json out = Json::object();
  out["categories"] = std::move(categories);
  out["voice_queries"] = std::move(queries);
  return out;
}

// "¿Cuánto  cobré HOY ?" becomes "cuánto cobré hoy". Spacing is simplified last because removing a
// mark can leave a space at the end. Accents do count, so "cuanto" and "cuánto" stay different
// questions.
QString UsageStatistics::matchingForm(const QString& text) {
  QString form = text.toLower();
  form.remove(QStringLiteral("¿"));
  form.remove(QLatin1Char('?'));
  return form.simplified();
}

qint64 UsageStatistics::entryCount(const Json& entry) {
  const Json* value = JsonValues::firstPresent(entry, {"count"});
  return value ? JsonValues::truncatedInteger(*value).value_or(1) : 1;
}

qint64 UsageStatistics::countOf(const QString& category) const {
  const qint64* count = categoryUsage.find(category);
  return count ? *count : 0;
}

// The bracketed tags match anywhere in the text, the other wordings only from its start, after an
// optional greeting, call by name and polite request. "Oye Ixa, por favor registra un pago" passes
// through all three and matches at "registra un pago"; "¿Cuánto registré hoy?" opens with none of
// the verbs and does not match.
bool UsageStatistics::isActingCommand(const QString& text) {
  // The forms' own commands by their tags and openings, and the same orders typed or spoken, which
  // may open by calling Ixa ("Oye Ixa,", "@ixa"). It decides no safety (every chat text goes once,
  // whatever its words): it chooses the wording of a lost answer and keeps orders out of the
  // frequent questions.
  static const QRegularExpression acting = EcmaPattern::compile(
      QStringLiteral("\\[(vista_previa_preventa|confirmar_emision_preventa)\\b|"
                     "^\\s*((oye|hola|hey|dale|buen[oa]s?( d[i\u00ed]as| tardes| noches)?)[\\s,!]+)?(@?ixa[\\s,:.!]+)?"
                     "(por favor,?\\s+)?(\u00bf?\\s*(me )?(puedes|podr[i\u00ed]as)\\s+)?("
                     "(registr|anot)[a-z]*\\s+(un |una |el |la |al |a )?(pagos?|abonos?|cobros?|cliente|ventas?|gastos?|egresos?)\\b|"
                     "(registr|anot)[a-z]*\\s+.*\\bcomo (cliente|proveedor)\\b|"
                     "(vend[eao]|vender|cobr[ae]|cobrar|cobrale|ejecut[a-z]*)\\s|"
                     "((s[i\u00ed]|dale|ok)[\\s,.!]+)?(em[i\u00ed]t[ea]l[ao]s?|conf[i\u00ed]rmal[ao]s?|confirmo)([\\s,.!]|$)|"
                     "([a\u00e1\u00c1]br[ea](me|nos)?|abrir|ci[e\u00e9]rr[ae](me|nos)?|cerrar|apertur[a-z]*)\\s+(mi |la |el |una |un )?"
                     "(caja|kaja|turno)\\b|"
                     "(saca|s[a\u00e1]came|retira)\\s+.*\\bde (la |mi )?caja\\b|"
                     "((em[i\u00ed]t|gen[e\u00e9]r|prep[a\u00e1]r|an[u\u00fa]l)[ea](me|nos)?|emitir|generar|preparar|anular|haz(me)?|"
                     "hacer|cr[e\u00e9][ae](me)?|crear)"
                     "\\s+(una? |la |el |otra? )?(([u\u00fa]ltima|nueva|misma) )?(boleta|factura|nota de venta|cotizaci[o\u00f3]n|proforma|comprobante|venta|"
                     "vista previa|orden de compra)\\b|"
                     "confirmo la vista previa)"),
      EcmaPattern::Flag::IgnoreCase);
  return acting.match(text).hasMatch();
}

namespace {
// The limit applies after trimming and counts QString's 16-bit units: 130 pass, 131 do not.
std::optional<QString> askedQuestion(const QString& text) {
  const QString question = text.trimmed();
  if (question.isEmpty() || question.size() > UsageStatistics::kMaxQuestionLength) return std::nullopt;
  return question;
}

// Trimming and lower case make "Caja " and "caja" share one count; a blank topic goes under
// "general".
QString topicKey(const QString& situation) {
  const QString key = situation.trimmed().toLower();
  return key.isEmpty() ? QStringLiteral("general") : key;
}
}  // namespace

// A spoken question adds 3 and a typed one 1, so a topic at 4 reaches 7 after one spoken question.
// Orders count here too, since only the length of the text is tested.
bool UsageStatistics::countTopic(bool isVoice, const QString& text, const QString& situation) {
  if (!askedQuestion(text)) return false;
  const QString key = topicKey(situation);
  categoryUsage.insert(key, countOf(key) + (isVoice ? 3 : 1));
  return true;
}

// A repeat, found by its matching form, has its count raised; a newcomer starts at 1. Sorting and
// cutting come after either change, which keeps the heaviest entries in front for topQuestions.
bool UsageStatistics::keepQuestion(bool isVoice, const QString& text, const QString& situation, qint64 nowMs) {
  // The server's word keeps a text; an order in the known words stays out even so.
  if (isActingCommand(text)) return false;
  const std::optional<QString> question = askedQuestion(text);
  if (!question) return false;
  const QString key = topicKey(situation);

  // Builds the entry whole, so a repeat takes over the latest wording, topic and time.
  const auto newEntry = [&](qint64 count, bool voice) {
    Json entry = Json::object();
    entry["text"] = JsonValues::fromQString(*question);
    entry["situation"] = JsonValues::fromQString(key);
    entry["count"] = count;
    entry["isVoice"] = voice;
    entry["lastAt"] = nowMs;
    return entry;
  };

  const QString form = matchingForm(*question);
  auto match = std::find_if(voiceQueries.begin(), voiceQueries.end(),
                            [&](const Json& entry) { return matchingForm(entryText(entry)) == form; });
  // An entry once spoken stays marked as spoken. Two typed askings followed by a spoken one give a
  // count of 3 and, doubled, a weight of 6.
  if (match != voiceQueries.end()) {
    // A count that is not a whole number (damaged store) restarts from 1.
    const qint64 oldCount = JsonValues::integer(*match, {"count"}, 1);
    *match = newEntry(oldCount + 1, JsonValues::isTrue(*match, "isVoice") || isVoice);
  } else if (isVoice || voiceQueries.size() < kMaxQuestions) {
    // A spoken newcomer enters even a full list, which then holds 13 entries until the sort
    // decides which one the cut removes.
    voiceQueries.append(newEntry(1, isVoice));
  } else {
    return false;
  }

  // Heaviest first and, at equal weight, the latest asked first; entries equal in both keep their
  // order.
  std::stable_sort(voiceQueries.begin(), voiceQueries.end(), [](const Json& a, const Json& b) {
    const qint64 weightA = weightOf(a);
    const qint64 weightB = weightOf(b);
    if (weightA != weightB) return weightA > weightB;
    return lastAtOf(a) > lastAtOf(b);
  });
  if (voiceQueries.size() > kMaxQuestions) voiceQueries.resize(kMaxQuestions);
  return true;
}

// Removes every entry with the same matching form, so the wording need not be identical. The topic
// counts are left as they are.
bool UsageStatistics::forgetQuestion(const QString& text) {
  const QString form = matchingForm(text.trimmed());
  return voiceQueries.removeIf([&](const Json& entry) { return matchingForm(entryText(entry)) == form; }) > 0;
}

// Both slices take from the front and so rely on the order keepQuestion leaves. At most six spoken
// questions are given, or five of the whole list when none was spoken.
QList<Json> UsageStatistics::topQuestions(const QString& role) const {
  QList<Json> spoken;
  for (const Json& entry : voiceQueries) {
    if (JsonValues::isTrue(entry, "isVoice") && !entryText(entry).trimmed().isEmpty()) spoken.append(entry);
  }
  if (!spoken.isEmpty()) return spoken.mid(0, 6);
  if (!voiceQueries.isEmpty()) return voiceQueries.mid(0, 5);

  const QString lowerRole = role.toLower();
  // The stem "cajer" covers both "Cajero" and "Cajera".
  const bool cashier = lowerRole.contains(QStringLiteral("cajer")) || lowerRole.contains(QStringLiteral("vendedor"));
  QList<Json> starters;
  for (const Starter& starter : cashier ? kCashierStarters : kOtherStarters) {
    Json entry = Json::object();
    entry["text"] = starter.text;
    entry["situation"] = starter.situation;
    entry["count"] = 1;
    entry["isVoice"] = true;
    // keepQuestion writes no such field, so this tells a starter from a recorded question although
    // both have the same shape.
    entry["isStarter"] = true;
    starters.append(std::move(entry));
  }
  return starters;
}

// Ranks a copy, so the map keeps its own order, and equal counts stay in that order. With general
// at 9, caja at 5 and yape at 4, the line names "Control de Caja y Pagos Yape", because "general"
// has no label.
QString UsageStatistics::primaryUsageSummary(const QString& role) const {
  QList<std::pair<QString, qint64>> ranked(categoryUsage.begin(), categoryUsage.end());
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  QStringList labels;
  for (const auto& [key, count] : ranked) {
    const QString label = usageLabel(key);
    if (!label.isEmpty()) labels.append(label);
    if (labels.size() == 2) break;
  }
  if (labels.isEmpty()) return QStringLiteral("Perfil %1 · Ordenado para tu negocio").arg(role);
  // Both values go in through one arg call, so a "%2" inside the role is not taken as a place to
  // fill.
  return QStringLiteral("Perfil %1 · Uso principal: %2").arg(role, labels.join(QStringLiteral(" y ")));
}
