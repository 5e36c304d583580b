/*
 * Holds the hub's fixed tabs and preset actions and sorts the presets by a score the caller
 * supplies. Both lists are built anew on each call, so changing a returned list affects nobody
 * else. Each preset's `tab` repeats an id from `quickTabs`, so the two lists must be changed
 * together.
 */
#include "widgets/forms/hub_presets.h"

#include <algorithm>

namespace HubPresets {

QList<HubQuickTab> quickTabs() {
  return {
      {QStringLiteral("voucher"), QStringLiteral("Emitir"), PanelIcon::receiptLong, 0xFF2A9D5C},
      {QStringLiteral("open_cash"), QStringLiteral("Abrir Caja"), PanelIcon::lockOpen, 0xFF10B981},
      {QStringLiteral("close_cash"), QStringLiteral("Cerrar Caja"), PanelIcon::lockClock, 0xFFF59E0B},
      {QStringLiteral("customer"), QStringLiteral("Cliente"), PanelIcon::verifiedUser, 0xFF00E5FF},
      {QStringLiteral("payment"), QStringLiteral("Cobrar"), PanelIcon::payments, 0xFF8B5CF6},
  };
}

// Keys are distinct, tabs are not: two presets open "voucher" and differ by key and `docType`. The
// other four leave `docType` empty.
QList<HubPreset> presets() {
  return {
      {QStringLiteral("voucher"), QStringLiteral("voucher"), QStringLiteral("Nota de Venta"),
       QStringLiteral("Emitir Nota de Venta / Boleta / Factura"),
       QString::fromUtf8("Emisión electrónica inmediata con PDF A4 y Ticket 80mm"), PanelIcon::receiptLong, 0xFF10B981},
      {QStringLiteral("comprobantes"), QStringLiteral("voucher"), QString::fromUtf8("Cotización"),
       QString::fromUtf8("Generar Cotización Comercial (Proforma C001)"),
       QStringLiteral("Presupuesto formal listo para enviar por WhatsApp"), PanelIcon::quote, 0xFF06B6D4},
      {QStringLiteral("open_cash"), QStringLiteral("open_cash"), std::nullopt, QStringLiteral("Abrir Turno de Caja Chica"),
       QStringLiteral("Registra monto inicial en efectivo de tu sede activa"), PanelIcon::lockOpen, 0xFF0EA5E9},
      {QStringLiteral("close_cash"), QStringLiteral("close_cash"), std::nullopt,
       QStringLiteral("Cerrar Caja y Generar Arqueo"),
       QString::fromUtf8("Cuadre automático de Efectivo, Yape, Plin y Tarjetas"), PanelIcon::lockClock, 0xFFF59E0B},
      {QStringLiteral("customer"), QStringLiteral("customer"), std::nullopt,
       QStringLiteral("Registrar Cliente DNI / RUC (RENIEC / SUNAT)"),
       QString::fromUtf8("Búsqueda y alta oficial de clientes en 1 toque"), PanelIcon::personAdd, 0xFF6366F1},
      {QStringLiteral("payment"), QStringLiteral("payment"), std::nullopt, QStringLiteral("Registrar Cobro de Deuda o Abono"),
       QStringLiteral("Aplica pagos por Yape, Plin, Efectivo o Transferencia"), PanelIcon::payments, 0xFF8B5CF6},
  };
}

QList<HubPreset> ranked(const std::function<qint64(const QString& key)>& score) {
  QList<std::pair<qint64, HubPreset>> scored;
  // Each score is taken once, before sorting, so the comparison works on fixed numbers even if
  // `score` would answer differently later. `score` must hold a function; calling an empty one
  // throws.
  for (const HubPreset& preset : presets()) scored.append({score(preset.key), preset});
  // Scores 0, 5, 5, 0, 0, 2 in listed order give comprobantes, open_cash, payment, voucher,
  // close_cash, customer. A plain sort could swap the equal ones.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<HubPreset> result;
  for (const auto& entry : scored) result.append(entry.second);
  return result;
}

}  // namespace HubPresets
