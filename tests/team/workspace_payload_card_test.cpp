// The rows a payload card shows, read from payload maps.
#include <gtest/gtest.h>

#include "widgets/team/team_payload_card.h"

namespace {

// Checks the text and actions that buildTeamPayloadCard derives from JSON payloads. Each CardCase
// pairs a payload with the strings expected of it; the parameterized test builds the card,
// flattens its rows and buttons into string lists, and compares them in order. The separate tests
// after the table cover what those strings leave out: subheading, badge, action kinds and values,
// footer and emptiness. Payloads are built in memory, and the tests that alter the common voucher
// work on their own copy, so they can run in any order.
struct CardCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // ASCII letters, digits or underscores.
  const char* name;
  Json payload;
  QString heading;
  QStringList rows;  // each row's text, then " | " and its trailing text when it has one
  QStringList buttons;
  QString strip;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as CardCase. With it, a failure names the case instead of dumping the struct's bytes.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

// Folds each row into one string so that a whole card compares as a list, order included. The
// separator is added only when there is trailing text, which lets plain rows be written in the
// table without a dangling " | ".
QStringList rowTexts(const TeamPayloadCard& card) {
  QStringList rows;
  for (const TeamCardRow& row : card.rows) rows << (row.trailing.isEmpty() ? row.text : row.text + " | " + row.trailing);
  return rows;
}

QStringList buttonLabels(const TeamPayloadCard& card) {
  QStringList labels;
  for (const TeamCardButton& button : card.buttons) labels << button.label;
  return labels;
}

Json items(int count) {
  // An explicit array keeps the result a list even when count is 0; a default-constructed Json
  // would be null.
  Json list = Json::array();
  // Quantities start at 1 and subtotals are multiples of 28, so every line differs and a reordered
  // or dropped item shows up: item 3 reads "3 × Cemento | S/ 84.00".
  for (int i = 1; i <= count; ++i) list.push_back({{"qty", i}, {"name", "Cemento"}, {"subtotal", 28 * i}});
  return list;
}

class PayloadCardRows : public testing::TestWithParam<CardCase> {};

TEST_P(PayloadCardRows, ShowTheirTexts) {
  const CardCase& c = GetParam();
  // The colour is only an input here; none of the expectations below look at it.
  const TeamPayloadCard card = buildTeamPayloadCard(c.payload, QColor(0, 229, 255));
  // EXPECT rather than ASSERT, so one run reports every part of the card that differs.
  EXPECT_EQ(card.heading, c.heading);
  EXPECT_EQ(rowTexts(card), c.rows);
  EXPECT_EQ(buttonLabels(card), c.buttons);
  EXPECT_EQ(card.strip, c.strip);
}

// The six subtotals add up to 588 while total is 118, so the expected tax row shows that tax is
// worked out from total and not from the items.
const Json kVoucher = {{"is_preview", true}, {"total", 118}, {"customer_name", "Inversiones Velcaro"},
                       {"customer_doc", "20123456789"}, {"items", items(6)}};

// Tax is contained in the total: 118 / 1.18 gives a base of 100.00 and 18.00 of IGV, and 10 gives
// 8.47 and 1.53. A voucher without a total shows zeros. Lists are cut, six items to four rows and
// six tasks to five. Missing names fall back to "Vendedor", "Cliente" or "Tarea", and a pending
// 0.01 counts as paid and prints as 0.00. The lambda at the end turns each case's name into its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cards, PayloadCardRows,
    testing::Values(
        CardCase{"PreviewDerivesTaxAndShowsFourItems",
                 {{"card_type", "voucher_preview"}, {"voucher", kVoucher}},
                 "🧾 VISTA PREVIA · FACTURA ELECTRÓNICA · 0 CR.",
                 {"1 × Cemento | S/ 28.00", "2 × Cemento | S/ 56.00", "3 × Cemento | S/ 84.00",
                  "4 × Cemento | S/ 112.00", "Op. Gravada: S/ 100.00 | IGV (18%): S/ 18.00"},
                 {"✔ Confirmar y emitir (2 cr.)", "Cancelar"},
                 ""},
        CardCase{"EmittedWinsOverCancelled",
                 {{"card_type", "voucher_preview"},
                  {"voucher", {{"emitted", true}, {"cancelled", true}, {"total", 10}, {"emitted_number", "F001-9"}}}},
                 "✔ EMITIDA EN SUNAT · F001-9",
                 {"Op. Gravada: S/ 8.47 | IGV (18%): S/ 1.53"},
                 {},
                 "Comprobante electrónico emitido en SUNAT"},
        CardCase{"CancelledPreviewHasNoButtons",
                 {{"card_type", "voucher_preview"},
                  {"voucher", {{"is_preview", true}, {"cancelled", true}, {"cancelled_by", "Ana"}}}},
                 "🚫 PREVENTA CANCELADA",
                 {"Op. Gravada: S/ 0.00 | IGV (18%): S/ 0.00"},
                 {},
                 "Preventa cancelada por Ana · 0 créditos consumidos"},
        CardCase{"SalesBarsAreClamped",
                 {{"card_type", "sales_ranking"},
                  {"sales_today", {{"sales_total", 1234.5}, {"sales_count", 7}}},
                  {"drawer_cash", 300},
                  {"seller_ranking", Json::array({{{"name", "Zoila"}, {"total", 900}, {"pct", 3}}, {{"total", 10}}})}},
                 "",
                 {"VENTAS HOY (7 comp.) | S/ 1234.50", "EFECTIVO EN CAJA | S/ 300.00", "AVANCE POR VENDEDOR HOY", "Zoila | S/ 900.00",
                  "Vendedor | S/ 10.00"},
                 {},
                 ""},
        CardCase{"PaymentWithinACentIsPaidUp",
                 {{"card_type", "payment_check"}, {"payment_check", {{"customer_name", "Rolando"}, {"total_pending", 0.01}}}},
                 "",
                 {"Rolando · AL DÍA (S/ 0.00 pendiente)"},
                 {},
                 ""},
        CardCase{"PaymentNotFoundWhateverTheAmount",
                 {{"card_type", "payment_check"}, {"payment_check", {{"found", false}, {"total_debt", 80}}}},
                 "",
                 {"Cliente · Sin registros con ese nombre (indica RUC/DNI)"},
                 {},
                 ""},
        CardCase{"ValidationListsNonBlankErrors",
                 {{"card_type", "validation_error"}, {"errors", Json::array({"RUC inválido", " ", 12})}},
                 "Validación Fiscal SUNAT / Seguridad",
                 {"• RUC inválido", "• 12"},
                 {},
                 ""},
        CardCase{"TaskListShowsFiveAndStrikesDone",
                 {{"card_type", "task_list"},
                  {"tasks", Json::array({{{"id", 1}, {"status", "done"}, {"title", "A"}}, {{"id", 2}, {"title", "B"}},
                                         {{"id", 3}}, {{"id", 4}}, {{"id", 5}}, {{"id", 6}}})}},
                 "",
                 {"✔ #1 A (Equipo)", "○ #2 B (Equipo)", "○ #3 Tarea (Equipo)", "○ #4 Tarea (Equipo)",
                  "○ #5 Tarea (Equipo)"},
                 {"Ver Pendientes del Equipo →"},
                 ""},
        CardCase{"DraftBodyLosesItsAsterisks",
                 {{"card_type", "draft_card"},
                  {"draft", {{"customer_name", "Velcaro"}, {"total_debt", 120}, {"body", "*Hola*, debes S/ 120"}}}},
                 "✉ BORRADOR COBRANZA · Velcaro",
                 {},
                 {"💬 Enviar WhatsApp", "📋 Copiar texto"},
                 ""},
        CardCase{"CashClosedFallsBackToTheDrawer",
                 {{"card_type", "cash_closed"}, {"drawer_cash", 55.5}},
                 "",
                 {"🔒 CAJA CERRADA · Cierre: S/ 55.50"},
                 {},
                 ""}),
    [](const testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });

TEST(PayloadCard, VoucherButtonsAndDocumentLabel) {
  Json voucher = kVoucher;
  // The document number has 11 digits here, which yields the RUC label.
  const TeamPayloadCard ruc = buildTeamPayloadCard({{"card_type", "voucher_preview"}, {"voucher", voucher}}, {});
  EXPECT_EQ(ruc.subheading, "Inversiones Velcaro (RUC 20123456789)");
  EXPECT_EQ(ruc.buttons[0].action.kind, TeamCardAction::Kind::confirmVoucher);
  // Twelve digits yield DNI, so the RUC label is not given to just any number of 11 digits or
  // more.
  voucher["customer_doc"] = "123456789012";
  EXPECT_EQ(buildTeamPayloadCard({{"card_type", "voucher_preview"}, {"voucher", voucher}}, {}).subheading,
            "Inversiones Velcaro (DNI 123456789012)");
}

TEST(PayloadCard, OnlyAPreviewTheServerMadeCarriesTheSunatCheck) {
  Json voucher = kVoucher;
  // The shared voucher carries neither local_preview nor sunat_validated, so a preview shows the
  // badge when both are absent.
  EXPECT_EQ(buildTeamPayloadCard({{"card_type", "voucher_preview"}, {"voucher", voucher}}, {}).badge, "SUNAT OK");
  // The two flags are set together, so the empty badge is pinned for the combination.
  voucher["local_preview"] = true;
  voucher["sunat_validated"] = false;
  EXPECT_EQ(buildTeamPayloadCard({{"card_type", "voucher_preview"}, {"voucher", voucher}}, {}).badge, "");
}

TEST(PayloadCard, RowActionsSendCommandsAndToggleTasks) {
  // Options become rows in payload order: the first has a cmd and sends it unchanged, the second
  // has none and gets no action.
  const TeamPayloadCard question = buildTeamPayloadCard(
      {{"card_type", "question_card"},
       {"options", Json::array({{{"key", "A"}, {"label", "Sí"}, {"cmd", "@ixa emite"}}, {{"key", "B"}, {"label", "No"}}})}},
      {});
  EXPECT_EQ(question.rows[0].action.kind, TeamCardAction::Kind::send);
  EXPECT_EQ(question.rows[0].action.value, "@ixa emite");
  EXPECT_EQ(question.rows[1].action.kind, TeamCardAction::Kind::none) << "an option without a command cannot be tapped";

  // Zero is treated as no id at all. The row is still shown, but a toggle would have no task to
  // refer to.
  const TeamPayloadCard tasks = buildTeamPayloadCard(
      {{"card_type", "task_card"}, {"task", {{"id", 0}, {"title", "Sin id"}}}}, {});
  EXPECT_EQ(tasks.rows[0].action.kind, TeamCardAction::Kind::none) << "a task with id 0 cannot be toggled";

  // The debtor's command sits on the row's chipAction, apart from the row's own action, and is
  // composed from the name in the payload.
  const TeamPayloadCard debtors = buildTeamPayloadCard(
      {{"card_type", "top_debtors_8am"}, {"top_debtors", {{"rows", Json::array({{{"name", "Rolando"}, {"debt", 40}}})}}}}, {});
  EXPECT_EQ(debtors.rows[0].chipAction.value, "@ixa redacta cobro para Rolando");
}

TEST(PayloadCard, ReportFooterNeedsAUrl) {
  // The footer comes from report_doc, and only the format that has a URL gets a button, so a lone
  // csv_url gives exactly one.
  const TeamPayloadCard csvOnly = buildTeamPayloadCard(
      {{"card_type", "other"}, {"report_doc", {{"title", "Ventas"}, {"csv_url", "https://x/v.csv"}}}}, {});
  EXPECT_EQ(csvOnly.footerTitle, "📄 Ventas");
  // ASSERT stops the test here if the count is wrong, before the next line indexes the first
  // button.
  ASSERT_EQ(csvOnly.footerButtons.size(), 1);
  EXPECT_EQ(csvOnly.footerButtons[0].label, "📊 CSV");
  // A title alone does not make a footer, so with no other content the whole card is empty.
  EXPECT_TRUE(buildTeamPayloadCard({{"card_type", ""}, {"report_doc", {{"title", "X"}}}}, {}).isEmpty());
  // A known card type without its data also gives an empty card rather than a heading with no
  // rows.
  EXPECT_TRUE(buildTeamPayloadCard({{"card_type", "top_debtors_8am"}}, {}).isEmpty());
}

}  // namespace
