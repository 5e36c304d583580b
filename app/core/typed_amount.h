#pragma once
// Amounts as a shop writes them ("S/ 1,120.50", "S/. 80", "12,5", "1250") read into a number.
// Every place that reads money typed by a person or written into a text reads it here.
#include <QString>
#include <optional>

namespace TypedAmount {

// "S/" or "S/." in front and blanks around are ignored. A comma after a digit and followed by
// exactly three digits and then the end, a point or another comma groups thousands; any other comma is the decimal
// mark; a point is the decimal mark. A leading sign is kept. nullopt when what is left is not a
// finite decimal number.
std::optional<double> read(const QString& typed);

}  // namespace TypedAmount
