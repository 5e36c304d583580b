#include "core/typed_amount.h"

#include <charconv>
#include <cmath>
#include <string>

namespace TypedAmount {
namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The straight and the typographic apostrophe are one mark.
constexpr QChar kApostrophe = u'\'';
bool isApostrophe(QChar c) { return c == kApostrophe || c == u'\u2019'; }

QStringView trimmed(QStringView text) { return text.trimmed(); }

QStringView withoutCurrency(QStringView text) {
  text = trimmed(text);
  if (text.startsWith(QLatin1String("S/"), Qt::CaseInsensitive)) {
    text = text.mid(2);
    if (text.startsWith(u'.')) text = text.mid(1);
  }
  return trimmed(text);
}

// "2 mil", "1,5 mil": the thousands said in words.
bool takeThousandWord(QStringView& text) {
  if (!text.endsWith(QLatin1String("mil"), Qt::CaseInsensitive)) return false;
  const QStringView number = trimmed(text.chopped(3));
  if (number.isEmpty() || !isAsciiDigit(number.back())) return false;
  text = number;
  return true;
}

// The digits up to the next mark; false at anything that is neither a digit nor a mark.
bool takeRun(QStringView text, qsizetype& at, std::string& digits) {
  digits.clear();
  for (; at < text.size(); ++at) {
    const QChar c = text[at];
    if (isAsciiDigit(c)) {
      digits.push_back(char(c.unicode()));
    } else if (c == u'.' || c == u',' || c.isSpace() || isApostrophe(c)) {
      return true;
    } else {
      return false;
    }
  }
  return true;
}

// The mark at `at` (a blank stands for any run of white space), leaving `at` after it.
QChar takeMark(QStringView text, qsizetype& at) {
  const QChar c = text[at++];
  if (isApostrophe(c)) return kApostrophe;
  if (!c.isSpace()) return c;
  while (at < text.size() && text[at].isSpace()) ++at;
  return u' ';
}

}  // namespace

// One pass over the text, the digits gathered without a list of runs: amounts are read for every
// money cell of a report.
std::optional<double> read(const QString& typed) {
  QStringView text = withoutCurrency(typed);
  const bool thousands = takeThousandWord(text);
  std::string number;
  if (text.startsWith(u'-') || text.startsWith(u'+')) {
    if (text.front() == u'-') number.push_back('-');
    text = text.mid(1);
  }
  qsizetype at = 0;
  std::string whole;
  std::string fraction;
  std::string next;
  if (!takeRun(text, at, whole)) return std::nullopt;
  QChar groupMark;
  bool belowApostrophes = false;
  bool decimalSeen = false;
  while (at < text.size()) {
    const QChar mark = takeMark(text, at);
    if (!takeRun(text, at, next)) return std::nullopt;
    if (decimalSeen) return std::nullopt;
    const bool groups = next.size() == 3 && !whole.empty() && whole != "0";
    if (mark == kApostrophe) {
      // An apostrophe only ever groups, and only above any other grouping mark.
      if (!groups || (!groupMark.isNull() && groupMark != kApostrophe)) return std::nullopt;
      groupMark = mark;
      whole += next;
    } else if (groups && (groupMark.isNull() || groupMark == mark || groupMark == kApostrophe) && !belowApostrophes) {
      // Apostrophes above another mark are the old millions mark: that mark groups the thousands alone.
      belowApostrophes = groupMark == kApostrophe;
      groupMark = mark;
      whole += next;
    } else if (mark != u' ' && mark != groupMark) {
      decimalSeen = true;
      fraction = next;
    } else {
      return std::nullopt;
    }
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (thousands) {
    fraction.resize(std::max<size_t>(fraction.size(), 3), '0');
    whole += fraction.substr(0, 3);
    fraction.erase(0, 3);
  }
  number += whole.empty() ? std::string("0") : whole;
  number += '.';
  number += fraction;
  double amount = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), amount);
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(amount)) return std::nullopt;
  return amount;
}

}  // namespace TypedAmount
