/*
 * Turns a set of sample figures and an establishment's name into the list of ready-made questions.
 * Each entry holds four texts in this order: id, category heading, full question and short chip
 * text. Some chips are fixed words, some take a value from the given set, and three read
 * SampleBusinessDataset directly, so those three are the same for either establishment. money()
 * builds the amount chips, while counts go through QString::number. Nothing is kept between calls
 * and the result holds no reference to the set, so a change of establishment shows only after
 * build() runs again with the new set.
 */
#include "services/context/predefined_question_catalogue.h"

#include "core/number_text.h"
#include "services/context/sample_business_dataset.h"

namespace PredefinedQuestionCatalogue {

namespace {

// "S/ " and the figure without thousands grouping, as the chips show it.
QString money(double amount, int decimals, const QString& suffix) {
  // The suffix is appended as it stands, so the caller decides whether a space comes before it:
  // 3420 with no decimals and " hoy" gives "S/ 3420 hoy", while 48200 / 1000 = 48.2 with one
  // decimal and "k mes" gives "S/ 48.2k mes". Scaling is the caller's job too: the "k" is just
  // text here, so a caller that passes it must also divide by 1000.
  return QStringLiteral("S/ ") + NumberText::fixed(amount, decimals) + suffix;
}

}  // namespace

// Fields are matched by position and all are strings, so two swapped texts still compile. Entries
// of one category repeat its heading word for word; change it in each of them. Some chips look
// like figures but are fixed text: "S/ 14,250 mes", "S/ 1,240 deuda", "3 sucursales" and "Meta
// 103.4%" stay the same whatever the set holds. The 1,240 repeats the first amount in
// customerDebts(), so edit both together. With the principal set the series chip reads "Series
// F001/B001". An empty name leaves the point-of-sale heading ending in its separator.
QList<PredefinedQuestionItem> build(const QString& establishmentName, const SampleBusinessSet& set) {
  return {
      {QStringLiteral("Q-EXEC-01"), QStringLiteral("⚡ Órdenes Directas para Ejecutar"),
       QStringLiteral("Dame los deudores del día de hoy"),
       QStringLiteral("Deudores hoy")},
      {QStringLiteral("Q-EXEC-02"), QStringLiteral("⚡ Órdenes Directas para Ejecutar"),
       QStringLiteral("Dame los deudores del mes de septiembre"),
       QStringLiteral("Deudores Sep")},
      {QStringLiteral("Q-EXEC-03"), QStringLiteral("⚡ Órdenes Directas para Ejecutar"),
       QStringLiteral("Dame los 5 primeros clientes que vienen durante todo este año"),
       QStringLiteral("Top 5 del año")},
      {QStringLiteral("Q-EXEC-04"), QStringLiteral("⚡ Órdenes Directas para Ejecutar"),
       QStringLiteral("Dame el gráfico de la caja del día 16 de septiembre"),
       QStringLiteral("Caja 16 Sep")},
      {QStringLiteral("Q-POS-01"), QStringLiteral("🖥️ Punto de Venta (POS) · ") + establishmentName,
       QStringLiteral("¿Cómo está configurado el POS, series SUNAT y almacenes de este establecimiento?"),
       QStringLiteral("Series ") + set.activeFacturaSerie + QStringLiteral("/") + set.activeBoletaSerie},
      {QStringLiteral("Q-VENTAS-01"), QStringLiteral("📈 Ventas y Tendencias"),
       QStringLiteral("¿Cuánto vendí hoy comparado con ayer y cuál es mi hora pico?"),
       money(set.todayTotalSales, 0, QStringLiteral(" hoy"))},
      {QStringLiteral("Q-VENTAS-02"), QStringLiteral("📈 Ventas y Tendencias"),
       QStringLiteral("¿Cómo evolucionaron mis ventas en los últimos 7 días de la semana?"),
       QStringLiteral("Curva semanal")},
      {QStringLiteral("Q-VENTAS-03"), QStringLiteral("📈 Ventas y Tendencias"),
       QStringLiteral("¿Cuál es el ticket promedio y total acumulado del mes actual?"),
       money(set.currentMonthSales / 1000, 1, QStringLiteral("k mes"))},
      {QStringLiteral("Q-YAPE-01"), QStringLiteral("📱 Yape, Plin y Medios de Pago"),
       QStringLiteral("¿Cuánto cobré por Yape hoy y qué clientes me yapearon?"),
       money(set.totalYapeAmount, 0, QStringLiteral(" Yape"))},
      {QStringLiteral("Q-YAPE-02"), QStringLiteral("📱 Yape, Plin y Medios de Pago"),
       QStringLiteral("¿Cuál es el reporte semanal y mensual de cobros por Yape?"),
       QStringLiteral("S/ 14,250 mes")},
      {QStringLiteral("Q-PLIN-01"), QStringLiteral("📱 Yape, Plin y Medios de Pago"),
       QStringLiteral("¿Cuánto cobré por Plin hoy y con qué número de operación?"),
       money(set.totalPlinAmount, 0, QStringLiteral(" Plin"))},
      {QStringLiteral("Q-METODOS-01"), QStringLiteral("📱 Yape, Plin y Medios de Pago"),
       QStringLiteral("¿Cuál es el desglose completo por métodos de pago (Efectivo, Yape, Plin, POS, Bancos)?"),
       QStringLiteral("5 canales + Bancos")},
      {QStringLiteral("Q-CAJA-01"), QStringLiteral("💰 Arqueo y Control de Caja"),
       QStringLiteral("¿Cuánto dinero hay en caja ahora mismo y cómo se divide el flujo de efectivo?"),
       money(set.totalExpectedCash(), 0, QStringLiteral(" caja"))},
      {QStringLiteral("Q-CAJA-02"), QStringLiteral("💰 Arqueo y Control de Caja"),
       QStringLiteral("Ejecutar cuadre y cierre de caja del turno actual"),
       QStringLiteral("Acción directa")},
      {QStringLiteral("Q-PROD-01"), QStringLiteral("🏆 Productos Top y Rentabilidad"),
       QStringLiteral("¿Cuáles son los productos más vendidos hoy por facturación y unidades?"),
       QStringLiteral("Top 5 artículos")},
      {QStringLiteral("Q-RENT-01"), QStringLiteral("🏆 Productos Top y Rentabilidad"),
       QStringLiteral("¿Cuál es mi utilidad neta, margen bruto y ganancia real de hoy?"),
       QStringLiteral("Margen ") + NumberText::fixed(set.grossMarginPercent, 1) + QStringLiteral("%")},
      {QStringLiteral("Q-CLI-01"), QStringLiteral("👔 Clientes VIP y Cartera"),
       QStringLiteral("¿Quiénes son mis mejores clientes del mes en facturación?"),
       QStringLiteral("Top 5 VIP")},
      {QStringLiteral("Q-CLI-02"), QStringLiteral("👔 Clientes VIP y Cartera"),
       QStringLiteral("¿Qué facturas me debe Inversiones Velcaro SAC y cuál es su estado de cuenta?"),
       QStringLiteral("S/ 1,240 deuda")},
      {QStringLiteral("Q-COBRAR-01"), QStringLiteral("📋 Cuentas por Cobrar y Abonos"),
       QStringLiteral("¿Quién me debe dinero actualmente y cuántos días de mora tienen?"),
       money(SampleBusinessDataset::totalReceivables(), 0, QStringLiteral(" por cobrar"))},
      {QStringLiteral("Q-COBROS-01"), QStringLiteral("📋 Cuentas por Cobrar y Abonos"),
       QStringLiteral("¿Qué pagos o abonos me hicieron recién hoy?"),
       QString::number(set.cashMovements.size()) + QStringLiteral(" abonos")},
      {QStringLiteral("Q-COBROS-02"), QStringLiteral("📋 Cuentas por Cobrar y Abonos"),
       QStringLiteral("Registrar abono de S/ 350.00 de Inversiones Velcaro SAC a su deuda"),
       QStringLiteral("Ejecutar cobro")},
      {QStringLiteral("Q-PAGAR-01"), QStringLiteral("🏭 Proveedores y Cuentas por Pagar"),
       QStringLiteral("¿Qué facturas debo pagar a mis proveedores y cuál vence mañana?"),
       money(SampleBusinessDataset::totalPayables(), 0, QStringLiteral(" por pagar"))},
      {QStringLiteral("Q-STOCK-01"), QStringLiteral("📦 Inventario y Stock Crítico"),
       QStringLiteral("¿Qué productos están con stock crítico o a punto de agotarse?"),
       QString::number(SampleBusinessDataset::criticalStock().size()) + QStringLiteral(" críticos")},
      {QStringLiteral("Q-STOCK-02"), QStringLiteral("📦 Inventario y Stock Crítico"),
       QStringLiteral("Generar orden de compra y reposición automática para el stock crítico"),
       QStringLiteral("Abastecer ahora")},
      {QStringLiteral("Q-GASTOS-01"), QStringLiteral("💸 Gastos y Egresos Operativos"),
       QStringLiteral("¿Cuáles son los gastos y egresos operativos registrados hoy?"),
       money(set.totalExpensesToday(), 0, QStringLiteral(" egresos"))},
      {QStringLiteral("Q-SUNAT-01"), QStringLiteral("🧾 Facturación SUNAT y Comprobantes"),
       QStringLiteral("¿Cuántas boletas, facturas electrónicas y notas de venta emití hoy?"),
       QString::number(set.todayTicketsCount) + QStringLiteral(" CPE hoy")},
      {QStringLiteral("Q-SUNAT-02"), QStringLiteral("🧾 Facturación SUNAT y Comprobantes"),
       QStringLiteral("Emitir Factura Electrónica a Inversiones Velcaro SAC por S/ 280.00 pagado con Yape"),
       QStringLiteral("Emitir CPE")},
      {QStringLiteral("Q-SEDES-01"), QStringLiteral("🏢 Sedes, Proyección IA y Créditos"),
       QStringLiteral("¿Cómo están rindiendo todas las sedes y sucursales de mi empresa hoy?"),
       QStringLiteral("3 sucursales")},
      {QStringLiteral("Q-PROY-01"), QStringLiteral("🏢 Sedes, Proyección IA y Créditos"),
       QStringLiteral("¿Cuál es la proyección IA de cierre de ventas de este mes vs mi meta?"),
       QStringLiteral("Meta 103.4%")},
  };
}

}  // namespace PredefinedQuestionCatalogue
