/*
 * Stores undelivered outcomes as one JSON array in the preferences store. Nothing is cached:
 * keeping and taking each read the whole array, change it and write it back. storedOutcomes guards
 * both, telling an empty store, which may be written, from one that must be left alone.
 */
#include "services/assistant/order_outcome_keeper.h"

#include "core/clock.h"
#include "core/damaged_data.h"
#include "core/debug_log.h"
#include "core/json.h"
#include "core/preferences_store.h"
#include "core/text_bound.h"

#include <optional>

namespace {

const QString kClass = QStringLiteral("OrderOutcomeKeeper");

// The mark is added after the cut, so a shortened text can be one unit longer than the limit.
QString bounded(const QString& text) {
  const qsizetype end = TextBound::partEnd(text, 0, OrderOutcomeKeeper::kMaxTextLength);
  return end == text.size() ? text : text.left(end) + QStringLiteral("…");
}

// The kept outcomes as stored. A stored text that cannot be read is set aside whole and the store
// starts clean; while it cannot be set aside nothing is written over it.
std::optional<Json> storedOutcomes(PreferencesStore& store) {
  // No value means "do not write", unlike the empty array returned for a missing or empty text.
  if (!store.readable()) return std::nullopt;
  const QString key = OrderOutcomeKeeper::preferenceKey();
  const std::optional<QString> text = store.getString(key);
  if (!text || text->isEmpty()) return Json::array();
  std::optional<Json> parsed = JsonValues::parse(*text);
  if (parsed && parsed->is_array()) return parsed;
  // The copy is made before the original is removed. If the copy fails, the original stays in
  // place and the caller gets no array to write over it.
  if (!store.setString(OrderOutcomeKeeper::damagedKey(), *text)) return std::nullopt;
  store.remove(key);
  DamagedData::instance().report(
      {key, QStringLiteral("Órdenes sin aviso"),
       QStringLiteral("No se pudo leer lo que Ixa guardó en este equipo sobre órdenes que terminaron después de cerrarse "
                      "tu sesión; guardó una copia aparte. Revisa en Korvalis tus últimos movimientos.")});
  return Json::array();
}

bool write(PreferencesStore& store, const Json& outcomes) {
  return store.setString(OrderOutcomeKeeper::preferenceKey(), QString::fromUtf8(JsonValues::dumpUtf8(outcomes)));
}

}  // namespace

OrderOutcomeKeeper& OrderOutcomeKeeper::instance() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed at exit.
  static OrderOutcomeKeeper* keeper = new OrderOutcomeKeeper;
  return *keeper;
}

void OrderOutcomeKeeper::keep(const QString& account, const QString& order, const QString& told) {
  if (account.isEmpty()) return;
  PreferencesStore& store = PreferencesStore::instance();
  std::optional<Json> outcomes = storedOutcomes(store);
  if (outcomes) {
    outcomes->push_back({{"account", JsonValues::fromQString(account)},
                         {"order", JsonValues::fromQString(bounded(order))},
                         {"told", JsonValues::fromQString(bounded(told))},
                         {"at", JsonValues::fromQString(Clock::instance().nowLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm")))}});
    // Drops from the front, where the oldest entries are: with 51 entries and a limit of 50,
    // exactly one goes, whichever account it belongs to.
    if (std::ssize(*outcomes) > kMaxKept) outcomes->erase(outcomes->begin(), outcomes->end() - kMaxKept);
  }
  if (!outcomes || !write(store, *outcomes)) {
    DebugLog::write(kClass, QStringLiteral("keep"), QStringLiteral("the preferences store refused the outcome"));
    return;
  }
  // Sent only after the write succeeded, so a slot that calls takeFor at once finds the outcome in
  // the store.
  emit kept(account);
}

QList<OrderOutcomeKeeper::Outcome> OrderOutcomeKeeper::takeFor(const QString& account) {
  QList<Outcome> taken;
  if (account.isEmpty()) return taken;
  PreferencesStore& store = PreferencesStore::instance();
  const std::optional<Json> outcomes = storedOutcomes(store);
  if (!outcomes) return taken;
  Json others = Json::array();
  for (const Json& entry : *outcomes) {
    // An entry that is not an object belongs to nobody here, so it is written back with the other
    // accounts' entries rather than lost.
    if (!entry.is_object() || JsonValues::text(entry, {"account"}) != account) {
      others.push_back(entry);
      continue;
    }
    taken.append({JsonValues::text(entry, {"order"}), JsonValues::text(entry, {"told"}), JsonValues::text(entry, {"at"})});
  }
  // Told again at the next sign-in rather than never, when the store refuses to let them go.
  if (!taken.isEmpty() && !write(store, others))
    DebugLog::write(kClass, QStringLiteral("takeFor"), QStringLiteral("the preferences store refused the removal"));
  return taken;
}
