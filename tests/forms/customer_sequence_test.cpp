// Replies about customers arriving one after another: what the forms then send belongs to the
// customer the last reply named, never to the one before.
#include "widgets/forms/customer_registration.h"
#include "widgets/forms/payment_record.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/customer_on_form.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One case is a short script: the replies are applied in order to a single fresh state, then check
// picks which form is asked and expected is compared with its whole answer. The name also ends up
// in the test's own name, so it must be unique and hold only letters, digits and underscores.
struct SequenceCase {
  const char* name;
  // Each reply is {"customer": customerData} or {"voucher": voucherData}, taken in order.
  std::vector<const char*> replies;
  // What is looked at afterwards: "confirm" (the last preview's confirm command), "register" (the
  // registration button), "voucher" (the voucher form's preview command) or "email" (the e-mail box).
  const char* check;
  // The command, a refusal written "!" and its message, or the e-mail box's text.
  const char* expected;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// SequenceCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

// A verified card for Juan Pérez that carries his e-mail.
const char* const kJuanVerified =
    R"j({"customer":{"status":"ok","name":"JUAN PEREZ QUISPE","document":"45678912","email":"jperez@correo.pe"}})j";
// It carries no customer_email on purpose: an address that shows up after this preview can only
// have been left by an earlier reply. The test of a modified preview adds one to its own copy.
const char* const kFerreteriaPreview =
    R"j({"customer":{"status":"preview","sale_prev_id":58,"doc_type":"factura","name":"Ferretería Ñandú S.A.C.",
        "document":"20601234567","total":28.5,"items":[{"name":"Cemento","quantity":1,"price":28.5}]}})j";

class CustomerSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(CustomerSequenceTest, FormsFollowTheLastNamedCustomer) {
  const SequenceCase& c = GetParam();
  DynamicEnvironmentCardsState state;
  // Stays an empty object until a preview arrives, so a case that checks "confirm" needs at least
  // one preview among its replies.
  Json lastPreview = Json::object();
  int n = 0;
  for (const char* text : c.replies) {
    const Json reply = Json::parse(text);
    InsightCardModel card;
    // The counter goes up before it is used, giving reply_1, reply_2 and so on, so that each reply
    // comes as a card of its own and not as the previous one again.
    card.id = QStringLiteral("reply_") + QString::number(++n);
    // A reply must hold one of the two keys: whatever has no "customer" is read as a voucher.
    if (reply.contains("customer")) {
      card.customerData = reply["customer"];
      // The confirm command is built from the preview's own data as well as from the state, so the
      // data is kept here, after its card is gone. A later verified or not-found reply does not
      // replace it; only another preview does.
      if (reply["customer"].value("status", "") == "preview") lastPreview = reply["customer"];
    } else {
      card.voucherData = reply["voucher"];
    }
    // The same state goes through every turn while the card ends with its turn. What the checks
    // find later is therefore what this call wrote into the state, and anything left from an
    // earlier customer shows up there.
    CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  }
  const QString check = QString::fromLatin1(c.check);
  // The expected texts hold accents and ñ, so they need UTF-8; the check words are plain ASCII.
  const QString expected = QString::fromUtf8(c.expected);
  if (check == QLatin1String("confirm")) {
    // The id comes from the state and not from the preview's JSON. With sale_prev_id 58 the
    // command opens with [CONFIRMAR_EMISION_PREVENTA sale_prev_id=58], while previews that bring
    // no id give the bare mark.
    const SalePreviewDocument document = SalePreviewDocument::read(lastPreview, state.salePrevId, QStringLiteral("Centro"));
    EXPECT_EQ(SalePreview::confirmCommand(document, state), expected);
  } else if (check == QLatin1String("register")) {
    FormsTest::expectOutcome(CustomerRegistration::press(state).outcome, expected);
  } else if (check == QLatin1String("voucher")) {
    // No accounts are offered and the form is not touched, so product, price and payment in the
    // expected command are the defaults: 1 unit at S/ 100.00 with Efectivo.
    EXPECT_EQ(SaleVoucher::previewCommand(state, SaleVoucher::accounts({}, {}, {})), expected);
  } else {
    // Every check word other than the three above lands here, so a misspelt one would compare the
    // e-mail box instead.
    EXPECT_EQ(state.customer.email, expected);
  }
}

// The cases cover both directions: data of another customer has to go, and data of the same one
// has to stay. The same customer is recognised by document 45678912 even though the preview writes
// his name in another case. For registration, the query 12345678 fills the DNI, while a name
// leaves the number empty and pressing the button is refused. The raw strings need their j
// delimiter because a query such as "Juan Pérez (Cusco)" contains a parenthesis followed by a
// quote, which would end a plain one.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CustomerSequenceTest,
    testing::Values(
        SequenceCase{"PreviewOfAnotherCustomerSendsNoOldEmail",
                     {kJuanVerified, kFerreteriaPreview},
                     "confirm",
                     "[CONFIRMAR_EMISION_PREVENTA sale_prev_id=58] Confirmo la vista previa: emite ahora una Factura "
                     "Electrónica para el cliente Ferretería Ñandú S.A.C. (20601234567) por 1 unidad de Cemento con "
                     "precio unitario S/ 28.50 pagado con EFECTIVO"},
        SequenceCase{"ReceiptOfAnotherCustomerKeepsNoOldEmail",
                     {kJuanVerified, kFerreteriaPreview,
                      R"j({"voucher":{"sale_id":231,"customer_name":"FERRETERÍA ÑANDÚ S.A.C.","customer_doc":"20601234567"}})j"},
                     "email",
                     ""},
        SequenceCase{"PreviewWithItsOwnEmail",
                     {kJuanVerified,
                      R"j({"customer":{"status":"preview","name":"Ferretería Ñandú S.A.C.","document":"20601234567",
                          "customer_email":"compras@nandu.pe","items":[{"name":"Cemento","quantity":2,"price":28.5}]}})j"},
                     "confirm",
                     "[CONFIRMAR_EMISION_PREVENTA] Confirmo la vista previa: emite ahora una Nota de Venta para el "
                     "cliente Ferretería Ñandú S.A.C. (20601234567) por 2 unidad de Cemento con precio unitario S/ 28.50 "
                     "pagado con EFECTIVO enviar_correo_si al correo compras@nandu.pe"},
        SequenceCase{"PreviewOfTheSameCustomerKeepsHisEmail",
                     {kJuanVerified,
                      R"j({"customer":{"status":"preview","name":"Juan Perez Quispe","document":"45678912",
                          "items":[{"name":"Polo","quantity":1,"price":35}]}})j"},
                     "confirm",
                     "[CONFIRMAR_EMISION_PREVENTA] Confirmo la vista previa: emite ahora una Nota de Venta para el "
                     "cliente Juan Perez Quispe (45678912) por 1 unidad de Polo con precio unitario S/ 35.00 pagado con "
                     "EFECTIVO enviar_correo_si al correo jperez@correo.pe"},
        SequenceCase{"PreviewWithoutNameIsTheGenericCustomer",
                     {kJuanVerified, R"j({"customer":{"status":"preview","items":[{"name":"Polo","quantity":1,"price":35}]}})j"},
                     "confirm",
                     "[CONFIRMAR_EMISION_PREVENTA] Confirmo la vista previa: emite ahora una Nota de Venta para el "
                     "cliente CLIENTES VARIOS por 1 unidad de Polo con precio unitario S/ 35.00 pagado con EFECTIVO"},
        SequenceCase{"VerifiedCardOfAnotherCustomerUnticksTheEmail",
                     {kJuanVerified, R"j({"customer":{"status":"ok","name":"ANA SOTO","document":"41275368"}})j"},
                     "voucher",
                     "Prepara la vista previa de una Boleta [VISTA_PREVIA_PREVENTA] para el cliente ANA SOTO (41275368) "
                     "por 1 unidad de Servicio / Producto Comercial con precio unitario S/ 100.00 pagado con Efectivo"},
        SequenceCase{"NotFoundAfterAVerifiedCustomerClearsHisEmail",
                     {kJuanVerified, R"j({"customer":{"status":"not_found","query":"Juan Pérez (Cusco)"}})j"},
                     "email",
                     ""},
        SequenceCase{"NotFoundNameAfterARegisteredDniKeepsNoDni",
                     {R"j({"customer":{"status":"not_found","query":"45678912"}})j", kJuanVerified,
                      R"j({"customer":{"status":"not_found","query":"Juan Pérez (Cusco)"}})j"},
                     "register",
                     "!Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC."},
        SequenceCase{"NotFoundDniAfterANotFoundNameKeepsNoName",
                     {R"j({"customer":{"status":"not_found","query":"Rosa Díaz"}})j",
                      R"j({"customer":{"status":"not_found","query":"12345678"}})j"},
                     "register",
                     "Registra al cliente con DNI 12345678"},
        SequenceCase{"NotFoundForANewCustomerStartsEmpty",
                     {R"j({"customer":{"status":"not_found","query":"00000000"}})j",
                      R"j({"customer":{"status":"not_found","query":"nuevo"}})j"},
                     "register",
                     "!Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC."},
        SequenceCase{"VerifiedCardOfTheRegisteredCustomerKeepsTheForm",
                     {R"j({"customer":{"status":"not_found","query":"45678912"}})j", kJuanVerified},
                     "register",
                     "Registra al cliente con DNI 45678912"},
        SequenceCase{"VerifiedCardOfAnotherCustomerClearsTheRegistration",
                     {R"j({"customer":{"status":"not_found","query":"45678912"}})j",
                      R"j({"customer":{"status":"ok","name":"ANA SOTO","document":"41275368"}})j"},
                     "register",
                     "!Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The verified customer's address is filled and ticked; typing another customer over him in the
// same form leaves no address of his to be sent with the new one.
TEST(CustomerTyped, AnotherCustomerTypedOverAVerifiedOneTakesNoneOfHisEmail) {
  DynamicEnvironmentCardsState state;
  InsightCardModel card;
  card.id = QStringLiteral("verified");
  // The constant is a whole reply, so the card takes only what is under "customer".
  card.customerData = Json::parse(kJuanVerified)["customer"];
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  // Stops the test if the address was never filled; the later check for an empty one would
  // otherwise pass without proving anything.
  ASSERT_EQ(state.customer.email, "jperez@correo.pe");

  // Two stages of typing, first the name alone and then the name with its 11-digit RUC. The edit
  // is reported after each, as the address must not survive the first nor come back with the
  // second.
  for (const QString& typed : {QString::fromUtf8("Ferretería Ñandú S.A.C."), QString::fromUtf8("Ferretería Ñandú S.A.C. 20601234567")}) {
    state.customer.label = typed;
    SaleVoucher::customerEdited(state);
  }
  // The typed text now ends in an 11-digit RUC and the voucher is a Factura; in the sequences
  // above, a customer with an 8-digit document gets a Boleta.
  EXPECT_EQ(state.docType, "Factura");
  EXPECT_EQ(state.customer.email, "");
  EXPECT_FALSE(state.customer.sendEmail);
  // Comparing the whole command also proves that it does not end in "enviar_correo_si al correo",
  // the part that a ticked address adds.
  EXPECT_EQ(SaleVoucher::previewCommand(state, SaleVoucher::accounts({}, {}, {})),
            QString::fromUtf8("Prepara la vista previa de una Factura [VISTA_PREVIA_PREVENTA] para el cliente Ferretería "
                              "Ñandú S.A.C. 20601234567 por 1 unidad de Servicio / Producto Comercial con precio "
                              "unitario S/ 100.00 pagado con Efectivo"));
}

// The payment form names the sale's customer: the last one named, or nobody after a not-found reply.
TEST(CustomerTyped, ThePaymentFormFollowsEveryChangeOfCustomer) {
  DynamicEnvironmentCardsState state;
  state.customer.label = QStringLiteral("Juan");
  CustomerOnForm::typed(state);
  // Amount and method are written again before each command, so that the customer is the only
  // thing that differs between calls. A refusal carries no command and comes back as an empty
  // string.
  const auto paymentCommand = [&state] {
    state.paymentAmountCtrl = QStringLiteral("50");
    state.paymentFormMethod = QStringLiteral("Efectivo");
    return PaymentRecord::command(state, {}).command.value_or(QString());
  };
  EXPECT_EQ(paymentCommand(), "Registra un pago de S/ 50.00 de Juan con Efectivo");

  InsightCardModel card;
  card.id = QStringLiteral("verified");
  card.customerData = Json::parse(R"({"status":"ok","name":"ANA SOTO","document":"41275368"})");
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  EXPECT_EQ(paymentCommand(), "Registra un pago de S/ 50.00 de ANA SOTO (41275368) con Efectivo");

  // The card object is used again, so it gets a new id along with its new data to stand for
  // another reply.
  card.id = QStringLiteral("not_found");
  card.customerData = Json::parse(R"({"status":"not_found","query":"Rosa Díaz"})");
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  // Empty means that no command was made: amount and method are filled in, but the customer of the
  // previous reply must not be used in place of the one not found.
  EXPECT_EQ(paymentCommand(), "");
}

// Another customer typed in the form that modifies a preview takes none of its address; going
// back shows the preview with its own customer and address again.
TEST(CustomerTyped, AnotherCustomerOverAModifiedPreviewAndBackRestoresIt) {
  DynamicEnvironmentCardsState state;
  InsightCardModel card;
  card.id = QStringLiteral("preview");
  card.customerData = Json::parse(kFerreteriaPreview)["customer"];
  (*card.customerData)["customer_email"] = "compras@nandu.pe";
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
  ASSERT_EQ(state.customer.email, "compras@nandu.pe");

  // From here on the form edits the preview, so the typed name below is a change to that sale and
  // not the start of a new one.
  CardSynchronisation::modifyPreview(state, *card.customerData);
  state.customer.label = QStringLiteral("Juan Perez");
  EXPECT_TRUE(SaleVoucher::customerEdited(state));
  // Typing another customer drops the address but does not end the modification; otherwise there
  // would be no preview to go back to.
  EXPECT_TRUE(state.modifyingPreview);
  EXPECT_EQ(state.customer.email, "");

  // Only the state is passed, not the card, so the preview's customer and address have to be
  // restored from what the state kept while the label was overwritten.
  CustomerOnForm::backToPreview(state);
  EXPECT_FALSE(state.modifyingPreview);
  // The label is the name followed by the document in parentheses, the same form that the commands
  // show.
  EXPECT_EQ(state.customer.label, QString::fromUtf8("Ferretería Ñandú S.A.C. (20601234567)"));
  EXPECT_EQ(state.customer.email, "compras@nandu.pe");
  EXPECT_TRUE(state.customer.sendEmail);
}

}  // namespace
