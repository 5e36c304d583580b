// The cell questions read a string's bytes; they must answer as the value's text form would.
#include "core/json_cells.h"
#include "core/text_bound.h"

#include <QList>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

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

// A view that shows the start of a cell converts only that start, and cuts it as it would cut the
// whole text, whatever bytes the string holds: one to four-byte characters, stray continuation
// bytes and cut sequences included.
RC_GTEST_PROP(JsonCellsTextStart, CutsAsTheWholeText, ()) {
  static const std::vector<std::string> pieces = {"a", " ", "\n", "\xC3\xB1", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                                  "\x80", "\xBF", "\xC3", "\xE2\x82", "\xF0\x9F", "\xFF", "\xCC\x81"};
  std::string bytes;
  for (const std::string& piece : *rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(pieces))) bytes += piece;
  const qsizetype units = *rc::gen::inRange(1, 40);
  const Json value = bytes;
  // A box whose code points cost a pixel each shows at most half as many as `units` holds.
  const TextBound::Box box{double(units) / 2, 1, 1, 1};
  RC_ASSERT(TextBound::shownStart(JsonCells::textStart(value, units), box) == TextBound::shownStart(JsonValues::textForm(value), box));
}

// A cell's start is read past any blanks, ASCII or not, as the trimmed text form reads it, however
// long the blanks and the rest and whatever bytes the string holds.
RC_GTEST_PROP(JsonCellsTrimmedStart, ReadsAsTheTrimmedTextForm, ()) {
  static const std::vector<std::string> pieces = {" ", "\t", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA8", "S/", "S", "/",
                                                  "\xE2\x80\xA2", "\xC0\xA0", "\xFF", "\xE2\x80", "a", "\xF0\x9F\x98\x80"};
  std::string bytes;
  for (const std::string& piece : *rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(pieces))) bytes += piece;
  const std::string blanks = *rc::gen::container<std::string>(rc::gen::element(' ', '\t'));
  for (const std::string& text : {bytes, blanks + bytes, std::string(100, ' ') + "\xC2\xA0" + bytes}) {
    RC_ASSERT(JsonCells::trimmedTextStartsWith(Json(text), "S/") ==
              QString::fromStdString(text).trimmed().startsWith(QStringLiteral("S/")));
  }
}

TEST(JsonCellsTest, TextStartOfOtherValuesIsTheirTextForm) {
  for (const Json& value : {Json(12), Json(-3.5), Json(true), Json(nullptr), Json::array({"S/ 4"})}) {
    EXPECT_EQ(JsonCells::textStart(value, 2), JsonValues::textForm(value)) << value.dump();
  }
}
