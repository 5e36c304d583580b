// The cell questions read a string's bytes; they must answer as the value's text form would.
#include "core/json_cells.h"

#include <QList>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

std::optional<double> numberOfTextForm(const Json& value) {
  QString kept;
  for (QChar c : JsonValues::textForm(value)) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')) kept.append(c);
  }
  return JsonValues::parseDouble(kept);
}

}  // namespace

TEST(JsonCellsTest, AnswersAsTheTextFormWould) {
  const QList<Json> values = {
      "S/ 1,234.50", "  \tS/ 12", "\xC2\xA0S/ 8.00", "Yape S/ 5", "s/ 5", "", "-", ".", "2026-03-05", "-12.5",
      "1.2.3", "Método", "\xE2\x80\x83" "S/ 3", 12, -3.5, 0, true, nullptr, Json::array({"S/ 4"}),
      Json::object({{"monto", "S/ 9"}}),
  };
  for (const Json& value : values) {
    const QString text = JsonValues::textForm(value);
    const std::string shown = value.dump();
    EXPECT_EQ(JsonCells::textContains(value, "S/"), text.contains(QStringLiteral("S/"))) << shown;
    EXPECT_EQ(JsonCells::trimmedTextStartsWith(value, "S/"), text.trimmed().startsWith(QStringLiteral("S/"))) << shown;
    EXPECT_EQ(JsonCells::textHasDigit(value), text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << shown;
    EXPECT_EQ(JsonCells::numericCharactersValue(value), numberOfTextForm(value)) << shown;
  }
}
