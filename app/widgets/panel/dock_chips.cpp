/*
 * Turns fixed tables, the profile's frequent queries and the hub's selection into chip lists for
 * the dock. The dock tab picks one of three builders. Action and question chips carry a priority
 * key in their situation, which a shared stable sort passes to the caller's score; team chips keep
 * their table order. Nothing is kept between calls, so the selected marks reflect only the
 * arguments of that call.
 */
#include "widgets/panel/dock_chips.h"

#include <algorithm>

namespace DockChips {

namespace {

// Used for comparing, not for display. Accents and punctuation still count, so a question with "¿"
// and one without it stay different.
QString normalised(const QString& text) { return text.trimmed().toLower(); }

// Highest score first; equal scores keep their table order.
void rank(QList<DockChip>& chips, const PriorityScore& score, const std::function<QString(const DockChip&)>& keyOf) {
  // The score is asked again at every comparison, so it must give the same answer for a key
  // throughout the sort. The strict ">" is required too, since ">=" would break the ordering
  // std::stable_sort relies on.
  std::stable_sort(chips.begin(), chips.end(), [&](const DockChip& a, const DockChip& b) {
    return score(keyOf(a)) > score(keyOf(b));
  });
}

DockChip questionPill(const char* situation, const char* question, PanelIcon icon) {
  DockChip chip;
  chip.kind = DockChip::Kind::question;
  chip.situation = QString::fromUtf8(situation);
  chip.question = QString::fromUtf8(question);
  chip.label = chip.question;
  chip.icon = icon;
  chip.colour = QColor(0x2A9D5C);
  return chip;
}

}  // namespace

QList<DockChip> teamChips() {
  // Label and prompt are separate because the label is a shortened text with a suffix such as "(1
  // cr.)", which must not reach the composer.
  struct Row {
    const char* label;
    const char* prompt;
    PanelIcon icon;
    quint32 colour;
  };
  static const Row rows[] = {
      {"@ixa ¿El señor Rolando pagó? (1 cr.)", "@ixa ¿El señor Rolando pagó?", PanelIcon::verifiedUser, 0x10B981},
      {"@ixa Duplícale la última factura de Inversiones (2 cr.)",
       "@ixa duplícale la última factura de Inversiones Velcaro", PanelIcon::copy, 0x0EA5E9},
      {"@ixa Procesa este comprobante de compra (2 cr.)",
       "@ixa aquí está un comprobante de compra de Distribuidora Pucarana F001-4820 por S/ 480, procésalo",
       PanelIcon::inventory, 0xEC4899},
      {"@ixa Resumen de relevo de caja (1 cr.)", "@ixa genera el resumen de relevo de caja", PanelIcon::lockClock,
       0xF59E0B},
  };
  QList<DockChip> chips;
  for (const Row& row : rows) {
    DockChip chip;
    chip.kind = DockChip::Kind::team;
    chip.label = QString::fromUtf8(row.label);
    chip.prompt = QString::fromUtf8(row.prompt);
    chip.icon = row.icon;
    chip.colour = QColor(row.colour);
    chips.append(chip);
  }
  return chips;
}

QList<DockChip> actionChips(const PriorityScore& score, const HubSelection& hub) {
  struct Row {
    // The ranking key is independent of the tab to open: the Cotización row ranks as
    // "comprobantes" yet opens "voucher".
    const char* priorityKey;
    const char* label;
    const char* hubTab;
    const char* docType;
    PanelIcon icon;
    quint32 colour;
  };
  // Nota de Venta and Factura share the key "voucher", so they always tie and Nota de Venta stays
  // ahead of Factura, though other chips may rank between them.
  static const Row rows[] = {
      {"voucher", "Acción: Nota de Venta", "voucher", "Nota de Venta", PanelIcon::receiptLong, 0x10B981},
      {"comprobantes", "Acción: Cotización", "voucher", "Cotización", PanelIcon::quote, 0x06B6D4},
      {"open_cash", "Acción: Abrir Caja", "open_cash", nullptr, PanelIcon::lockOpen, 0x0EA5E9},
      {"close_cash", "Acción: Cerrar Caja", "close_cash", nullptr, PanelIcon::lockClock, 0xF59E0B},
      {"customer", "Acción: Nuevo Cliente", "customer", nullptr, PanelIcon::personAdd, 0x6366F1},
      {"payment", "Acción: Cobrar Deuda", "payment", nullptr, PanelIcon::payments, 0x8B5CF6},
      {"voucher", "Acción: Factura SUNAT", "voucher", "Factura", PanelIcon::briefcase, 0xEC4899},
  };
  QList<DockChip> chips;
  for (const Row& row : rows) {
    DockChip chip;
    chip.kind = DockChip::Kind::action;
    chip.label = QString::fromUtf8(row.label);
    chip.situation = QString::fromUtf8(row.priorityKey);
    chip.hubTab = QString::fromUtf8(row.hubTab);
    // Rows without a document type leave the optional unset. An empty string here would make the
    // selected test below compare it with the hub's type.
    if (row.docType) chip.docType = QString::fromUtf8(row.docType);
    chip.icon = row.icon;
    chip.colour = QColor(row.colour);
    // Three chips open the "voucher" tab, so the tab alone cannot tell them apart. With the hub
    // pinned there on "Cotización", just that chip lights up; a chip such as "open_cash" needs
    // only its tab to match.
    chip.selected = hub.manualPanel == QStringLiteral("actions") && hub.actionPinned && hub.actionTab == chip.hubTab &&
                    (!chip.docType || *chip.docType == hub.docType);
    chips.append(chip);
  }
  rank(chips, score, [](const DockChip& chip) { return chip.situation; });
  return chips;
}

QList<DockChip> questionPills(const QList<Json>& frequentQueries, const PriorityScore& score,
                              const QString& rememberedQuery) {
  QList<DockChip> favourites;
  for (const Json& entry : frequentQueries) {
    // The limit counts accepted favourites, not entries read: with a typed query first and three
    // voice queries after it, the first two voice queries are taken. They keep the order of the
    // profile's list and are not ranked.
    if (favourites.size() == 2) break;
    if (!entry.is_object() || !JsonValues::isTrue(entry, "isVoice")) continue;
    const QString text = JsonValues::text(entry, {"text"}).trimmed();
    if (text.isEmpty()) continue;
    DockChip chip;
    chip.kind = DockChip::Kind::question;
    chip.question = text;
    chip.label = text;
    chip.situation = JsonValues::text(entry, {"situation"}).trimmed();
    // Gives an entry without a situation a usable key instead of an empty one.
    if (chip.situation.isEmpty()) chip.situation = QStringLiteral("general");
    chip.icon = PanelIcon::mic;
    chip.colour = QColor(0x2A9D5C);
    favourites.append(chip);
  }
  // These four never pass through rank, so they stay in this order ahead of the ranked ones
  // whatever the scores are.
  QList<DockChip> fixed = {
      questionPill("receivables", "Dame los deudores del día de hoy", PanelIcon::people),
      questionPill("receivables", "Dame los deudores del mes de septiembre", PanelIcon::calendar),
      questionPill("clientes_top", "Dame los 5 primeros clientes que vienen durante todo este año", PanelIcon::award),
      questionPill("caja", "Dame el gráfico de la caja del día 16 de septiembre", PanelIcon::pieChart),
  };
  QList<DockChip> ranked = {
      questionPill("caja", "¿A qué hora y fecha se abrió mi caja hoy?", PanelIcon::clock),
      questionPill("caja", "¿Cuánto hay en caja ahora?", PanelIcon::wallet),
      questionPill("plin", "¿Cómo me fue en Plin hoy?", PanelIcon::qrCode),
      questionPill("yape", "¿Cuánto cobré por Yape hoy?", PanelIcon::phone),
      questionPill("cobros", "¿Cuáles son todos los pagos del día de hoy?", PanelIcon::payments),
      questionPill("metodos_pago", "¿Cuál es el desglose por métodos de pago hoy?", PanelIcon::pieChart),
      questionPill("ventas", "¿Cómo van las ventas de hoy?", PanelIcon::trendingUp),
      questionPill("productos_top", "¿Cuáles son los productos más vendidos hoy?", PanelIcon::trophy),
      questionPill("stock", "¿Qué productos tengo en stock?", PanelIcon::inventory),
      questionPill("egresos", "¿Cuáles son los gastos y egresos de hoy?", PanelIcon::moneyOff),
  };
  // With scores of 9 for "stock", 5 for "caja" and 0 for the rest, the stock question comes first,
  // then both caja questions in table order, then the others as listed.
  rank(ranked, score, [](const DockChip& chip) { return chip.situation; });

  QList<DockChip> pills = favourites;
  // A built-in question the user already has as a favourite is left out, so it shows once, in the
  // favourite's place and with its microphone icon.
  const auto repeatsFavourite = [&](const DockChip& chip) {
    return std::any_of(favourites.begin(), favourites.end(),
                       [&](const DockChip& favourite) { return normalised(favourite.question) == normalised(chip.question); });
  };
  // The groups are visited by pointer to avoid copying the lists, and their order here sets the
  // order of the pills: favourites, fixed, ranked.
  for (const QList<DockChip>* group : {&fixed, &ranked}) {
    for (const DockChip& chip : *group) {
      if (!repeatsFavourite(chip)) pills.append(chip);
    }
  }
  // Selection is marked after merging, so a favourite and a built-in question light up by the same
  // rule, regardless of letter case or outer blanks.
  const QString remembered = normalised(rememberedQuery);
  for (DockChip& chip : pills) chip.selected = !remembered.isEmpty() && remembered == normalised(chip.question);
  return pills;
}

QList<DockChip> chipsForTab(const QString& dockTab, const QList<Json>& frequentQueries, const PriorityScore& score,
                            const HubSelection& hub, const QString& rememberedQuery) {
  if (dockTab == QLatin1String("equipo")) return teamChips();
  if (dockTab == QLatin1String("hacer")) return actionChips(score, hub);
  // An empty or unknown tab name also lands here, so the dock still gets chips.
  return questionPills(frequentQueries, score, rememberedQuery);
}

}  // namespace DockChips
