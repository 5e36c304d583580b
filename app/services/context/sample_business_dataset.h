#pragma once
// A fixed picture of one business day at two sample establishments (a principal one and a
// secondary branch). Constants of the program, the same for every company; never stored or fetched.
#include <QList>
#include <QString>

struct UserProfile;

struct YapePayment {
  QString time;
  QString customerName;
  double amount = 0;
  QString operationNumber;
  // Series and number of the sale document.
  QString documentNumber;
  // Three digits, three asterisks, three digits.
  QString maskedPhone;
};

struct CashMovement {
  QString time;
  QString description;
  double amount = 0;
  bool isIncome = true;
  QString method;
};

struct CustomerDebt {
  QString customerName;
  double amount = 0;
  int documentCount = 0;
  int daysOverdue = 0;
  // Country code 51 and the phone.
  QString whatsappNumber;
};

struct SupplierInvoice {
  QString supplierName;
  QString invoiceNumber;
  double amount = 0;
  QString dueText;
  QString status;
  bool isUrgent = false;
};

struct ExpenseItem {
  QString time;
  QString category;
  // "concept" is a C++20 keyword.
  QString concept_;
  double amount = 0;
  QString method;
  // Cash box or department that paid.
  QString area;
};

// A product whose stock is critical; the sample data holds none, only the count is read.
struct CriticalStockItem {
  QString productName;
  double stock = 0;
};

// The figures and rows of one sample establishment.
struct SampleBusinessSet {
  double todayTotalSales = 0;
  int todayTicketsCount = 0;
  double currentMonthSales = 0;
  double totalYapeAmount = 0;
  double totalPlinAmount = 0;
  // Card payments through the POS terminal.
  double cardPosCash = 0;
  double grossMarginPercent = 0;
  // Opening fund of the drawer.
  double initialCashFund = 0;
  double cashSalesInTurn = 0;
  double physicalCashInDrawer = 0;
  QString activeFacturaSerie;
  QString activeBoletaSerie;
  int activeCashSessionId = 0;
  QList<YapePayment> yapePayments;
  QList<CashMovement> cashMovements;
  QList<ExpenseItem> expensesToday;

  double totalExpensesToday() const;
  double netCashInDrawerAfterExpenses() const;
  double expectedCashNetInDrawer() const { return netCashInDrawerAfterExpenses(); }
  double totalExpectedCash() const;
};

namespace SampleBusinessDataset {

const SampleBusinessSet& principal();
const SampleBusinessSet& secondary();

// Shared by both establishments.
const QList<SupplierInvoice>& supplierInvoices();
const QList<CustomerDebt>& customerDebts();
const QList<CriticalStockItem>& criticalStock();
double totalReceivables();
// Invoices not yet paid: status without "pagad".
double totalPayables();

// Platform id 2, or a name that names a branch, picks the secondary set.
bool isSecondaryEstablishment(const UserProfile& profile);
const SampleBusinessSet& setFor(const UserProfile& profile);

}  // namespace SampleBusinessDataset
