// How the credits-history sheet reads ledger entries: keys in order, fallbacks, text and decimal
// figures, the filter, the last-charge row, the row's look and the month's bar.
#include "widgets/credits/credit_history.h"

#include <gtest/gtest.h>

namespace {
// Holds the raw entry and what each of the three steps must make of it: the fields read, whether
// it is listed, and its look.
struct EntryCase {
  const char* name;
  const char* json;
  QString description;
  qint64 credits;
  QString operation;
  QString date;
  bool listed;
  CreditRowLook look;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class HistoryEntryTest : public ::testing::TestWithParam<EntryCase> {};

// The listing rule takes the raw entry while the look takes the fields already read. The two can
// therefore disagree about the same entry, as the received-document cases show.
TEST_P(HistoryEntryTest, ReadsListsAndLooksAsTheLedgerMeans) {
  const EntryCase& c = GetParam();
  const Json entry = Json::parse(c.json);
  const CreditHistoryEntry read = CreditHistory::read(entry);
  // A missing description falls back to a general text, and a number is accepted as text: 42 reads
  // as "42".
  EXPECT_EQ(read.description, c.description);
  // "credits" is tried before "cost", and null counts as absent. Whole figures are taken as number
  // or text, so 2.0 and "2.0" give 2; a fraction, a word or no figure at all counts as 1. Zero and
  // negatives are kept as they are.
  EXPECT_EQ(read.credits, c.credits);
  // "operation" wins over "operation_type", and the result is lower-cased: "Chart_Sales" reads as
  // "chart_sales".
  EXPECT_EQ(read.operation, c.operation);
  EXPECT_EQ(read.date, c.date);
  // Figures of zero or less are left out, and so are notes about a PDF. A received document is
  // left out when "operation_type" says so, even if "operation" says "question"; the same word in
  // "operation" alone does not hide it.
  EXPECT_EQ(CreditHistory::isListed(entry), c.listed);
  // The operation can decide by itself, so a one-credit "action" looks like an action. With no
  // operation the figure decides: 2 credits give an action, 1 a question.
  EXPECT_EQ(CreditHistory::look(read), c.look);
}

using L = CreditRowLook;
// Entries with more than one possible source come in pairs or carry both keys with different
// values, so a changed order of keys shows up as a wrong figure or operation.
INSTANTIATE_TEST_SUITE_P(
    Entries, HistoryEntryTest,
    ::testing::Values(
        EntryCase{"empty", "{}", "Operación IA", 1, "", "", true, L::question},
        EntryCase{"creditsBeforeCost", R"({"credits":3,"cost":1,"description":"Venta"})", "Venta", 3, "", "", true, L::action},
        EntryCase{"costAsText", R"({"cost":"2"})", "Operación IA", 2, "", "", true, L::action},
        EntryCase{"nullCreditsFallsToCost", R"({"credits":null,"cost":2})", "Operación IA", 2, "", "", true, L::action},
        EntryCase{"decimalPointNumber", R"({"credits":2.0})", "Operación IA", 2, "", "", true, L::action},
        EntryCase{"decimalPointText", R"({"credits":"2.0"})", "Operación IA", 2, "", "", true, L::action},
        EntryCase{"fractionCountsOne", R"({"credits":2.5})", "Operación IA", 1, "", "", true, L::question},
        EntryCase{"wordCountsOne", R"({"credits":"dos"})", "Operación IA", 1, "", "", true, L::question},
        EntryCase{"negativeNotListed", R"({"credits":-2})", "Operación IA", -2, "", "", false, L::question},
        EntryCase{"zeroNotListed", R"({"credits":0})", "Operación IA", 0, "", "", false, L::question},
        EntryCase{"operationBeforeType", R"({"credits":1,"operation":"Chart_Sales","operation_type":"action"})", "Operación IA", 1,
                  "chart_sales", "", true, L::chart},
        EntryCase{"actionKindOneCredit", R"({"credits":1,"operation":"ACTION"})", "Operación IA", 1, "action", "", true, L::action},
        EntryCase{"serverTypeAndDate", R"({"operation_type":"chart","date":"2026-03-05 09:00"})", "Operación IA", 1, "chart",
                  "2026-03-05 09:00", true, L::chart},
        EntryCase{"createdAtWhenNoDate", R"({"created_at":"ayer"})", "Operación IA", 1, "", "ayer", true, L::question},
        EntryCase{"receivedDocument", R"({"credits":1,"operation":"question","operation_type":"Document_Received"})",
                  "Operación IA", 1, "question", "", false, L::question},
        EntryCase{"receivedOnlyByType", R"({"credits":1,"operation":"document_received"})", "Operación IA", 1,
                  "document_received", "", true, L::question},
        EntryCase{"pdfNote", R"({"credits":1,"description":"PDF 'ventas.pdf' guardado"})", "PDF 'ventas.pdf' guardado", 1, "",
                  "", false, L::question},
        EntryCase{"numberDescription", R"({"description":42})", "42", 1, "", "", true, L::question}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

Json entry(const char* text) { return Json::parse(text); }

TEST(CreditHistoryList, KeepsOrderAndDropsWhatIsNoCharge) {
  const QList<Json> history{entry(R"({"description":"b","credits":2})"), entry(R"({"description":"PDF 'x'","credits":1})"),
                            entry(R"({"description":"a","credits":1})")};
  // The last charge of 5 and its label play no part here, since real charges were found; they
  // serve only as a fallback.
  const QList<CreditHistoryEntry> listed = CreditHistory::listed(history, 5, QStringLiteral("ignored"));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[0].description, "b");
  EXPECT_EQ(listed[1].description, "a");
}

TEST(CreditHistoryList, NothingListedShowsTheLastChargeOrNothing) {
  // One entry for each reason to be left out: a received document, a zero figure and a PDF note.
  // The list is then empty although the history is not.
  const QList<Json> onlyNoise{entry(R"({"operation_type":"document_received","credits":1})"), entry(R"({"credits":0})"),
                              entry(R"({"description":"PDF 'r.pdf'"})")};
  const QList<CreditHistoryEntry> last = CreditHistory::listed(onlyNoise, 3, QString());
  ASSERT_EQ(last.size(), 1);
  // With no label the description is made from the charge itself. A charge of 3 counts as an
  // action, and the row says "Reciente" because no date is known.
  EXPECT_EQ(last[0], (CreditHistoryEntry{"Última operación IA (-3 cr.)", 3, "action", "action", "Reciente"}));
  EXPECT_EQ(CreditHistory::look(last[0]), CreditRowLook::action);

  // An empty history takes the same path. The label replaces the made-up description, and a charge
  // of 1 counts as a question.
  const QList<CreditHistoryEntry> labelled = CreditHistory::listed({}, 1, QStringLiteral("Consulta de ventas"));
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled[0].description, "Consulta de ventas");
  EXPECT_EQ(labelled[0].operation, "question");
  EXPECT_EQ(CreditHistory::look(labelled[0]), CreditRowLook::question);

  // With no last charge there is no row, even when a label is given.
  EXPECT_TRUE(CreditHistory::listed(onlyNoise, 0, QStringLiteral("x")).isEmpty());
}

TEST(CreditHistoryList, MonthBarIsClampedAndEmptyWithoutAPlan) {
  // 50 / 2000 = 0.025. The cases below leave the range on each side, 2500 / 2000 = 1.25 being cut
  // to 1, and a plan of 0 gives an empty bar instead of a division by zero.
  EXPECT_DOUBLE_EQ(CreditHistory::monthProgress(50, 2000), 0.025);
  EXPECT_DOUBLE_EQ(CreditHistory::monthProgress(2500, 2000), 1.0);
  EXPECT_DOUBLE_EQ(CreditHistory::monthProgress(-5, 2000), 0.0);
  EXPECT_DOUBLE_EQ(CreditHistory::monthProgress(500, 0), 0.0);
}
}  // namespace
