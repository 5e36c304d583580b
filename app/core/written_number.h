#pragma once
// Quantities, unit prices and amounts of money as this system writes them: one text form per use,
// and every written form reads back through MachineAmount as the very value it was written from
// ("1.125" is one and an eighth wherever this system wrote it).
#include <QString>

namespace WrittenNumber {

enum class Kind {
  // Whole quantities without decimals; others with at least two and every decimal they have ("0.333"),
  // up to nine.
  Quantity,
  // At least two decimals and every decimal it has ("2.40", "0.0049"), up to nine.
  Price,
  // Two decimals: money is counted in céntimos.
  Amount,
};

// For commands and files: a point before the decimals, no grouping, a minus sign in front ("-5.00").
QString plain(double value, Kind kind);
// For the screen: thousands grouped by commas ("1,250.50").
QString grouped(double value, Kind kind);
// An amount for the screen: "S/ " and its grouped figure ("S/ 1,250.50").
QString money(double amount);
// For the voice, money as "1250 soles con 50 céntimos", "1 sol", "50 céntimos", "menos 5 soles", "2 coma 398 soles";
// a quantity as "3" or "2 coma 50".
QString spoken(double value, Kind kind);
// The value `plain` writes: an amount rounded to its céntimos. What a rule checks is what is sent.
double asWritten(double value, Kind kind);

}  // namespace WrittenNumber
