/*
 * Reads one number strictly from left to right. read() moves a single cursor over the trimmed
 * text, digitRun() carries it past each run of digits, and what is accepted goes without commas
 * into a std::string for std::from_chars. Text the cursor cannot account for gives nullopt. "S/
 * 1,234.50" is copied as "1234.50" and read as 1234.5.
 */
#include "core/machine_amount.h"

#include <charconv>
#include <cmath>
#include <string>

namespace MachineAmount {
namespace {

// ASCII digits only: QChar::isDigit also takes other scripts' digits, which read() would garble
// when narrowing to char.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits from `at` on, leaving `at` after them.
qsizetype digitRun(QStringView text, qsizetype& at) {
  const qsizetype from = at;
  while (at < text.size() && isDigit(text[at])) ++at;
  return at - from;
}

}  // namespace

std::optional<double> read(const QString& text) {
  QStringView rest = QStringView(text).trimmed();
  if (rest.startsWith(QLatin1String("S/"))) {
    rest = rest.mid(rest.startsWith(QLatin1String("S/.")) ? 3 : 2).trimmed();
  }
  std::string number;
  qsizetype at = 0;
  if (at < rest.size() && (rest[at] == u'-' || rest[at] == u'+')) {
    // A plus is passed over, not copied, since std::from_chars accepts only a minus.
    if (rest[at] == u'-') number.push_back('-');
    ++at;
  }
  const qsizetype wholeFrom = at;
  const qsizetype lead = digitRun(rest, at);
  if (lead == 0) return std::nullopt;
  bool grouped = false;
  while (at < rest.size() && rest[at] == u',') {
    ++at;
    // "1234,567" fails on its lead of 4, "1,5" on a group of 1.
    if (lead > 3 || digitRun(rest, at) != 3) return std::nullopt;
    grouped = true;
  }
  // "0,500" is no grouping a machine writes.
  if (grouped && rest[wholeFrom] == u'0') return std::nullopt;
  for (qsizetype i = wholeFrom; i < at; ++i) {
    if (rest[i] != u',') number.push_back(char(rest[i].unicode()));
  }
  if (at < rest.size() && rest[at] == u'.') {
    const qsizetype pointAt = at++;
    if (digitRun(rest, at) == 0) return std::nullopt;
    for (qsizetype i = pointAt; i < at; ++i) number.push_back(char(rest[i].unicode()));
  }
  if (at != rest.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace MachineAmount
