#pragma once
// The ways a Peruvian shop writes an amount, for properties over the amount reader and the commands
// that find amounts in a sentence.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace ShopAmounts {

struct Form {
  const char* groupMark;
  const char* decimalMark;
  // Apostrophes above the millions and the group mark below them, as on old receipts.
  bool millionsMark = false;
};

// No grouping; comma, point, blank, no-break blank, straight and typographic apostrophe grouping;
// each with the decimal mark a shop pairs it with; the old millions mark.
inline const std::vector<Form>& forms() {
  static const std::vector<Form> all = {{"", "."},  {",", "."},       {".", ","}, {" ", ","},       {" ", "."},
                                        {"'", "."}, {"\u2019", "."}, {"'", ","}, {"\u00a0", ","}, {",", ".", true}};
  return all;
}

// `cents` as the shop writes it in `form`; the cents are left out when `withCents` is false.
inline QString written(qint64 cents, const Form& form, bool withCents) {
  const QString whole = QString::number(cents / 100);
  QStringList groups;
  for (qsizetype end = whole.size(); end > 0; end -= 3) {
    const qsizetype start = std::max<qsizetype>(0, end - 3);
    groups.prepend(whole.mid(start, end - start));
  }
  QString text;
  if (form.millionsMark && groups.size() > 1) {
    const QString thousands = groups.takeLast();
    text = groups.join(QLatin1Char('\'')) + QString::fromUtf8(form.groupMark) + thousands;
  } else {
    text = groups.join(QString::fromUtf8(form.groupMark));
  }
  if (!withCents) return text;
  return text + QString::fromUtf8(form.decimalMark) + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace ShopAmounts
