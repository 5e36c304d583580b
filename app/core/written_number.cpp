/*
 * Turns a double into text for commands, the screen and the voice, and rounds a value to what its
 * text says. digitsOf chooses the decimals by kind, and the public functions build on its text:
 * grouped adds commas, money a prefix, spoken splits it at the point, and asWritten parses it
 * back. A change to digitsOf therefore reaches them all.
 */
#include "core/written_number.h"

#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace WrittenNumber {
namespace {

// Far finer than any shop weighs or prices, far coarser than what arithmetic leaves behind
// (1.333 - 1 is 0.33299999999999996).
constexpr int kMostDecimals = 9;

// The value's decimals up to kMostDecimals, without trailing zeros.
std::string significantDigits(double value) {
  std::string text = NumberText::fixed(value, kMostDecimals).toStdString();
  while (text.back() == '0') text.pop_back();
  // The fixed decimals always leave a point, where the loop above stops before it can eat a whole
  // number's zeros: "100.000000000" becomes "100." and then "100".
  if (text.back() == '.') text.pop_back();
  return text;
}

QString digitsOf(double value, Kind kind) {
  if (!std::isfinite(value)) return NumberText::fixed(value, 2);
  // Céntimos from the value's decimals, so a tie written as 21.455 is one even where the double lies below it.
  if (kind == Kind::Amount) return NumberText::rounded(NumberText::fixed(value, kMostDecimals), 2);
  std::string text = significantDigits(value);
  auto point = text.find('.');
  if (kind == Kind::Quantity && point == std::string::npos) return QString::fromStdString(text);
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  // Pads to two decimals and never cuts: "2.5" becomes "2.50", a price of "3." becomes "3.00", and
  // "0.0049" stays.
  const size_t decimals = text.size() - point - 1;
  if (decimals < 2) text.append(2 - decimals, '0');
  return QString::fromStdString(text);
}

QString withGroups(const QString& text) {
  const bool negative = text.startsWith(QLatin1Char('-'));
  const qsizetype start = negative ? 1 : 0;
  qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point < 0) point = text.size();
  QString out = text.mid(point);
  // Walks left from the point in threes: "-1250.50" starts with ".50", takes "250" and a comma,
  // then "1". `start` skips the minus sign, so no comma can land right after it.
  for (qsizetype end = point; end > start; end -= 3) {
    const qsizetype from = std::max(start, end - 3);
    out.prepend(text.mid(from, end - from));
    if (from > start) out.prepend(QLatin1Char(','));
  }
  return negative ? QLatin1Char('-') + out : out;
}

}  // namespace

QString plain(double value, Kind kind) { return digitsOf(value, kind); }

QString grouped(double value, Kind kind) {
  const QString text = digitsOf(value, kind);
  return std::isfinite(value) ? withGroups(text) : text;
}

QString money(double amount) { return QStringLiteral("S/ ") + grouped(amount, Kind::Amount); }

QString spoken(double value, Kind kind) {
  QString text = digitsOf(value, kind);
  if (!std::isfinite(value)) return text;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) text.remove(0, 1);
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? text : text.left(point);
  const QString fraction = point < 0 ? QString() : text.mid(point + 1);
  const QString sign = negative ? QStringLiteral("menos ") : QString();
  if (kind == Kind::Quantity) return sign + whole + (fraction.isEmpty() ? QString() : QStringLiteral(" coma ") + fraction);
  if (fraction.size() > 2) return sign + whole + QStringLiteral(" coma ") + fraction + QStringLiteral(" soles");
  const QString soles = whole + (whole == QLatin1String("1") ? QStringLiteral(" sol") : QStringLiteral(" soles"));
  // toInt drops a leading zero, so "05" is 5 céntimos. Zero is settled before the test for a whole
  // of "0", or 0.00 would be said as "0 céntimos".
  const int cents = fraction.toInt();
  if (cents == 0) return sign + soles;
  const QString centimos = QString::number(cents) + (cents == 1 ? QString::fromUtf8(" céntimo") : QString::fromUtf8(" céntimos"));
  // Less than a sol is said in céntimos alone, as a shopkeeper says it.
  if (whole == QLatin1String("0")) return sign + centimos;
  return sign + soles + QStringLiteral(" con ") + centimos;
}

double asWritten(double value, Kind kind) {
  if (!std::isfinite(value)) return value;
  const std::string text = digitsOf(value, kind).toStdString();
  double written = value;
  // from_chars ignores the locale, so the point is always the decimal mark. 0.30000000000000004 as
  // a price is written "0.30" and comes back as 0.3.
  std::from_chars(text.data(), text.data() + text.size(), written);
  return written;
}

}  // namespace WrittenNumber
