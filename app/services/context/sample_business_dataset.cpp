/*
 * Supplies the constant sample figures and the sums derived from them. setFor() asks
 * isSecondaryEstablishment() about the profile and hands back one of two sets, while supplier
 * invoices, customer debts and critical stock are single lists used with both. Each set or list is
 * a function-local static, built at the first call and never changed, so the returned references
 * stay valid while the program runs. Totals are added up from the rows at every call, but some
 * figures in a set are stored beside the rows they summarise and must be kept in step by hand.
 */
#include "services/context/sample_business_dataset.h"

#include "models/user_profile.h"

namespace {

// Works for a row type with a numeric amount member, here ExpenseItem and CustomerDebt; an empty
// list gives 0. Supplier invoices have an amount as well but are filtered by status, so
// totalPayables() runs its own loop.
template <typename Row>
double sumOfAmounts(const QList<Row>& rows) {
  double total = 0.0;
  for (const Row& row : rows) total += row.amount;
  return total;
}

}  // namespace

// Added up from the rows, so editing expensesToday is enough to move this figure and the net cash
// below. The principal set gives 65 + 85 + 110 + 35 = 295.
double SampleBusinessSet::totalExpensesToday() const { return sumOfAmounts(expensesToday); }

double SampleBusinessSet::netCashInDrawerAfterExpenses() const {
  // All of the day's expenses are taken off, whatever their payment method. For the principal set
  // 200 + 1215 - 295 = 1120, the same figure it stores as physicalCashInDrawer, so a change to one
  // of its expenses also calls for a look at that field.
  return initialCashFund + cashSalesInTurn - totalExpensesToday();
}

double SampleBusinessSet::totalExpectedCash() const {
  // Starts from the stored drawer figure, not from the net computed above: 1120 + 520 + 200 = 1840
  // for the principal set and 940 + 410 + 310 = 1660 for the secondary one.
  return physicalCashInDrawer + totalYapeAmount + cardPosCash;
}

namespace SampleBusinessDataset {

const SampleBusinessSet& principal() {
  // Designated initialisers must follow the order in which SampleBusinessSet declares its fields,
  // and a field left out keeps its default of 0 or empty. The rows inside are positional, so
  // swapped strings compile unnoticed. totalYapeAmount is stored apart from yapePayments and
  // equals their sum, 120 + 185 + 65 + 150 = 520; change both together.
  static const SampleBusinessSet set{
      .todayTotalSales = 3420,
      .todayTicketsCount = 48,
      .currentMonthSales = 68450,
      .totalYapeAmount = 520,
      .totalPlinAmount = 245,
      .cardPosCash = 200,
      .grossMarginPercent = 36.8,
      .initialCashFund = 200,
      .cashSalesInTurn = 1215,
      .physicalCashInDrawer = 1120,
      .activeFacturaSerie = QStringLiteral("F001"),
      .activeBoletaSerie = QStringLiteral("B001"),
      .activeCashSessionId = 418,
      .yapePayments =
          {
              {QStringLiteral("15:42"), QStringLiteral("Isidro Zavaleta Olivera"), 120.0, QStringLiteral("536291"),
               QStringLiteral("B001-244"), QStringLiteral("962***815")},
              {QStringLiteral("14:10"), QStringLiteral("Renato Cornejo Villar"), 185.0, QStringLiteral("608145"),
               QStringLiteral("B001-240"), QStringLiteral("971***406")},
              {QStringLiteral("12:30"), QStringLiteral("Edith Anccasi Sernaqué"), 65.0, QStringLiteral("315872"),
               QStringLiteral("B001-242"), QStringLiteral("986***127")},
              {QStringLiteral("10:15"), QStringLiteral("Zoila Rivadeneyra Lozada"), 150.0, QStringLiteral("270964"),
               QStringLiteral("NV01-1318"), QStringLiteral("973***548")},
          },
      .cashMovements =
          {
              {QStringLiteral("08:30"), QStringLiteral("Apertura de caja (Fondo inicial)"), 200.0, true,
               QStringLiteral("Efectivo")},
              {QStringLiteral("11:15"), QStringLiteral("Venta B001-240 (POS Visa)"), 150.0, true, QStringLiteral("Tarjeta")},
              {QStringLiteral("12:30"), QStringLiteral("Venta B001-242 (Yape #315872)"), 65.0, true, QStringLiteral("Yape")},
              {QStringLiteral("13:50"), QStringLiteral("Venta NV01-1319 (Efectivo en Caja)"), 85.5, true,
               QStringLiteral("Efectivo")},
              {QStringLiteral("14:25"), QStringLiteral("Abono Factura F001-86 (BCP Soles)"), 380.0, true,
               QStringLiteral("Transferencia")},
              {QStringLiteral("15:10"), QStringLiteral("Venta B001-243 (Plin #389054)"), 45.0, true, QStringLiteral("Plin")},
              {QStringLiteral("15:42"), QStringLiteral("Venta B001-244 (Yape #536291)"), 120.0, true, QStringLiteral("Yape")},
          },
      .expensesToday =
          {
              {QStringLiteral("09:40"), QStringLiteral("Logística"), QStringLiteral("Flete y despacho de mercadería a sucursal"),
               65.0, QStringLiteral("Efectivo"), QStringLiteral("Caja Central #418")},
              {QStringLiteral("11:20"), QStringLiteral("Insumos"), QStringLiteral("Compra de bolsas ecológicas y empaques"), 85.0,
               QStringLiteral("Yape"), QStringLiteral("Administración")},
              {QStringLiteral("13:15"), QStringLiteral("Servicios"),
               QStringLiteral("Adelanto técnico mantenimiento de equipos POS"), 110.0, QStringLiteral("Transferencia"),
               QStringLiteral("Soporte")},
              {QStringLiteral("16:05"), QStringLiteral("Operativo"), QStringLiteral("Movilidad de cobranza y mensajería SUNAT"),
               35.0, QStringLiteral("Efectivo"), QStringLiteral("Ventas")},
          },
  };
  return set;
}

const SampleBusinessSet& secondary() {
  // The same rules hold here: 140 + 160 + 110 = 410 must stay equal to totalYapeAmount. The series
  // F002 and B002 also appear inside the document numbers and descriptions of the rows, so a new
  // series has to be changed there too.
  static const SampleBusinessSet set{
      .todayTotalSales = 2890,
      .todayTicketsCount = 39,
      .currentMonthSales = 48200,
      .totalYapeAmount = 410,
      .totalPlinAmount = 185,
      .cardPosCash = 310,
      .grossMarginPercent = 38.4,
      .initialCashFund = 150,
      .cashSalesInTurn = 790,
      .physicalCashInDrawer = 940,
      .activeFacturaSerie = QStringLiteral("F002"),
      .activeBoletaSerie = QStringLiteral("B002"),
      .activeCashSessionId = 419,
      .yapePayments =
          {
              {QStringLiteral("16:05"), QStringLiteral("Marleni Saavedra Arévalo"), 140.0, QStringLiteral("843526"),
               QStringLiteral("B002-117"), QStringLiteral("965***392")},
              {QStringLiteral("13:45"), QStringLiteral("Gerardo Mogollón Chiroque"), 160.0, QStringLiteral("196437"),
               QStringLiteral("B002-115"), QStringLiteral("948***671")},
              {QStringLiteral("11:20"), QStringLiteral("Ferretería El Yunque EIRL"), 110.0, QStringLiteral("452718"),
               QStringLiteral("F002-041"), QStringLiteral("957***236")},
          },
      .cashMovements =
          {
              {QStringLiteral("09:00"), QStringLiteral("Apertura de caja Sucursal 2"), 150.0, true, QStringLiteral("Efectivo")},
              {QStringLiteral("11:20"), QStringLiteral("Factura F002-041 (Yape #452718)"), 110.0, true, QStringLiteral("Yape")},
              {QStringLiteral("12:40"), QStringLiteral("Venta B002-114 (Tarjeta POS Izipay)"), 310.0, true,
               QStringLiteral("Tarjeta")},
              {QStringLiteral("14:15"), QStringLiteral("Transferencia BCP Factura F002-040"), 180.0, true,
               QStringLiteral("Transferencia")},
              {QStringLiteral("16:05"), QStringLiteral("Venta B002-117 (Yape #843526)"), 140.0, true, QStringLiteral("Yape")},
          },
      .expensesToday =
          {
              {QStringLiteral("10:15"), QStringLiteral("Logística"), QStringLiteral("Transporte de mercadería entre almacenes"),
               50.0, QStringLiteral("Efectivo"), QStringLiteral("Caja Sucursal 2")},
              {QStringLiteral("14:30"), QStringLiteral("Insumos POS"),
               QStringLiteral("Rollos térmicos 80mm para impresora ticketera"), 35.0, QStringLiteral("Efectivo"),
               QStringLiteral("Caja Sucursal 2")},
          },
  };
  return set;
}

const QList<SupplierInvoice>& supplierInvoices() {
  // Positional fields: supplier, number, amount, due text, status, urgent flag. The due texts are
  // fixed words relative to today and do not move with the calendar. The status text decides
  // whether totalPayables() counts the row.
  static const QList<SupplierInvoice> rows{
      {QStringLiteral("Distribuidora San Teófilo SAC"), QStringLiteral("F001-4920"), 1200.0, QStringLiteral("Mañana"),
       QStringLiteral("Por vencer"), true},
      {QStringLiteral("Molinandes Perú S.A.A."), QStringLiteral("F002-18293"), 950.0, QStringLiteral("En 4 días"),
       QStringLiteral("Pendiente"), false},
      {QStringLiteral("Lácteos Ordeñal S.A."), QStringLiteral("F001-0932"), 820.0, QStringLiteral("En 8 días"),
       QStringLiteral("Pendiente"), false},
      {QStringLiteral("Inversiones Cuadernia EIRL"), QStringLiteral("F003-201"), 480.0, QStringLiteral("En 12 días"),
       QStringLiteral("Pendiente"), false},
  };
  return rows;
}

const QList<CustomerDebt>& customerDebts() {
  // After the amount come two integers, the document count and then the days overdue; swapping
  // them compiles without a warning. The first row means 1240 owed on 3 documents, 48 days late.
  static const QList<CustomerDebt> rows{
      {QStringLiteral("Inversiones Velcaro SAC"), 1240.0, 3, 48, QStringLiteral("51947260318")},
      {QStringLiteral("Isidro Zavaleta Olivera"), 680.0, 4, 42, QStringLiteral("51962073815")},
      {QStringLiteral("Gladys Ccama Anccasi"), 455.5, 3, 18, QStringLiteral("51973580264")},
      {QStringLiteral("Wilber Llaque Montalvo"), 356.0, 2, 21, QStringLiteral("51985412730")},
  };
  return rows;
}

const QList<CriticalStockItem>& criticalStock() {
  // Empty on purpose of the sample data, yet still a static, so the reference returned stays
  // valid. Its size feeds the stock chip of the question catalogue, which therefore reads "0
  // críticos".
  static const QList<CriticalStockItem> rows;
  return rows;
}

// 1240 + 680 + 455.5 + 356 = 2731.5, the same for both establishments.
double totalReceivables() { return sumOfAmounts(customerDebts()); }

double totalPayables() {
  double total = 0.0;
  for (const SupplierInvoice& invoice : supplierInvoices()) {
    // Lower-casing first and testing the stem lets "Pagado", "PAGADA" and their plurals all count
    // as paid. The present statuses, "Por vencer" and "Pendiente", do not contain it, so all four
    // invoices are added: 1200 + 950 + 820 + 480 = 3450.
    if (!invoice.status.toLower().contains(QStringLiteral("pagad"))) total += invoice.amount;
  }
  return total;
}

bool isSecondaryEstablishment(const UserProfile& profile) {
  // The id is tested first and 2 settles the matter whatever the name says; with another id the
  // name can still pick the secondary set.
  if (profile.company.idForEstablishment(profile.currentEstablishment) == 2) return true;
  // Upper case makes the match independent of how the name was typed, and a hit anywhere in it is
  // enough: "Tienda Mall Sur" is secondary. An empty name matches nothing and, unless its id is 2,
  // falls to the principal set.
  const QString upper = profile.currentEstablishment.toUpper();
  return upper.contains(QStringLiteral("SUCURSAL")) || upper.contains(QStringLiteral("MALL")) ||
         upper.contains(QStringLiteral("NORTE"));
}

const SampleBusinessSet& setFor(const UserProfile& profile) {
  return isSecondaryEstablishment(profile) ? secondary() : principal();
}

}  // namespace SampleBusinessDataset
