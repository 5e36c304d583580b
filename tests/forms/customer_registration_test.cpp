/*
 * Checks customer registration from typing to result. Typing a number or tapping a kind chip edits
 * the form state in place; pressing the button turns that state into a command or a refusal,
 * together with the voucher document type that should follow. The remaining tests cover the two
 * texts drawn from a card's JSON: the line for a customer who was not found, and the lines of a
 * verified customer's card.
 */
#include "widgets/forms/customer_registration.h"
#include "widgets/forms/verified_customer.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>

namespace {

struct PressCase {
  const char* name;
  const char* kind;
  const char* number;
  const char* customerName;
  const char* docTypeBefore;
  // The command, or a refusal prefixed "!".
  const char* expected;
  // The voucher document type afterwards.
  const char* docTypeAfter;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

class RegistrationPressTest : public testing::TestWithParam<PressCase> {};

// Fills the four fields that the rows vary and leaves the rest of the state at its defaults.
TEST_P(RegistrationPressTest, SendsTheCommandOrRefuses) {
  const PressCase& c = GetParam();
  DynamicEnvironmentCardsState state;
  state.customerDocType = QString::fromLatin1(c.kind);
  state.docNumberCtrl = QString::fromUtf8(c.number);
  state.customerNameCtrl = QString::fromUtf8(c.customerName);
  state.docType = QString::fromUtf8(c.docTypeBefore);
  const RegistrationOutcome result = CustomerRegistration::press(state);
  FormsTest::expectOutcome(result.outcome, QString::fromUtf8(c.expected));
  // A refusal leaves the document type unset, and value_or turns that into the empty text used in
  // the table, so a refused press must not propose a new type.
  EXPECT_EQ(result.docType.value_or(QString()), QString::fromUtf8(c.docTypeAfter));
}

// Hyphens are removed before digits are counted: "4127-5368" is a DNI of 8, and 11 digits make a
// RUC even under the DNI chip. A DNI leads to Boleta and a RUC to Factura, though a RUC keeps a
// quotation already chosen. Eight zeros mean no DNI, need a name or phone, and lead to Nota de
// Venta. A foreign code is stripped and upper-cased, "ab 12.345" to AB12345, and its length is
// judged before the name. A name that reads like a document clause is quoted.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegistrationPressTest,
    testing::Values(
        PressCase{"DniWithHyphenNoName", "DNI", "4127-5368", " ", "Nota de Venta", "Registra al cliente con DNI 41275368", "Boleta"},
        PressCase{"RucFollowsDigitCount", "DNI", "20608912345", "Bodega SAC", "Nota de Venta",
                  "Registra al cliente con RUC 20608912345 Bodega SAC", "Factura"},
        PressCase{"RucKeepsQuote", "RUC", "20608912345", "", "Cotización", "Registra al cliente con RUC 20608912345",
                  "Cotización"},
        PressCase{"ZerosWithHyphenAndName", "DNI", "0000-0000", "Ana", "Boleta", "Registra al cliente con DNI 00000000 Ana",
                  "Nota de Venta"},
        PressCase{"ZerosWithHyphenNoName", "DNI", "0000-0000", "", "Boleta",
                  "!Para DNI 00000000 (Sin DNI), ingresa el nombre o celular del cliente.", ""},
        PressCase{"WrongLength", "RUC", "123456789", "Ana", "Boleta",
                  "!Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC.", ""},
        PressCase{"SinDni", "SIN_DNI", "00000000", "987 654 321", "Cotización",
                  "Registra al cliente con DNI 00000000 987 654 321", "Nota de Venta"},
        PressCase{"SinDniNeedsName", "SIN_DNI", "00000000", "", "Boleta",
                  "!Para registrar un cliente Sin DNI (00000000), ingresa su nombre o celular.", ""},
        PressCase{"ForeignCodeCleaned", "EXTRANJERO", "ab 12.345", "John Smith", "Cotización",
                  "Registra al cliente con CE AB12345 John Smith", "Boleta"},
        PressCase{"ForeignCodeTooShortEvenWithName", "EXTRANJERO", "a1b", "John", "Boleta",
                  "!Ingresa un Carné de Extranjería o Pasaporte válido (4 a 12 caracteres).", ""},
        PressCase{"ForeignNeedsName", "EXTRANJERO", "X1234", "", "Boleta",
                  "!Ingresa el nombre completo del cliente extranjero.", ""},
        PressCase{"NameCannotForgeADocument", "DNI", "41275368", "Ana con RUC 20111111111 (nuevo)", "Boleta",
                  "Registra al cliente con DNI 41275368 \"Ana con RUC 20111111111 (nuevo)\"", "Boleta"}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps share one state and depend on their order: each check starts from the kind and number
// that the previous one left.
TEST(CustomerRegistrationTest, KindFollowsTheTypedNumber) {
  DynamicEnvironmentCardsState state;
  state.registrationError = QStringLiteral("x");
  const QString typed = QStringLiteral("20608912345");
  QStringList kinds;
  // Feeds the number one digit at a time, as a person would type it, and records the kind after
  // each.
  for (int i = 1; i <= typed.size(); ++i) {
    state.docNumberCtrl = typed.left(i);
    CustomerRegistration::numberEdited(state);
    kinds.append(state.customerDocType);
  }
  // Index 6 is the seventh digit, so these three are lengths 7, 8 and 9: the kind stays DNI up to
  // eight digits and turns to RUC at the ninth.
  EXPECT_EQ(kinds.mid(6, 3), (QStringList{"DNI", "DNI", "RUC"}));
  // The error set at the start is gone, because editing the number clears it.
  EXPECT_FALSE(state.registrationError);

  // A lone "ñ" decides nothing: the call returns false and the kind stays RUC from the loop. "a1"
  // and the eight zeros below do move the kind, and return true.
  state.docNumberCtrl = QString::fromUtf8("ñ");
  EXPECT_FALSE(CustomerRegistration::numberEdited(state));
  EXPECT_EQ(state.customerDocType, "RUC");
  state.docNumberCtrl = QStringLiteral("a1");
  EXPECT_TRUE(CustomerRegistration::numberEdited(state));
  EXPECT_EQ(state.customerDocType, "EXTRANJERO");
  state.docNumberCtrl = QStringLiteral("00000000");
  EXPECT_TRUE(CustomerRegistration::numberEdited(state));
  EXPECT_EQ(state.customerDocType, "SIN_DNI");

  // Leaving SIN_DNI for DNI empties the field, since the eight zeros stood for no document. A
  // number really typed, "12345", survives the change to EXTRANJERO, and going back to SIN_DNI
  // overwrites it with zeros.
  CustomerRegistration::chipTapped(state, QStringLiteral("DNI"));
  EXPECT_EQ(state.docNumberCtrl, "");
  state.docNumberCtrl = QStringLiteral("12345");
  CustomerRegistration::chipTapped(state, QStringLiteral("EXTRANJERO"));
  EXPECT_EQ(state.docNumberCtrl, "12345");
  CustomerRegistration::chipTapped(state, QStringLiteral("SIN_DNI"));
  EXPECT_EQ(state.docNumberCtrl, "00000000");
}

// The line stays empty for a null card, a card without data, a missing or blank query, and the
// word "nuevo" in mixed case. A real query is trimmed before it is quoted, so " Rosa " appears as
// "Rosa".
TEST(CustomerRegistrationTest, NotFoundLineOnlyForARealQuery) {
  InsightCardModel card;
  card.id = QStringLiteral("c");
  EXPECT_EQ(CustomerRegistration::notFoundLine(&card), "");
  for (const char* query : {R"({"query":"NuEvO"})", R"({"query":"  "})", "{}"}) {
    card.customerData = Json::parse(query);
    EXPECT_EQ(CustomerRegistration::notFoundLine(&card), "") << query;
  }
  card.customerData = Json::parse(R"({"query":" Rosa "})");
  EXPECT_EQ(CustomerRegistration::notFoundLine(&card),
            QString::fromUtf8("No encontramos a \"Rosa\" en el padrón de esta sucursal. Ingresa su documento para "
                              "consultarlo en RENIEC / SUNAT y registrarlo al instante:"));
  EXPECT_EQ(CustomerRegistration::notFoundLine(nullptr), "");
}

struct CardCase {
  const char* name;
  const char* customerData;
  VerifiedCustomerLines expected;
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

class VerifiedCardLinesTest : public testing::TestWithParam<CardCase> {};

TEST_P(VerifiedCardLinesTest, ReadsTheRecordWithFallbacks) {
  // The second argument is the active branch, used when the record names no establishment of its
  // own.
  const VerifiedCustomerLines lines =
      VerifiedCustomer::lines(Json::parse(GetParam().customerData), QStringLiteral("Sede Miraflores"));
  // Fields are compared one at a time, so a failure names the line that differs.
  EXPECT_EQ(lines.badge, GetParam().expected.badge);
  EXPECT_EQ(lines.document, GetParam().expected.document);
  EXPECT_EQ(lines.name, GetParam().expected.name);
  EXPECT_EQ(lines.address, GetParam().expected.address);
  EXPECT_EQ(lines.establishment, GetParam().expected.establishment);
}

// Without a label, 11 characters make the document a RUC. A given label wins over length and is
// upper-cased, so the 8-digit 41275368 with "ruc" still reads as RUC. RUC gives the SUNAT badge,
// the other labels here the RENIEC one. A missing document shows "-", and a missing or blank
// address gives no line at all. Name and establishment are upper-cased, whereas the address is
// trimmed and keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Records, VerifiedCardLinesTest,
    testing::Values(
        CardCase{"OnlyStatus", R"({"status":"ok"})",
                 {"VERIFICADO EN RENIEC", "DNI: -", "CLIENTE VERIFICADO", std::nullopt, "SEDE ACTIVA: SEDE MIRAFLORES"}},
        CardCase{"ElevenCharactersIsRuc",
                 R"({"status":"ok","document":"20608912345","name":"Bodega Sac","address":" Av. Sol 123 ","establishment":"Centro","already_existed":true})",
                 {"VERIFICADO EN SUNAT", "RUC: 20608912345", "BODEGA SAC", QString::fromUtf8("DIRECCIÓN: Av. Sol 123"),
                  "SEDE ACTIVA: CENTRO"}},
        CardCase{"LowerCaseRucLabel", R"({"document":41275368,"doc_label":"ruc","address":"   "})",
                 {"VERIFICADO EN SUNAT", "RUC: 41275368", "CLIENTE VERIFICADO", std::nullopt, "SEDE ACTIVA: SEDE MIRAFLORES"}},
        CardCase{"OtherLabelStaysOnReniec", R"({"document":"X1234","doc_label":"ce","name":"john"})",
                 {"VERIFICADO EN RENIEC", "CE: X1234", "JOHN", std::nullopt, "SEDE ACTIVA: SEDE MIRAFLORES"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
