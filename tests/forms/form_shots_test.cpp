// Every form renders in both themes at the panel's width; the pictures land in the temp folder to
// be looked at.
#include "widgets/panel/operation_views.h"

#include "forms_test_support.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/panel_widgets.h"

#include <QDir>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A case is run in two steps: prepare fills the state first, then build makes the form from a
// context over that same state. The name serves both as test name and as the start of the
// picture's file name, so two cases with one name would clash in both.
struct ShotCase {
  const char* name;
  std::function<void(DynamicEnvironmentCardsState&)> prepare;
  std::function<QWidget*(const OperationViewContext&)> build;
};

void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

// The fixture holds nothing: each theme makes its own state inside the test, so no case or theme
// depends on the one before.
class FormShots : public testing::TestWithParam<ShotCase> {};

TEST_P(FormShots, RendersInBothThemes) {
  const QString dir = QDir::tempPath() + QStringLiteral("/forms");
  // Creates the folder if it is missing and succeeds if it is already there, so repeated runs
  // write over their earlier pictures.
  QDir().mkpath(dir);
  // The pictures show the settled look of the quick tabs.
  DynamicEnvironmentCards::setAnimationsInstant(true);
  for (const bool dark : {false, true}) {
    // Made anew for each theme, so both pictures start from the same prepared state. It is
    // declared before the frame and so outlives it: the widgets built from its context are
    // destroyed first.
    FormsTest::Area area;
    GetParam().prepare(area.state);
    QWidget frame;
    // A plain child-less QWidget would not paint its palette by itself when it is nested; with
    // this flag the Window colour set below fills the ground behind the form.
    frame.setAutoFillBackground(true);
    // A copy is changed and set back, since the widget's own palette cannot be edited in place.
    // Only the Window role is replaced; the form has to bring its other colours itself.
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, PanelColors::forMode(dark).ground);
    frame.setPalette(palette);
    // The layout belongs to the frame, and the widget added to it becomes the frame's child, so
    // neither is deleted by hand.
    auto* column = new QVBoxLayout(&frame);
    // With 16 pixels on each side, the form gets 408 of the frame's 440.
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(GetParam().build(area.context(dark)));
    // Wrapped lines need the height for the width, as the panel's scroll view asks.
    frame.resize(440, frame.hasHeightForWidth() ? frame.heightForWidth(440) : frame.sizeHint().height());
    // The margins alone make 32 pixels, so a form that came out empty fails here; it has to be
    // more than 48 high to pass.
    EXPECT_GT(frame.height(), 80);
    // Grabbing renders the widget without showing a window. The case hub_presets, for example,
    // gives hub_presets_light.png and hub_presets_dark.png.
    frame.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(GetParam().name) +
                      (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
  }
}

// Shared by the hub cases. With a null card there is no reply to go by, so what differs between
// their pictures comes from the state that prepare sets.
const auto noCard = [](const OperationViewContext& c) { return OperationViews::manualActionsHubPanel(nullptr, c); };

INSTANTIATE_TEST_SUITE_P(
    Forms, FormShots,
    testing::Values(
        ShotCase{"hub_presets", [](DynamicEnvironmentCardsState&) {}, noCard},
        ShotCase{"hub_open_cash",
                 [](DynamicEnvironmentCardsState& s) {
                   // Set together with the tab name below, here and in the other hub cases that
                   // show one given tab; hub_presets leaves both at their defaults.
                   s.actionPinned = true;
                   s.actionTab = QStringLiteral("open_cash");
                 },
                 noCard},
        ShotCase{"hub_close_cash",
                 [](DynamicEnvironmentCardsState& s) {
                   s.actionPinned = true;
                   s.actionTab = QStringLiteral("close_cash");
                 },
                 noCard},
        ShotCase{"payment_yape_split",
                 [](DynamicEnvironmentCardsState& s) {
                   // Two rows of 60.00 and 40.00 split a payment of 100.00. Only the second has
                   // its last field filled, so one picture shows a row with it and a row without.
                   s.paymentYapeRows = {YapeRow{"YAPE", "60.00", {}}, YapeRow{"YAPE", "40.00", QStringLiteral("Op 12")}};
                   // Written straight into the state, so the message is drawn without pressing the
                   // button with a bad amount.
                   s.paymentError = QStringLiteral("Revisa el monto: no puede ser negativo.");
                 },
                 [](const OperationViewContext& c) {
                   // The card lives only until this lambda returns, before the frame is sized and
                   // grabbed, so the section must not keep the pointer it is given. The same holds
                   // for the other builders that make a card.
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   // The accounts differ on purpose: one has a holder and a phone, the other only
                   // a label, and both have to give a readable choice.
                   card.customerData = Json::parse(
                       R"({"yape_accounts":[{"holder":"Ana Ruiz","phone":"987654321"},{"label":"Caja 2"}]})");
                   return OperationViews::interactivePaymentRecordSection(&card, c);
                 }},
        ShotCase{"payment_amount_with_its_mark",
                 [](DynamicEnvironmentCardsState& s) {
                   s.paymentFormMethod = QStringLiteral("Efectivo");
                   s.paymentCustomerCtrl = QStringLiteral("Ana Soto (45678912)");
                   // The amount is typed with its currency mark, unlike the bare numbers of the
                   // other cases.
                   s.paymentAmountCtrl = QStringLiteral("S/ 50");
                 },
                 [](const OperationViewContext& c) { return OperationViews::interactivePaymentRecordSection(nullptr, c); }},
        ShotCase{"payment_transfer",
                 [](DynamicEnvironmentCardsState& s) { s.paymentFormMethod = QStringLiteral("Transferencia"); },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   // The first bank has a holder and an account number, the second only a cci, so
                   // the form is drawn with and without the optional parts.
                   card.customerData = Json::parse(
                       R"({"banks":[{"bank":"BCP","holder":"Bodega Ana","account":"191-2345678-0-11"},{"bank":"BBVA","cci":"0011"}]})");
                   return OperationViews::interactivePaymentRecordSection(&card, c);
                 }},
        ShotCase{"customer_not_found",
                 [](DynamicEnvironmentCardsState& s) {
                   s.customerDocType = QStringLiteral("RUC");
                   // Seven digits, short of the 11 that a RUC needs, which fits the message set
                   // below.
                   s.docNumberCtrl = QStringLiteral("2060891");
                   s.registrationError = QString::fromUtf8("Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC.");
                 },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   card.customerData = Json::parse(R"({"status":"not_found","query":"Rosa Quispe"})");
                   return OperationViews::interactiveCustomerRegistrationSection(card, c);
                 }},
        ShotCase{"hub_customer_sin_dni",
                 [](DynamicEnvironmentCardsState& s) {
                   s.actionPinned = true;
                   s.actionTab = QStringLiteral("customer");
                   s.customerDocType = QStringLiteral("SIN_DNI");
                 },
                 noCard},
        ShotCase{"verified_customer",
                 [](DynamicEnvironmentCardsState&) {},
                 [](const OperationViewContext& c) {
                   return OperationViews::verifiedCustomerCredentialCard(
                       Json::parse(R"({"status":"ok","document":"20608912345","name":"Comercial Andina SAC",
                                      "address":"Av. Arequipa 1234, Lince, Lima - una dirección larga para ver el corte en dos líneas con puntos suspensivos al final",
                                      "establishment":"Sede Central"})"),
                       c);
                 }},
        ShotCase{"voucher_defaults", [](DynamicEnvironmentCardsState&) {},
                 [](const OperationViewContext& c) { return OperationViews::interactiveVoucherBuilderSection({}, c); }},
        ShotCase{"voucher_modifying_a_pre_sale",
                 [](DynamicEnvironmentCardsState& s) {
                   s.salePrevId = 57;
                   s.modifyingPreview = true;
                   s.productCtrl = QStringLiteral("Tubo PVC");
                   s.quantity = 2.5;
                   s.priceCtrl = QStringLiteral("2.3980");
                   // Lines kept beside the one being edited, among them a discount as a negative
                   // price. Worked by hand, 2.5 × 2.3980 is 5.995, plus 3 × 1.5 and minus 5 makes
                   // 5.495, so fractions and a deduction meet in one sale.
                   s.keptLines = {{QStringLiteral("Codo PVC 1/2"), 3, 1.5}, {QStringLiteral("Descuento"), 1, -5}};
                 },
                 [](const OperationViewContext& c) { return OperationViews::interactiveVoucherBuilderSection({}, c); }},
        ShotCase{"voucher_yape_warning",
                 [](DynamicEnvironmentCardsState& s) {
                   s.docType = QStringLiteral("Factura");
                   s.paymentMethod = QStringLiteral("Yape");
                   s.quantity = 3;
                   // The rows add up to 300.00, as do 3 units at the default price of 100.00.
                   // Neither row has its first field filled.
                   s.voucherYapeRows = {YapeRow{{}, "200.00", {}}, YapeRow{{}, "100.00", QStringLiteral("Luis")}};
                   s.customer.email = QStringLiteral("ana@correo.pe");
                   s.customer.sendEmail = true;
                   s.modifyingPreview = true;
                 },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   // Prices come both as numbers and as text, "12.5" for one product, and the
                   // catalogue has to take either.
                   card.customerData = Json::parse(R"({"status":"builder","catalog_products":[{"name":"Polo","price":35},
                       {"name":"Gorra","price":"12.5"},{"name":"Servicio / Producto Comercial","price":100}],
                       "yape_accounts":[{"label":"Bodega Ana"},{"label":"Caja 2"}]})");
                   return OperationViews::interactiveVoucherBuilderSection(card, c);
                 }},
        ShotCase{"voucher_credit",
                 [](DynamicEnvironmentCardsState& s) {
                   s.paymentMethod = QStringLiteral("Crédito (No paga)");
                   s.creditAdvanceCtrl = QStringLiteral("30");
                 },
                 [](const OperationViewContext& c) { return OperationViews::interactiveVoucherBuilderSection({}, c); }},
        ShotCase{"sale_preview",
                 [](DynamicEnvironmentCardsState& s) { s.customer.email = QStringLiteral("ana@correo.pe"); s.customer.sendEmail = true; },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   // The figures agree: 2.5 × 14 plus 10 is the total of 45, and 15 pending leaves
                   // 30 paid. The raw string needs the json delimiter because "(rollo)" is
                   // followed by a quote, which would end a plain one.
                   card.customerData = Json::parse(R"json({"status":"preview","sale_prev_id":57,"doc_type":"boleta",
                       "name":"Ana Soto","document":"45678912","payment_condition":"CRÉDITO","payment_method":"YAPE",
                       "total":45,"pending_amount":15,"observation":"Entregar 10:30","sender_email":"ventas@bodega.pe",
                       "items":[{"name":"Tubo PVC 1/2 (rollo)","quantity":2.5,"price":14},{"name":"Gorra","quantity":1,"price":10}]})json");
                   return OperationViews::salePrevPreviewSection(card, c);
                 }},
        ShotCase{"issued_receipt",
                 [](DynamicEnvironmentCardsState& s) {
                   // Both are set by hand, so the receipt is drawn as it looks after sending
                   // without any mail going out.
                   s.emailSent = true;
                   s.emailStatusMessage = QStringLiteral("Comprobante enviado por correo a ana@correo.pe ✅");
                 },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   card.title = QStringLiteral("b001-00000231");
                   // The items give 2.5 × 14 plus 10, and the payments 30 plus 15, both 45 like
                   // the total. One payment is named by "label" and the other by "method", and
                   // only one item has a unit_code, so both shapes are drawn.
                   card.voucherData = Json::parse(R"({"company_ruc":"20601234567","company_name":"Minimarket Los Andes S.A.C.",
                       "company_trade_name":"Bodega Los Andes","establishment_address":"Av. Los Incas 123, Cusco",
                       "doc_type":"boleta","doc_type_title":"Boleta de Venta Electrónica","customer_name":"Ana Soto",
                       "customer_doc":"45678912","date_issue":"2026-12-14","time_issue":"17:20:45","seller_name":"Luis",
                       "payment_method":"YAPE + EFECTIVO","total":45,"observation":"Entregar el lunes",
                       "payments":[{"label":"Yape","amount":30},{"method":"Efectivo","amount":15}],
                       "items":[{"name":"Polo","quantity":2.5,"price":14},{"name":"Gorra","quantity":1,"price":10,"unit_code":"ZZ"}],
                       "sale_id":231})");
                   return OperationViews::officialVoucherPreview(card, c);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
