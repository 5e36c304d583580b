#pragma once
// Amounts summed per group name, the way a chart groups a table: every row counts once, a row
// without a group name still counts toward the whole, and each sum is kept exact to the
// millionth, so 170,000 rows add up to the figure their cells say.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class GroupSums {
 public:
  // What a chart shows of the groups: the largest ones and the rest as one more point.
  struct Shown {
    QStringList labels;
    QList<double> points;
    // How many groups the last point, "Otros", stands for (the rows that name no group count as
    // one); 0 when every point is one group.
    qsizetype rest = 0;
  };

  void add(const QString& name, double amount);
  // An amount of a row that names no group.
  void addUnnamed(double amount);
  // Named groups, in order of first appearance.
  qsizetype size() const { return _names.size(); }
  const QStringList& names() const { return _names; }
  double sum(qsizetype group) const;

  // The `limit` largest groups above 0, largest first (equal sums in order of appearance), then
  // every other amount as one point: under its group's name when it is one group, else "Otros",
  // told by `rest`.
  // The points add up to every amount added; nothing when no group is above 0.
  Shown largestWithRest(qsizetype limit) const;

 private:
  // An exact sum in millionths, or a plain one once an amount or the sum leaves that range.
  class Exact {
   public:
    void add(double amount);
    void add(const Exact& other);
    double value() const;
    bool isZero() const { return _exact ? _millionths == 0 : _plain == 0; }

   private:
    std::int64_t _millionths = 0;
    double _plain = 0;
    bool _exact = true;
  };

  QStringList _names;
  QList<Exact> _sums;
  QHash<QString, qsizetype> _index;
  Exact _unnamed;
};
