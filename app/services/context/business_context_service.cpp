/*
 * Holds what the assistant shows about the business at hand: the floating badges, the current
 * situation and whether each establishment's cash register is open. A query picks the badges by
 * brand first and by topic second. Listeners are notified when this state changes, and moving to
 * another establishment clears the badges. Names, sample data and the cash lookup read the profile
 * on each call, so they follow the selected establishment without being refreshed.
 */
#include "services/context/business_context_service.h"

#include "core/text_match.h"

#include "models/user_profile.h"
#include "services/context/predefined_question_catalogue.h"
#include "services/session/profile_service.h"

#include <QStringList>

namespace {

// Built once, on the first call, by the lambda run in place. Each badge is stored under its own
// id, and those ids are what the rules further down refer to.
const OrderedMap<QString, MascotBrandBadge>& badgeTable() {
  static const OrderedMap<QString, MascotBrandBadge> table = [] {
    OrderedMap<QString, MascotBrandBadge> badges;
    for (const MascotBrandBadge& badge : {
             MascotBrandBadge{QStringLiteral("yape"), QStringLiteral("Yape"), QStringLiteral("Yape"), 0xFF742384, 0xFF00C9B7},
             MascotBrandBadge{QStringLiteral("plin"), QStringLiteral("Plin"), QStringLiteral("Plin"), 0xFF00B4D8, 0xFF0077B6},
             MascotBrandBadge{QStringLiteral("efectivo"), QStringLiteral("Efectivo"), QStringLiteral("S/"), 0xFF10B981,
                              0xFF34D399},
             MascotBrandBadge{QStringLiteral("bcp"), QStringLiteral("BCP"), QStringLiteral("BCP"), 0xFF002A8D, 0xFFFF7800},
             MascotBrandBadge{QStringLiteral("bbva"), QStringLiteral("BBVA"), QStringLiteral("BBVA"), 0xFF072146, 0xFF2DCCCD},
             MascotBrandBadge{QStringLiteral("interbank"), QStringLiteral("Interbank"), QStringLiteral("IBK"), 0xFF009B3A,
                              0xFF0033A0},
             MascotBrandBadge{QStringLiteral("tarjeta"), QStringLiteral("POS"), QStringLiteral("POS"), 0xFF4F46E5, 0xFFF59E0B},
             MascotBrandBadge{QStringLiteral("sunat"), QStringLiteral("SUNAT"), QStringLiteral("SUNAT"), 0xFF1E40AF,
                              0xFFDC2626},
             MascotBrandBadge{QStringLiteral("ventas"), QStringLiteral("Ventas"), QStringLiteral("S/"), 0xFF059669, 0xFF06B6D4},
             MascotBrandBadge{QStringLiteral("stock"), QStringLiteral("Stock"), QStringLiteral("BOX"), 0xFFD97706, 0xFFF59E0B},
             MascotBrandBadge{QStringLiteral("clientes"), QStringLiteral("Clientes"), QStringLiteral("VIP"), 0xFF0284C7,
                              0xFF38BDF8},
         }) {
      badges.insert(badge.id, badge);
    }
    return badges;
  }();
  return table;
}

// A brand named in the text (or by its own topic), tested in this order.
struct BrandRule {
  // Looked up in the badge table; a key without a badge there is skipped. The words are compared
  // with a lower-cased query, so they must be written in lower case.
  QString key;
  QStringList words;
  // Empty when no topic names the brand.
  QString situation;
};

// A topic's fixed set, used only when no brand was named.
struct TopicRule {
  // A topic applies when the situation is listed here or when one of its words occurs in the
  // query; either is enough.
  QStringList situations;
  QStringList words;
  QStringList keys;
};

}  // namespace

BusinessContextService& BusinessContextService::instance() {
  static BusinessContextService* service = new BusinessContextService();
  return *service;
}

BusinessContextService::BusinessContextService() : _brandBadges(badgeTable()) {
  // Runs before the connection, so the first profile signal is compared with known values rather
  // than unset ones.
  _setInitialState();
  // Lasts for the whole run: neither side is ever destroyed.
  connect(&ProfileService::instance(), &ProfileService::changed, this, &BusinessContextService::_onProfileChanged);
}

// Assigns the fields directly and notifies nobody. The establishment set here is the one
// _onProfileChanged compares with, so a first signal naming the same id and name leaves the badges
// alone.
void BusinessContextService::_setInitialState() {
  _floatingBadges = {};
  _lastEstablishmentId = 1;
  _lastEstablishmentName = QStringLiteral("SEDE PRINCIPAL");
  _currentSituation = QStringLiteral("caja");
  _cashOpenByEstablishment = {{1, true}, {2, true}};
}

// Setting the same situation again is silent. The badges are not recalculated here; that takes a
// call to updateFloatingBadgesForQuery.
void BusinessContextService::setSituation(const QString& situation) {
  if (situation == _currentSituation) return;
  _currentSituation = situation;
  notifyListeners();
}

// The situation passed in is used for this choice only and does not replace _currentSituation.
// Brands are tried first, and topics only if no brand was found: "ventas con visa" shows the card
// badge alone, not the sales set.
void BusinessContextService::updateFloatingBadgesForQuery(const QString& query, const QString& situation) {
  // All of these rules are tried, so a query can collect several brands, and their order here is
  // the order of the badges.
  static const QList<BrandRule> brandRules{
      {QStringLiteral("yape"), {QStringLiteral("yape")}, QStringLiteral("yape")},
      {QStringLiteral("plin"), {QStringLiteral("plin")}, QStringLiteral("plin")},
      {QStringLiteral("bcp"), {QStringLiteral("bcp")}, {}},
      {QStringLiteral("bbva"), {QStringLiteral("bbva")}, {}},
      {QStringLiteral("interbank"), {QStringLiteral("interbank")}, {}},
      {QStringLiteral("tarjeta"),
       {QStringLiteral("tarjeta"), QStringLiteral("visa"), QStringLiteral("izipay"), QStringLiteral("niubiz")},
       {}},
      {QStringLiteral("efectivo"), {QStringLiteral("efectivo"), QStringLiteral("billete")}, {}},
  };
  // The order decides, as the first matching topic wins. "pagos en caja" matches the payment rule
  // through "pagos" and never reaches the caja rule. Accented and plain spellings are both listed
  // because lower-casing keeps accents.
  static const QList<TopicRule> topicRules{
      {{QStringLiteral("metodos_pago"), QStringLiteral("cobros")},
       {QStringLiteral("metodo"), QStringLiteral("método"), QStringLiteral("pagos")},
       {QStringLiteral("yape"), QStringLiteral("plin"), QStringLiteral("efectivo"), QStringLiteral("bcp"),
        QStringLiteral("tarjeta")}},
      {{QStringLiteral("caja")},
       {QStringLiteral("caja"), QStringLiteral("arqueo"), QStringLiteral("abrio"), QStringLiteral("abrió")},
       {QStringLiteral("efectivo"), QStringLiteral("yape"), QStringLiteral("plin")}},
      {{QStringLiteral("comprobantes"), QStringLiteral("pos")},
       {QStringLiteral("sunat"), QStringLiteral("factura"), QStringLiteral("boleta")},
       {QStringLiteral("sunat"), QStringLiteral("ventas")}},
      {{QStringLiteral("stock"), QStringLiteral("productos_top")},
       {QStringLiteral("stock"), QStringLiteral("inventario"), QStringLiteral("producto")},
       {QStringLiteral("stock")}},
      {{QStringLiteral("receivables"), QStringLiteral("payables"), QStringLiteral("clientes_top")},
       {QStringLiteral("cliente"), QStringLiteral("debe")},
       {QStringLiteral("clientes"), QStringLiteral("efectivo")}},
      {{QStringLiteral("ventas"), QStringLiteral("rentabilidad")},
       {QStringLiteral("venta"), QStringLiteral("ganancia")},
       {QStringLiteral("ventas"), QStringLiteral("yape"), QStringLiteral("efectivo")}},
  };

  const QString lowered = query.toLower();
  QList<MascotBrandBadge> chosen;
  // Skips unknown keys and badges already chosen, so an id appears at most once however many rules
  // ask for it.
  auto add = [&](const QString& key) {
    const MascotBrandBadge* badge = _brandBadges.find(key);
    if (!badge) return;
    for (const MascotBrandBadge& held : chosen) {
      if (held.id == badge->id) return;
    }
    chosen.append(*badge);
  };

  for (const BrandRule& rule : brandRules) {
    if (TextMatch::containsAny(lowered, rule.words) || (!rule.situation.isEmpty() && situation == rule.situation)) add(rule.key);
  }
  if (chosen.isEmpty()) {
    for (const TopicRule& rule : topicRules) {
      if (rule.situations.contains(situation) || TextMatch::containsAny(lowered, rule.words)) {
        for (const QString& key : rule.keys) add(key);
        // Without this stop, the sets of several topics would be merged.
        break;
      }
    }
  }
  // Also runs when nothing matched, so a query with no brand or topic clears the badges left by
  // the one before.
  _setFloatingBadges(std::move(chosen));
}

void BusinessContextService::clearFloatingBadges() {
  // Avoids notifying listeners when there is nothing to clear.
  if (_floatingBadges.isEmpty()) return;
  _setFloatingBadges({});
}

void BusinessContextService::_setFloatingBadges(QList<MascotBrandBadge> badges) {
  _floatingBadges = std::move(badges);
  notifyListeners();
}

// The profile signal can come for other changes too, so the badges are dropped only when the
// establishment's id or name differs. The new pair is stored before listeners are notified, so a
// repeated signal for it does nothing.
void BusinessContextService::_onProfileChanged() {
  const UserProfile& profile = ProfileService::instance().profile();
  const QString name = profile.currentEstablishment;
  const qint64 id = profile.company.idForEstablishment(name);
  if (id == _lastEstablishmentId && name == _lastEstablishmentName) return;
  _lastEstablishmentId = id;
  _lastEstablishmentName = name;
  _setFloatingBadges({});
}

bool BusinessContextService::isSecondaryEstablishment() const {
  return SampleBusinessDataset::isSecondaryEstablishment(ProfileService::instance().profile());
}

QString BusinessContextService::selectedEstablishmentName() const {
  return ProfileService::instance().profile().currentEstablishment;
}

const SampleBusinessSet& BusinessContextService::sample() const {
  return SampleBusinessDataset::setFor(ProfileService::instance().profile());
}

bool BusinessContextService::isCashOpen() const {
  const bool* open = _cashOpenByEstablishment.find(ProfileService::instance().profile().currentEstablishmentId());
  // An establishment with no recorded state counts as open, so one outside the initial two starts
  // open as well.
  return open ? *open : true;
}

void BusinessContextService::setCashOpenState(bool open) {
  // Recorded under the same establishment id that isCashOpen looks up, so the change applies to
  // the selected establishment only.
  _cashOpenByEstablishment.insert(ProfileService::instance().profile().currentEstablishmentId(), open);
  notifyListeners();
}

QList<PredefinedQuestionItem> BusinessContextService::predefinedQuestionsCatalog() const {
  // Built afresh on each call, so the questions match the establishment selected at that moment; a
  // list obtained earlier does not follow a switch.
  return PredefinedQuestionCatalogue::build(selectedEstablishmentName(), sample());
}
