/*
 * These tests check the sample figures the business context serves for the principal and the
 * secondary establishment, and the cash drawer flag kept for each one. A test selects an
 * establishment through the profile service and then reads the context, whose answers must follow
 * that selection at once. Some figures differ between the two sets, while debts and supplier
 * invoices are common to both. The drawer flag is the one piece of state written here, so its test
 * goes back and forth between establishments to see that it stays with its owner.
 */
#include "context_fixture.h"

#include <QSignalSpy>

namespace {

// Neither the id nor the name decides alone. Id 3 gives the secondary set for "Bodega Norteña" and
// the principal one for "Almacén Central", while "Centro" is secondary with id 2.
TEST_F(ContextTest, EstablishmentPicksThePrincipalOrTheSecondarySet) {
  struct Case {
    const char* name;
    qint64 id;
    bool secondary;
  };
  const Case cases[] = {
      {"Sede Principal", 1, false}, {"Tienda Mall Plaza", 57, true}, {"sucursal norte", 9, true},
      {"Centro", 2, true},          {"Sur", 0, false},               {"Bodega Norteña", 3, true},
      {"Almacén Central", 3, false},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    SCOPED_TRACE(c.name);
    select(company({{name, c.id}}), name);
    EXPECT_EQ(context().isSecondaryEstablishment(), c.secondary);
    EXPECT_EQ(context().selectedEstablishmentName(), name);
    EXPECT_EQ(context().todayTotalSales(), c.secondary ? 2890 : 3420);
    EXPECT_EQ(context().todayTicketsCount(), c.secondary ? 39 : 48);
    EXPECT_EQ(context().activeFacturaSerie(), c.secondary ? QStringLiteral("F002") : QStringLiteral("F001"));
    EXPECT_EQ(context().yapePayments().size(), c.secondary ? 3 : 4);
    EXPECT_EQ(context().cashMovements().size(), c.secondary ? 5 : 7);
    EXPECT_EQ(context().expensesToday().size(), c.secondary ? 2 : 4);
  }
}

// Both rows use platform id 1, so here it is the name "Sucursal 2" that brings the secondary
// figures, including its own cash session.
TEST_F(ContextTest, FiguresDerivedFromTheRows) {
  struct Expected {
    const char* establishment;
    double expenses;
    double netCash;
    double expectedCash;
    int cashSession;
  };
  const Expected sets[] = {
      {"Sede Principal", 295, 1120, 1840, 418},
      {"Sucursal 2", 85, 855, 1660, 419},
  };
  for (const Expected& set : sets) {
    const QString name = QString::fromUtf8(set.establishment);
    SCOPED_TRACE(set.establishment);
    select(company({{name, 1}}), name);
    EXPECT_EQ(context().totalExpensesToday(), set.expenses);
    EXPECT_EQ(context().netCashInDrawerAfterExpenses(), set.netCash);
    // Two readers give the same net cash figure, and they must stay equal in both sets.
    EXPECT_EQ(context().expectedCashNetInDrawer(), set.netCash);
    EXPECT_EQ(context().totalExpectedCash(), set.expectedCash);
    EXPECT_EQ(context().activeCashSessionId(), set.cashSession);
    // Debts and supplier invoices belong to both establishments.
    EXPECT_EQ(context().totalReceivables(), 2731.5);
    EXPECT_EQ(context().totalPayables(), 3450);
    EXPECT_EQ(context().debtorCustomers().size(), 4);
    EXPECT_TRUE(context().criticalStock().isEmpty());
  }
}

// Spot checks by position, so the order of the rows counts as well as their content. Names with
// accents are included to catch a text read in the wrong encoding.
TEST_F(ContextTest, RowsReadAsTabled) {
  select(company({{QStringLiteral("Sede Principal"), 1}}), QStringLiteral("Sede Principal"));
  const QList<YapePayment> principal = context().yapePayments();
  EXPECT_EQ(principal[2].customerName, QStringLiteral("Edith Anccasi Sernaqué"));
  EXPECT_EQ(principal[3].documentNumber, QStringLiteral("NV01-1318"));
  EXPECT_EQ(context().cashMovements()[3].amount, 85.5);
  EXPECT_EQ(context().expensesToday()[0].area, QStringLiteral("Caja Central #418"));

  select(company({{QStringLiteral("Sucursal 2"), 2}}), QStringLiteral("Sucursal 2"));
  const QList<YapePayment> branch = context().yapePayments();
  EXPECT_EQ(branch[2].customerName, QStringLiteral("Ferretería El Yunque EIRL"));
  EXPECT_EQ(branch[2].maskedPhone, QStringLiteral("957***236"));
  EXPECT_EQ(context().expensesToday()[1].concept_, QStringLiteral("Rollos térmicos 80mm para impresora ticketera"));

  const QList<CustomerDebt> debts = context().debtorCustomers();
  EXPECT_EQ(debts[0].customerName, QStringLiteral("Inversiones Velcaro SAC"));
  EXPECT_EQ(debts[2].amount, 455.5);
  EXPECT_EQ(debts[3].whatsappNumber, QStringLiteral("51985412730"));

  // A reader's copy changes nothing for the next reader.
  QList<YapePayment> edited = context().yapePayments();
  // The list was returned by value: emptying it must leave the branch's three payments in place.
  edited.clear();
  EXPECT_EQ(context().yapePayments().size(), 3);
}

// The flag is closed for one establishment, looked at from another and then from the first again,
// so a single shared flag would fail.
TEST_F(ContextTest, EachEstablishmentKeepsItsOwnCashDrawerFlag) {
  const CompanyInfo bodega = company({{QStringLiteral("Tienda Mall Plaza"), 57}, {QStringLiteral("Sede Principal"), 1},
                                      {QStringLiteral("Depósito"), 0}});
  QSignalSpy changed(&context(), &BusinessContextService::changed);

  select(bodega, QStringLiteral("Tienda Mall Plaza"));
  // Notifications that came with the selection are dropped.
  changed.clear();
  EXPECT_TRUE(context().isCashOpen());
  context().setCashOpenState(false);
  EXPECT_FALSE(context().isCashOpen());

  select(bodega, QStringLiteral("Sede Principal"));
  EXPECT_TRUE(context().isCashOpen());
  // Cleared after the selection, so the count below measures the setter alone.
  changed.clear();
  // Stored again although it did not change: still a notification.
  context().setCashOpenState(true);
  EXPECT_EQ(changed.count(), 1);

  select(bodega, QStringLiteral("Tienda Mall Plaza"));
  EXPECT_FALSE(context().isCashOpen());

  // Closing a drawer without a platform id leaves the numbered ones alone.
  select(bodega, QStringLiteral("Depósito"));
  // This establishment carries id 0, so its flag must not be stored in a place that an
  // establishment with a real id would read.
  context().setCashOpenState(false);
  select(bodega, QStringLiteral("Sede Principal"));
  EXPECT_TRUE(context().isCashOpen());
}

}  // namespace
