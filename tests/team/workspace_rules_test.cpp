// The workspace's rules over overview records: eye themes, task titles and the purchase form.
#include <gtest/gtest.h>

#include "services/team/team_workspace_rules.h"

namespace Rules = TeamWorkspaceRules;

namespace {

TEST(WorkspaceRules, AGroupsEyeThemeFallsBackByKey) {
  const Rules::GroupEyeTheme colourOnly = Rules::groupEyeTheme({{"color_hex", "#A855F7"}, {"eye_glow_intensity", "3"}});
  EXPECT_EQ(colourOnly.colorHex, "#A855F7");
  EXPECT_DOUBLE_EQ(colourOnly.glow, 2.0);
  const Rules::GroupEyeTheme cashier = Rules::groupEyeTheme({{"agent_persona", "cashier"}, {"eye_glow_intensity", "alto"}});
  EXPECT_EQ(Rules::groupColor(cashier), QColor(0xFB, 0xBF, 0x24));
  EXPECT_DOUBLE_EQ(cashier.glow, 1.15);
  EXPECT_EQ(Rules::defaultExpressionForPersona(cashier.persona), "focused");
  EXPECT_DOUBLE_EQ(Rules::groupEyeTheme({{"eye_glow_intensity", 0.2}}).glow, 0.5);
}

// The first line alone makes the title, and the limit of 95 UTF-16 units includes the dots: 120
// letters become 92 and "...".
TEST(WorkspaceRules, ALongFirstLineIsCutToNinetyFiveUnits) {
  const QString title = Rules::taskTitleFromMessage({{"message_text", QString(120, QLatin1Char('a')).toStdString() + "\nmás"}});
  EXPECT_EQ(title.size(), 95);
  EXPECT_TRUE(title.endsWith(QStringLiteral("...")));
}

// A bubble's text is read a piece at a time; what it shows must be what the whole text, marks
// dropped and cut without splitting a pair, would show.
TEST(WorkspaceRules, AShownMessageTextIsTheWholeTextsCut) {
  // The plain way to get the answer, used as the yardstick: decode everything, drop each "**" from
  // the left, then cut. The rest is counted in UTF-16 units after the marks are gone, not in
  // bytes.
  const auto whole = [](const std::string& utf8, qsizetype limit) {
    const QString text = QString::fromUtf8(utf8).remove(QStringLiteral("**"));
    qsizetype cut = std::min(limit, text.size());
    // A cut that would leave half a surrogate pair moves back by one unit. "abc🔥def" has 8 units
    // with the emoji at 3 and 4, so a limit of 4 shows 3 units and leaves 5, while a limit of 5
    // shows 5 and leaves 3.
    if (cut < text.size() && cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return std::pair(text.left(cut), text.size() - cut);
  };
  const std::string filler(64 * 1024 - 1, 'a');  // the next byte starts the second piece
  struct Case {
    const char* name;
    std::string text;
    qsizetype limit;
  };
  // Stars pair up from the left, so an odd run leaves one: "***b" reads "*b", and the run of
  // 150001 stars between x and y leaves "x*y", well under its limit of 10. The limit of 70000 is
  // longer than the texts it goes with, so those cases test joining pieces and not cutting.
  const Case cases[] = {{"a cut inside an emoji", "abc🔥def", 4},
                        {"a cut after an emoji", "abc🔥def", 5},
                        {"all of it", "abc🔥def", 100},
                        {"marks dropped", "**Hola** mundo", 4},
                        {"a pair of stars across pieces", filler + "**b", 70000},
                        {"an odd run of stars across pieces", filler + "***b", 70000},
                        {"stars ending the text", filler + "*****", 70000},
                        {"a run of stars over three pieces", "x" + std::string(150000, '*') + "*y", 10},
                        {"a letter split across pieces", filler + "ñx", 70000},
                        {"an emoji split by the cut and the pieces", filler + "🔥z", 65536},
                        {"bytes that are not UTF-8", "a\xff*\xfe**b\xc3", 100},
                        {"nothing", "", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [text, rest] = whole(c.text, c.limit);
    // A Json string may hold any bytes when it is made here rather than parsed.
    const Rules::ShownText cut = Rules::shownMessageText({{"message_text", c.text}}, c.limit);
    EXPECT_EQ(cut.shown, text);
    EXPECT_EQ(cut.rest, rest);
  }
  // A message_text that is a number is shown as its digits, and a message without one has nothing
  // left over.
  EXPECT_EQ(Rules::shownMessageText({{"message_text", 42}}, 10).shown, QStringLiteral("42"));
  EXPECT_EQ(Rules::shownMessageText(Json::object(), 10).rest, 0);
}

// An assistant's reply reads in the chat as its mark-up reads everywhere, without the bold the
// chat does not draw; a person's words lose only their bold pairs.
TEST(WorkspaceRules, AnAssistantsReplyShowsAsItsMarkupReads) {
  // An empty "shown" stands for the long case, whose expected text is built in the loop. There the
  // opening star of *b* is byte 65534 and the closing one byte 65536, so the pair lies across the
  // 64 KiB mark and must still be recognised.
  const struct {
    const char* sender;
    std::string text;
    const char* shown;
  } cases[] = {
      {"ixa", "por **S/ 50.00** *(0 cr. borrador · 2 cr. al emitir)*.", "por S/ 50.00 (0 cr. borrador · 2 cr. al emitir)."},
      {"ixa", "• **Responsable**: Ana · Estado: `Por hacer`\n> ~~ayer~~ hoy", "• Responsable: Ana · Estado: Por hacer\nhoy"},
      {"ixa", std::string(64 * 1024 - 3, 'a') + " *b*\n*c*", ""},
      {"user", "pedido *urgente* **hoy**", "pedido *urgente* hoy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const Rules::ShownText shown = Rules::shownMessageText({{"sender_type", c.sender}, {"message_text", c.text}}, 1 << 20);
    const QString expected = *c.shown ? QString::fromUtf8(c.shown) : QString(64 * 1024 - 3, u'a') + QStringLiteral(" b\nc");
    EXPECT_EQ(shown.shown.toStdString(), expected.toStdString());
    EXPECT_EQ(shown.rest, 0);
  }
}

// Reactions map an emoji to the people who chose it, by id. Choosing another emoji moves the
// person, and choosing the same one again takes the reaction back. An emoji left with nobody is
// removed as a key, not kept as an empty object, which the exact comparison checks.
TEST(WorkspaceRules, ReactionsKeepOnePerPerson) {
  const Json mine = {{"👍", {{"u4", "Ana"}}}, {"✅", {{"ixa", "IXA"}}}};
  const Json moved = Rules::toggledReactions(mine, "u4", "Ana", "🔥");
  EXPECT_EQ(moved, Json({{"✅", {{"ixa", "IXA"}}}, {"🔥", {{"u4", "Ana"}}}}));
  EXPECT_EQ(Rules::toggledReactions(moved, "u4", "Ana", "🔥"), Json({{"✅", {{"ixa", "IXA"}}}}));
}

struct PurchaseCase {
  const char* name;
  const char* supplier;
  const char* number;
  const char* total;
  const char* error;  // empty: sent
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class PurchaseForm : public testing::TestWithParam<PurchaseCase> {};

TEST_P(PurchaseForm, ChecksItsEntriesInOrder) {
  const PurchaseCase& c = GetParam();
  const Rules::PurchaseRequest request = Rules::purchaseRequest(QString::fromUtf8(c.supplier), QString::fromUtf8(c.number),
                                                                QString::fromUtf8(c.total), QStringLiteral("Insumos"));
  EXPECT_EQ(request.error, QString::fromUtf8(c.error));
  // A request has either an error or a text to send, never both and never neither.
  EXPECT_EQ(request.text.isEmpty(), !request.error.isEmpty());
}

const char* const kAmountError =
    "Ingresa un importe válido entre S/ 0.10 y S/ 250,000.00 (no se permiten montos en cero ni negativos).";

INSTANTIATE_TEST_SUITE_P(
    Entries, PurchaseForm,
    testing::Values(
        PurchaseCase{"ShortSupplier", " AB ", "F001-1", "10", "Ingresa el nombre o razón social del proveedor (mínimo 3 caracteres)."},
        PurchaseCase{"ShortNumber", "Serrata", "F1", "10", "Ingresa el número de comprobante de compra (ej. F001-4820)."},
        PurchaseCase{"ZeroTotal", "Serrata", "F001-1", "0", kAmountError},
        PurchaseCase{"TextTotal", "Serrata", "F001-1", "mucho", kAmountError},
        PurchaseCase{"AboveTheCeiling", "Serrata", "F001-1", "250000.01", kAmountError},
        PurchaseCase{"LowestAmount", "Serrata", "F001-1", "0,10", ""},
        PurchaseCase{"HighestAmount", "Serrata", "F001-1", "250000", ""},
        PurchaseCase{"WrittenAsTheHighestAmount", "Serrata", "F001-1", "250000.0040", ""},
        PurchaseCase{"WrittenAsTheLowestAmount", "Serrata", "F001-1", "0.0999", ""},
        PurchaseCase{"ThousandsComma", "Serrata", "F001-1", "S/ 1,234.50", ""},
        PurchaseCase{"ThousandsCommaAboveTheCeiling", "Serrata", "F001-1", "250,000.01", kAmountError}),
    [](const testing::TestParamInfo<PurchaseCase>& info) { return std::string(info.param.name); });

// The total is a number field: it shows numbers as the app writes them, so its point is the decimal
// mark; without a point, what a shop types is read as a shop means it.
TEST(WorkspaceRules, APurchaseTotalIsReadAsItsFieldWritesIt) {
  // A point is the decimal mark even before three digits, so "1.500" is one and a half. Commas
  // before it group thousands, but a comma after it ("1.120,50") or a second point is refused.
  const struct {
    const char* typed;
    const char* sent;  // empty: refused
  } totals[] = {{"1.500", "1.50"},         {"21.455", "21.46"}, {"1,120.50", "1120.50"}, {"12,5", "12.50"},
                {"2 mil", "2000.00"},      {"1 250", "1250.00"}, {"1.120,50", ""},        {"1.2.3", ""}};
  for (const auto& [typed, sent] : totals) {
    const Rules::PurchaseRequest request =
        Rules::purchaseRequest(QStringLiteral("Serrata"), QStringLiteral("F001-4820"), QString::fromUtf8(typed), {});
    if (*sent == 0) {
      EXPECT_EQ(request.error, QString::fromUtf8(kAmountError)) << typed;
      continue;
    }
    EXPECT_EQ(request.text, QStringLiteral("@ixa aquí está un comprobante de compra de Serrata (F001-4820) por S/ %1, procésalo")
                                .arg(QString::fromUtf8(sent)))
        << typed;
    // The number in the data is the rounded one from the text: 21.46 for "21.455", so the two
    // cannot disagree by a fraction of a cent.
    EXPECT_EQ(request.purchaseData["total"], QString::fromUtf8(sent).toDouble()) << typed;
  }
}

// The supplier is trimmed once for both uses: " Serrata " appears without its spaces in the
// sentence and in supplier_name.
TEST(WorkspaceRules, APurchaseIsSentAsACommandWithItsData) {
  const Rules::PurchaseRequest request =
      Rules::purchaseRequest(QStringLiteral(" Serrata "), QStringLiteral("F001-4820"), QStringLiteral("480"), QStringLiteral("Insumos"));
  EXPECT_EQ(request.text, "@ixa aquí está un comprobante de compra de Serrata (F001-4820) por S/ 480.00, procésalo");
  EXPECT_EQ(request.purchaseData,
            Json({{"supplier_name", "Serrata"}, {"voucher_number", "F001-4820"}, {"description", "Insumos"}, {"total", 480.0}}));
  // The data carries the total the text says.
  EXPECT_EQ(Rules::purchaseRequest(QStringLiteral("Serrata"), QStringLiteral("F001-4820"), QStringLiteral("480.0040"), {})
                .purchaseData["total"],
            480.0);
}

}  // namespace
