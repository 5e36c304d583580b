#pragma once
// The total of a sale document in Spanish words, as Peruvian documents print it:
// "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 SOLES".
#include <QString>
#include <optional>

namespace AmountInWords {

// The words of an amount exactly as the document prints it ("2.67", "-5.00"): the figure is read
// as text, never rounded again, so the words cannot state another amount. A leading minus reads
// "MENOS ". Whole parts up to 999,999,999; none for larger amounts and for anything but an
// optional minus, digits, a point and two digits.
std::optional<QString> soles(const QString& printed);

}  // namespace AmountInWords
