#include "core/typed_amount.h"

#include <cmath>

#include "core/json.h"

namespace TypedAmount {
namespace {

QString withoutCurrency(const QString& typed) {
  QString text = typed.trimmed();
  if (text.startsWith(QLatin1String("S/"), Qt::CaseInsensitive)) {
    text.remove(0, 2);
    if (text.startsWith(QLatin1Char('.'))) text.remove(0, 1);
  }
  return text.trimmed();
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Only a comma between digits groups: ",500" is half a sol, not five hundred.
bool groupsThousands(const QString& text, qsizetype comma) {
  if (comma == 0 || !isAsciiDigit(text.at(comma - 1)) || comma + 3 >= text.size()) return false;
  for (qsizetype i = comma + 1; i <= comma + 3; ++i) {
    if (!isAsciiDigit(text.at(i))) return false;
  }
  const qsizetype after = comma + 4;
  return after == text.size() || text.at(after) == QLatin1Char('.') || text.at(after) == QLatin1Char(',');
}

}  // namespace

std::optional<double> read(const QString& typed) {
  const QString text = withoutCurrency(typed);
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) != QLatin1Char(',')) {
      plain.append(text.at(i));
    } else if (!groupsThousands(text, i)) {
      plain.append(QLatin1Char('.'));
    }
  }
  const std::optional<double> amount = JsonValues::parseDouble(plain);
  if (!amount || !std::isfinite(*amount)) return std::nullopt;
  return amount;
}

}  // namespace TypedAmount
