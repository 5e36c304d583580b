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

struct ShotCase {
  const char* name;
  std::function<void(DynamicEnvironmentCardsState&)> prepare;
  std::function<QWidget*(const OperationViewContext&)> build;
};

void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

class FormShots : public testing::TestWithParam<ShotCase> {};

TEST_P(FormShots, RendersInBothThemes) {
  const QString dir = QDir::tempPath() + QStringLiteral("/forms");
  QDir().mkpath(dir);
  // The pictures show the settled look of the quick tabs.
  DynamicEnvironmentCards::setAnimationsInstant(true);
  for (const bool dark : {false, true}) {
    FormsTest::Area area;
    GetParam().prepare(area.state);
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, PanelColors::forMode(dark).ground);
    frame.setPalette(palette);
    auto* column = new QVBoxLayout(&frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(GetParam().build(area.context(dark)));
    // Wrapped lines need the height for the width, as the panel's scroll view asks.
    frame.resize(440, frame.hasHeightForWidth() ? frame.heightForWidth(440) : frame.sizeHint().height());
    EXPECT_GT(frame.height(), 80);
    frame.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(GetParam().name) +
                      (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
  }
}

const auto noCard = [](const OperationViewContext& c) { return OperationViews::manualActionsHubPanel(nullptr, c); };

INSTANTIATE_TEST_SUITE_P(
    Forms, FormShots,
    testing::Values(
        ShotCase{"hub_presets", [](DynamicEnvironmentCardsState&) {}, noCard},
        ShotCase{"hub_open_cash",
                 [](DynamicEnvironmentCardsState& s) {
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
                   s.paymentYapeRows = {YapeRow{"YAPE", "60.00", {}}, YapeRow{"YAPE", "40.00", QStringLiteral("Op 12")}};
                   s.paymentError = QStringLiteral("Revisa el monto: no puede ser negativo.");
                 },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   card.customerData = Json::parse(
                       R"({"yape_accounts":[{"holder":"Ana Ruiz","phone":"987654321"},{"label":"Caja 2"}]})");
                   return OperationViews::interactivePaymentRecordSection(&card, c);
                 }},
        ShotCase{"payment_transfer",
                 [](DynamicEnvironmentCardsState& s) { s.paymentFormMethod = QStringLiteral("Transferencia"); },
                 [](const OperationViewContext& c) {
                   InsightCardModel card;
                   card.id = QStringLiteral("c");
                   card.customerData = Json::parse(
                       R"({"banks":[{"bank":"BCP","holder":"Bodega Ana","account":"191-2345678-0-11"},{"bank":"BBVA","cci":"0011"}]})");
                   return OperationViews::interactivePaymentRecordSection(&card, c);
                 }},
        ShotCase{"customer_not_found",
                 [](DynamicEnvironmentCardsState& s) {
                   s.customerDocType = QStringLiteral("RUC");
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
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
