#pragma once
// What the conversation is about: the current topic, the brand badges around the mascot, the
// sample business figures of the current establishment and the question catalogue. One instance
// for the whole run; it follows the profile's establishment.
#include "models/mascot_records.h"
#include "models/ordered_map.h"
#include "services/context/sample_business_dataset.h"

#include <QList>
#include <QObject>
#include <QString>

class BusinessContextService : public QObject {
  Q_OBJECT

 public:
  static BusinessContextService& instance();

  // The constant badge table, keyed by badge id, in table order.
  const OrderedMap<QString, MascotBrandBadge>& brandBadges() const { return _brandBadges; }
  // Replaced as a whole on every change, so a reader may keep the list it got.
  QList<MascotBrandBadge> floatingBadges() const { return _floatingBadges; }
  qint64 lastEstablishmentId() const { return _lastEstablishmentId; }
  QString lastEstablishmentName() const { return _lastEstablishmentName; }
  QString currentSituation() const { return _currentSituation; }

  void setSituation(const QString& situation);
  // Chooses the badges from brand words in the text, else from the topic; always notifies.
  void updateFloatingBadgesForQuery(const QString& query, const QString& situation);
  void clearFloatingBadges();

  // Sample dataset of the current establishment, chosen again at every read.
  bool isSecondaryEstablishment() const;
  QString selectedEstablishmentName() const;
  double todayTotalSales() const { return sample().todayTotalSales; }
  int todayTicketsCount() const { return sample().todayTicketsCount; }
  double currentMonthSales() const { return sample().currentMonthSales; }
  double totalYapeAmount() const { return sample().totalYapeAmount; }
  double totalPlinAmount() const { return sample().totalPlinAmount; }
  double cardPosCash() const { return sample().cardPosCash; }
  double grossMarginPercent() const { return sample().grossMarginPercent; }
  double initialCashFund() const { return sample().initialCashFund; }
  double cashSalesInTurn() const { return sample().cashSalesInTurn; }
  double physicalCashInDrawer() const { return sample().physicalCashInDrawer; }
  double totalExpensesToday() const { return sample().totalExpensesToday(); }
  double netCashInDrawerAfterExpenses() const { return sample().netCashInDrawerAfterExpenses(); }
  double expectedCashNetInDrawer() const { return sample().expectedCashNetInDrawer(); }
  double totalExpectedCash() const { return sample().totalExpectedCash(); }
  double totalReceivables() const { return SampleBusinessDataset::totalReceivables(); }
  double totalPayables() const { return SampleBusinessDataset::totalPayables(); }
  QString activeFacturaSerie() const { return sample().activeFacturaSerie; }
  QString activeBoletaSerie() const { return sample().activeBoletaSerie; }
  int activeCashSessionId() const { return sample().activeCashSessionId; }
  QList<YapePayment> yapePayments() const { return sample().yapePayments; }
  QList<CashMovement> cashMovements() const { return sample().cashMovements; }
  QList<ExpenseItem> expensesToday() const { return sample().expensesToday; }
  QList<CustomerDebt> debtorCustomers() const { return SampleBusinessDataset::customerDebts(); }
  QList<CriticalStockItem> criticalStock() const { return SampleBusinessDataset::criticalStock(); }

  // The drawer flag of the current establishment's platform id; true until one is stored.
  bool isCashOpen() const;
  // Notifies also when the value did not change.
  void setCashOpenState(bool open);

  // Built afresh from the current establishment at every read.
  QList<PredefinedQuestionItem> predefinedQuestionsCatalog() const;

  // Tests start from the state of a fresh run (the instance is never destroyed otherwise).
  void resetForTests() { _setInitialState(); }

 signals:
  // The change notification: listeners re-read what they show.
  void changed();

 private:
  BusinessContextService();

  void _setInitialState();
  void notifyListeners() { emit changed(); }
  void _onProfileChanged();
  const SampleBusinessSet& sample() const;
  void _setFloatingBadges(QList<MascotBrandBadge> badges);

  OrderedMap<QString, MascotBrandBadge> _brandBadges;
  QList<MascotBrandBadge> _floatingBadges;
  qint64 _lastEstablishmentId = 1;
  QString _lastEstablishmentName;
  QString _currentSituation;
  OrderedMap<qint64, bool> _cashOpenByEstablishment;
};
