#pragma once
// The credits-history sheet: balance, month and day figures, the cost of each kind of operation
// and the listed charges. It asks the server for fresh figures when it opens and rebuilds from the
// profile on every change notification; it never changes the ledger.
#include <QColor>
#include <QStringList>
#include <QWidget>

class IxaOverlaySheet;
class QVBoxLayout;

class CreditsHistorySheet : public QWidget {
  Q_OBJECT

 public:
  // Starts the refresh without waiting for it and opens the sheet over `host`; returns at once.
  static IxaOverlaySheet* open(QWidget* host);

  explicit CreditsHistorySheet(QWidget* parent = nullptr);

  // One cost badge: the cost in its colour, the title and the subtitle.
  static QWidget* buildCreditTariffBadge(const QColor& color, const QString& cost, bool isDark, const QString& subtitle,
                                         const QString& title);

 signals:
  void closeRequested();

 private:
  void _rebuild();

  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  // What the content was built from.
  QStringList _shown;
};
