/*
 * Checks how numbers become text and how values are read back out of JSON. The NumberText cases
 * compare exact strings, so rounding, sign and exponent form all count. The JsonValues cases cover
 * the typed readers with their fallbacks, the nesting limit and what is accepted as a reply
 * object.
 */
#include "core/json.h"
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <limits>

// Whole values keep a ".0" until the exponent form takes over: 1e20 is written out in full, 1e21
// becomes "1e+21". On the small side 0.000001 stays plain and 1.5e-7 does not.
TEST(NumberText, ShortestKeepsWholeValuesApartFromIntegers) {
  const struct { double value; const char* text; } cases[] = {
      {12.0, "12.0"},     {12.5, "12.5"},       {-3.0, "-3.0"},     {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},       {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},    {1.5e-7, "1.5e-7"},   {0.000001, "0.000001"}, {0.0, "0.0"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText::shortest(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumberText, FixedRoundsExactTiesAwayFromZero) {
  const struct { double value; int decimals; const char* text; } cases[] = {
      {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"},   {2.5, 0, "3"},       {-2.5, 0, "-3"},
      {2.675, 2, "2.67"},  // the double lies just below the tie
      {1.005, 2, "1.00"},   {9.995, 2, "9.99"},     {9.9951, 2, "10.00"}, {0.0, 2, "0.00"},
      {-0.001, 2, "0.00"},  {1234567.891, 2, "1234567.89"},
      {1e22, 2, "10000000000000000000000.00"},      {99.5, 0, "100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberText::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
  EXPECT_EQ(NumberText::money(1234.5), QStringLiteral("S/ 1234.50"));
}

TEST(JsonValues, ReadersFollowTheTextForm) {
  const Json object = Json::parse(R"({"i":120,"t":"120","f":12.5,"w":12.0,"s":" -7 ","l":"12a",
                                       "n":null,"b":true,"bt":"true"})");
  // The fallback is -1, so -1 means no integer was read. A float is refused even when whole,
  // because its text is "12.0"; blanks around digits are allowed, letters after them are not.
  const struct { const char* key; qint64 expected; } integers[] = {
      {"i", 120}, {"t", 120}, {"f", -1}, {"w", -1}, {"s", -7}, {"l", -1}, {"n", -1}, {"missing", -1}, {"b", -1},
  };
  for (const auto& c : integers) EXPECT_EQ(JsonValues::integer(object, {c.key}, -1), c.expected) << c.key;
  EXPECT_EQ(JsonValues::text(object, {"w"}), QStringLiteral("12.0"));
  // A null counts as missing, so the reader moves on to the next key in the list.
  EXPECT_EQ(JsonValues::text(object, {"n", "i"}), QStringLiteral("120"));
  EXPECT_EQ(JsonValues::text(object, {"b"}), QStringLiteral("true"));
  EXPECT_EQ(JsonValues::text(object, {"missing"}, "d"), QStringLiteral("d"));
  EXPECT_DOUBLE_EQ(JsonValues::number(object, {"t"}, 0), 120.0);
  EXPECT_TRUE(JsonValues::isTrue(object, "b"));
  EXPECT_FALSE(JsonValues::isTrue(object, "bt"));
}

TEST(JsonValues, NestingDeeperThanTheLimitIsNotJson) {
  const auto nested = [](int levels) { return QString(levels, u'[') + QString(levels, u']'); };
  EXPECT_TRUE(JsonValues::parse(nested(JsonValues::kMaxNesting)).has_value());
  EXPECT_FALSE(JsonValues::parse(nested(JsonValues::kMaxNesting + 1)).has_value());
  EXPECT_FALSE(JsonValues::parseObject(QStringLiteral("{\"a\":") + nested(100000) + QStringLiteral("}")).has_value());
  // Brackets inside texts are not nesting.
  const QString deepText = QStringLiteral("{\"a\":\"") + nested(500) + QStringLiteral("\\\"[\"}");
  ASSERT_TRUE(JsonValues::parseObject(deepText).has_value());
  EXPECT_EQ(JsonValues::text(*JsonValues::parseObject(deepText), {"a"}), nested(500) + QStringLiteral("\"["));
}

TEST(JsonValues, OnlyAnObjectCountsAsAReply) {
  EXPECT_FALSE(JsonValues::parseObject(QByteArray("[1,2]")).has_value());
  EXPECT_FALSE(JsonValues::parseObject(QByteArray("<html>")).has_value());
  EXPECT_FALSE(JsonValues::parseObject(QByteArray("\"ok\"")).has_value());
  // The literal is split after \xff because b is a hex digit and would join the escape. The
  // invalid byte becomes U+FFFD and the rest of the reply is kept.
  const auto bad = JsonValues::parseObject(QByteArray("{\"status\":\"ok\",\"m\":\"a\xff" "b\"}"));
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(JsonValues::text(*bad, {"m"}), QString::fromUtf8("a\xEF\xBF\xBD" "b"));
}
