#pragma once
// The total of a sale document in Spanish words, as Peruvian documents print it:
// "MIL DOSCIENTOS TREINTA Y CUATRO CON 50/100 SOLES".
#include <QString>
#include <optional>

namespace AmountInWords {

// Cents rounded with carry (10.999 reads ONCE CON 00/100); whole parts up to 999,999,999. None for
// larger amounts and for amounts that are not finite.
std::optional<QString> soles(double amount);

}  // namespace AmountInWords
