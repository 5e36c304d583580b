#pragma once
// What became of a chat text whose answer came after its session ended (a sign-out, a refused
// session, another account signed in meanwhile), whatever its words: kept on this computer for the
// account that gave it and handed out once, to that account only, when it is signed in again.
#include <QList>
#include <QObject>
#include <QString>

class OrderOutcomeKeeper : public QObject {
  Q_OBJECT

 public:
  struct Outcome {
    // The text as the user gave it.
    QString order;
    // What the user would have been told of it.
    QString told;
    // When it was known, as local day/month/year hours:minutes.
    QString at;
  };

  // Outcomes kept at most, for every account together; the oldest go first.
  static constexpr qsizetype kMaxKept = 50;
  // Units of an order or of what is told kept at most: a reply can be megabytes.
  static constexpr qsizetype kMaxTextLength = 4000;

  static OrderOutcomeKeeper& instance();
  static QString preferenceKey() { return QStringLiteral("ixa_kept_order_outcomes_v1"); }
  static QString damagedKey() { return preferenceKey() + QStringLiteral("_unreadable"); }

  // Keeps what `account` would have been told of `order`; an empty account names nobody, so
  // nothing is kept for it.
  void keep(const QString& account, const QString& order, const QString& told);
  // The outcomes kept for `account`, oldest first; they leave the store.
  QList<Outcome> takeFor(const QString& account);

 signals:
  // An outcome was kept for `account`.
  void kept(const QString& account);

 private:
  OrderOutcomeKeeper() = default;
};
