#include "core/amount_value.h"
#include "core/machine_amount.h"
#include "core/typed_amount.h"
#include "core/written_number.h"

#include "support/shop_amounts.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QRegularExpression>
#include <cmath>

namespace {

using WrittenNumber::Kind;

TEST(WrittenNumber, WritesEachKindInItsForms) {
  const struct {
    double value;
    Kind kind;
    const char* plain;
    const char* grouped;
    const char* spoken;
  } cases[] = {
      {3, Kind::Quantity, "3", "3", "3"},
      {2.5, Kind::Quantity, "2.50", "2.50", "2 coma 50"},
      {0.333, Kind::Quantity, "0.333", "0.333", "0 coma 333"},
      {1.125, Kind::Quantity, "1.125", "1.125", "1 coma 125"},
      {1250, Kind::Quantity, "1250", "1,250", "1250"},
      {21.455, Kind::Price, "21.455", "21.455", "21 coma 455 soles"},
      {2.398, Kind::Price, "2.398", "2.398", "2 coma 398 soles"},
      {2.4, Kind::Price, "2.40", "2.40", "2 soles con 40 céntimos"},
      {0.0049, Kind::Price, "0.0049", "0.0049", "0 coma 0049 soles"},
      {-5, Kind::Price, "-5.00", "-5.00", "menos 5 soles"},
      {1250.5, Kind::Amount, "1250.50", "1,250.50", "1250 soles con 50 céntimos"},
      {1, Kind::Amount, "1.00", "1.00", "1 sol"},
      {0.01, Kind::Amount, "0.01", "0.01", "1 céntimo"},
      {-1234567.891, Kind::Amount, "-1234567.89", "-1,234,567.89", "menos 1234567 soles con 89 céntimos"},
      {0.004, Kind::Amount, "0.00", "0.00", "0 soles"},
      // Ties of the written decimals go away from zero, though the doubles lie just below them.
      {21.455, Kind::Amount, "21.46", "21.46", "21 soles con 46 céntimos"},
      {-2.675, Kind::Amount, "-2.68", "-2.68", "menos 2 soles con 68 céntimos"},
      {1.005, Kind::Amount, "1.01", "1.01", "1 sol con 1 céntimo"},
      {-0.0049, Kind::Amount, "0.00", "0.00", "0 soles"},
      // What arithmetic leaves past any shop's precision is no decimal of the value: a stepped
      // quantity (1.333 - 1) and a sum of prices.
      {1.333 - 1, Kind::Quantity, "0.333", "0.333", "0 coma 333"},
      {2.333 + 1, Kind::Quantity, "3.333", "3.333", "3 coma 333"},
      {0.1 * 3 * 10, Kind::Quantity, "3", "3", "3"},
      {0.1 + 0.2, Kind::Price, "0.30", "0.30", "30 céntimos"},
      {1234.5678 * 3, Kind::Price, "3703.7034", "3,703.7034", "3703 coma 7034 soles"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrittenNumber::plain(c.value, c.kind), QString::fromUtf8(c.plain)) << c.plain;
    EXPECT_EQ(WrittenNumber::grouped(c.value, c.kind), QString::fromUtf8(c.grouped)) << c.plain;
    EXPECT_EQ(WrittenNumber::spoken(c.value, c.kind), QString::fromUtf8(c.spoken)) << c.plain;
  }
  EXPECT_EQ(WrittenNumber::asWritten(0.004, Kind::Amount), 0.0);
  EXPECT_EQ(WrittenNumber::asWritten(0.0049, Kind::Price), 0.0049);
  EXPECT_EQ(WrittenNumber::asWritten(1.333 - 1, Kind::Quantity), 0.333);
}

// A value of a shop's precision, typed in one of the ways a shop writes it.
struct TypedValue {
  Kind kind;
  QString typed;
};

rc::Gen<TypedValue> typedValues() {
  return rc::gen::exec([] {
    const Kind kind = *rc::gen::element(Kind::Quantity, Kind::Price, Kind::Amount);
    // Quantities weighed to the gram, prices to the hundredth of a céntimo, amounts to the céntimo.
    const int decimals = kind == Kind::Quantity ? 3 : kind == Kind::Price ? 4 : 2;
    const qint64 units = *rc::gen::inRange<qint64>(0, 100'000'000);
    const qint64 scale = decimals == 3 ? 1000 : decimals == 4 ? 10000 : 100;
    const ShopAmounts::Form form = *rc::gen::elementOf(ShopAmounts::forms());
    // The whole part in the shop's grouping, the decimals after its decimal mark.
    QString typed = ShopAmounts::written(units / scale * 100, form, false);
    const QString fraction = QStringLiteral("%1").arg(units % scale, decimals, 10, QLatin1Char('0'));
    // Three decimals after a whole part read as thousands to a shop: they are typed with a fourth.
    const QString kept = decimals == 3 && units / scale != 0 ? fraction + QLatin1Char('0') : fraction;
    if (units % scale != 0) typed += QString::fromUtf8(form.decimalMark) + kept;
    const bool negative = kind == Kind::Price && *rc::gen::arbitrary<bool>();
    return TypedValue{kind, (negative ? QStringLiteral("-") : QString()) + typed};
  });
}

// A value typed by a shop in free text, or sent by the server as a JSON number or as decimal text,
// reads back as itself from every form this system writes it in.
RC_GTEST_PROP(WrittenNumberProperty, EveryFormReadsBackAsTheValueItWasReadFrom, ()) {
  const TypedValue value = *typedValues();
  const std::optional<double> read = TypedAmount::read(value.typed);
  RC_ASSERT(read.has_value());
  const QString plainText = WrittenNumber::plain(*read, value.kind);
  const QString groupedText = WrittenNumber::grouped(*read, value.kind);
  RC_ASSERT(AmountValue::of(Json(*read)) == read);
  RC_ASSERT(AmountValue::of(JsonValues::fromQString(plainText)) == read);
  RC_ASSERT(AmountValue::of(JsonValues::fromQString(groupedText)) == read);
  RC_ASSERT(MachineAmount::read(plainText) == read);
  RC_ASSERT(MachineAmount::read(groupedText) == read);
  RC_ASSERT(MachineAmount::read(QStringLiteral("S/ ") + groupedText) == read);
  RC_ASSERT(WrittenNumber::asWritten(*read, value.kind) == *read);
  // The voice says every digit group the plain form writes: the whole part, then the decimals
  // (as a count of céntimos when there are two of them).
  const QString plain = WrittenNumber::plain(std::fabs(*read), value.kind);
  const QString whole = plain.section(QLatin1Char('.'), 0, 0);
  QString fraction = plain.section(QLatin1Char('.'), 1);
  if (value.kind != Kind::Quantity && fraction.size() == 2) fraction = fraction.toInt() == 0 ? QString() : QString::number(fraction.toInt());
  static const QRegularExpression notDigits(QStringLiteral("[^0-9]"));
  const QString spokenDigits = WrittenNumber::spoken(*read, value.kind).remove(notDigits);
  RC_ASSERT(spokenDigits == whole + fraction);
}

}  // namespace
