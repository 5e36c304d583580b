#pragma once
// Numbers a machine wrote: server fields, cards, tables, commands, files read back, and the number
// fields of a form, which show numbers as this system writes them. The point is the decimal mark
// and the comma only groups thousands, so "1.125" is one and an eighth and "21,455.00" is
// twenty-one thousand. Free text a person types or says goes through TypedAmount instead.
#include <QString>
#include <optional>

namespace MachineAmount {

// Blanks around, an "S/" or "S/." in front, then an optional sign and the digits: plain ("1250.5")
// or grouped by commas of three digits each ("1,250.50"), and at most one point with digits after
// it. nullopt for anything else: a decimal comma, a misplaced group, an exponent, letters, no
// digits.
std::optional<double> read(const QString& text);

}  // namespace MachineAmount
