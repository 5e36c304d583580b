#pragma once
// Amounts as a shop writes them ("S/ 1,120.50", "1.120,50", "1 250", "1'250.00", "S/. 80", "12,5", "2 mil") read
// into a number. Every place that reads money a person types or says in free text reads it here;
// what a machine wrote, and a form's number field, go through MachineAmount.
#include <QString>
#include <optional>

namespace TypedAmount {

// "S/" or "S/." in front and blanks around are ignored; a trailing "mil" multiplies by a thousand.
// A point, comma or blank followed by exactly three digits (and then the end or another mark) groups
// thousands, unless it follows a lone 0 or nothing ("0.500" and ",500" are half a sol); blanks only
// ever group. Any other point or comma is the decimal mark. One grouping mark, used alike throughout,
// and at most one decimal mark, after the groups. An apostrophe (' or ’) only ever groups: throughout
// ("1'250'000.00"), or above the one group of another mark as the old millions mark ("1'250,000.00").
// A leading sign is kept. nullopt for anything else: letters, exponents, two decimal marks, mixed
// grouping marks, no digits.
std::optional<double> read(const QString& typed);

}  // namespace TypedAmount
