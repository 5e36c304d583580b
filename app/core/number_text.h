#pragma once
// Numbers to text without the C locale: the user's locale must never change a decimal point.
#include <QString>

namespace NumberText {

// Shortest text that reads back as the same double; whole values keep ".0" ("12.0"), values from
// 1e21 up or below 1e-6 use exponent form ("1e+21", "1.5e-7"); "NaN", "Infinity", "-Infinity".
QString shortest(double value);

// Fixed decimals from the double's exact value, exact ties rounded away from zero (0.125 -> "0.13").
// A result that rounds to zero carries no minus sign.
QString fixed(double value, int decimals);

// A decimal text ("-21.455000") with `decimals` decimals, ties rounded away from zero ("-21.46");
// a result that rounds to zero carries no minus sign.
QString rounded(const QString& decimalText, int decimals);

// "S/ " and the amount with `decimals` decimals, without thousands grouping.
QString money(double amount, int decimals = 2);

}  // namespace NumberText
