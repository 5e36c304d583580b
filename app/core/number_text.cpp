#include "core/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace NumberText {

QString shortest(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

  // Shortest significant digits and their decimal exponent.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string sci(buffer, result.ptr);
  const auto ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits += c;
  const int exponent = std::stoi(sci.substr(ePos + 1));
  const int n = static_cast<int>(digits.size());

  std::string out = value < 0 ? "-" : "";
  if (exponent >= 21 || exponent < -7 + 1) {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += exponent >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(exponent));
  } else if (exponent >= n - 1) {
    out += digits + std::string(exponent - (n - 1), '0') + ".0";
  } else if (exponent >= 0) {
    out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  } else {
    out += "0." + std::string(-exponent - 1, '0') + digits;
  }
  return QString::fromStdString(out);
}

namespace {

// How many decimals the double's exact expansion has: a double is an odd integer times a power of
// two, and 2^-n ends after n decimals.
int exactDecimals(double value) {
  if (value == 0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int lowest = exponent - 53 + std::countr_zero(mantissa);
  return lowest < 0 ? -lowest : 0;
}

std::string roundedDigits(std::string exact, int decimals) {
  if (decimals < 0) decimals = 0;
  const bool negative = !exact.empty() && exact.front() == '-';
  if (negative) exact.erase(0, 1);
  auto point = exact.find('.');
  if (point == std::string::npos) {
    point = exact.size();
    exact += '.';
  }
  std::string kept = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1);
  fraction.resize(std::max(fraction.size(), size_t(decimals) + 1), '0');
  kept += fraction.substr(0, decimals);
  // Away from zero when the first dropped digit is 5 or more: exact ties included.
  if (fraction[decimals] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) ++kept[i];
    else kept.insert(kept.begin(), '1');
  }
  const size_t wholeLength = kept.size() - decimals;
  std::string out = kept.substr(0, wholeLength);
  if (decimals > 0) out += "." + kept.substr(wholeLength);

  const bool isZero = kept.find_first_not_of('0') == std::string::npos;
  if (negative && !isZero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

QString fixed(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // Written with every decimal of the double's exact expansion (at most 1074, after at most 309
  // whole digits), so the text is exact; no more, as money is written for every point of a series.
  char buffer[1500];
  const int written = std::max(exactDecimals(value), std::max(decimals, 0) + 1);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, written);
  const std::string text = roundedDigits(std::string(buffer, result.ptr), decimals);
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString rounded(const QString& decimalText, int decimals) {
  const std::string text = roundedDigits(decimalText.toStdString(), decimals);
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString money(double amount, int decimals) { return QStringLiteral("S/ ") + fixed(amount, decimals); }

}  // namespace NumberText
