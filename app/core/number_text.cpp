#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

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

QString fixed(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // A double's exact decimal expansion ends within 1074 fraction digits, so this text is exact.
  std::vector<char> buffer(1500);
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1100);
  return rounded(QString::fromLatin1(buffer.data(), result.ptr - buffer.data()), decimals);
}

QString rounded(const QString& decimalText, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string exact = decimalText.toStdString();
  const bool negative = !exact.empty() && exact.front() == '-';
  if (negative) exact.erase(0, 1);
  auto point = exact.find('.');
  if (point == std::string::npos) {
    point = exact.size();
    exact += '.';
  }
  std::string whole = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1);
  fraction.resize(std::max(fraction.size(), size_t(decimals) + 1), '0');

  std::string kept = whole + fraction.substr(0, decimals);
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
  return QString::fromStdString(out);
}

QString money(double amount, int decimals) { return QStringLiteral("S/ ") + fixed(amount, decimals); }

}  // namespace NumberText
