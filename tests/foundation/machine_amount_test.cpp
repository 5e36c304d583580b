/*
 * Checks which texts MachineAmount::read takes as an amount and which it refuses with an empty
 * optional, from one table of cases.
 */
#include "core/machine_amount.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Commas must split the whole part into groups of three after a first group of one to three
// digits: 1,234,567.891 is read, 1250,000 is not. A point needs digits on both sides, and "S/"
// counts only in capitals.
TEST(MachineAmount, ThePointIsTheDecimalMarkAndTheCommaGroups) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1.125", 1.125},
      {"21.455", 21.455},
      {"1,250.50", 1250.5},
      {"1,234,567.891", 1234567.891},
      {" S/ 21.455 ", 21.455},
      {"S/. 80", 80},
      {"-5.00", -5},
      {"S/ -1,200", -1200},
      {"+3", 3},
      {"0.500", 0.5},
      // A decimal comma, a blank or a misplaced group is no number a machine writes.
      {"12,5", std::nullopt},
      {"1.120,50", std::nullopt},
      {"1,25", std::nullopt},
      {"1,2345", std::nullopt},
      {"1250,000", std::nullopt},
      {"0,500", std::nullopt},
      {"1 250", std::nullopt},
      {"1,250e3", std::nullopt},
      {"5.", std::nullopt},
      {".5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"2 mil", std::nullopt},
      {"s/ 12", std::nullopt},
      {"12%", std::nullopt},
      {"1e3", std::nullopt},
      {"1.5e-7", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MachineAmount::read(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace
