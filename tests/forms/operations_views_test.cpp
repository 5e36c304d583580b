// The hub and its forms as widgets: what a tap or a keystroke changes and what goes out.
#include "widgets/panel/operation_views.h"

#include "forms_test_support.h"
#include "support/shown_whole.h"
#include "widgets/common/sideways_scroll_area.h"
#include "widgets/panel/panel_widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using FormsTest::Area;

// Builds the hub from the state as it is now, and the caller owns it. The tests build it again
// after a change to see what the new state draws.
std::unique_ptr<QWidget> hub(Area& area, bool dark = false) {
  return std::unique_ptr<QWidget>(OperationViews::manualActionsHubPanel(nullptr, area.context(dark)));
}

// ASSERT_NE needs a function returning void, so a missing button is reported by name with
// EXPECT_NE and null still goes back to the caller.
QAbstractButton* button(QWidget* root, const QString& name) {
  auto* found = root->findChild<QAbstractButton*>(name);
  EXPECT_NE(found, nullptr) << name.toStdString();
  return found;
}

// Collects the names of all checked tabs, so a test sees a second marked tab as well as a missing
// one. An empty list means that no tab is marked.
QStringList markedTabs(QWidget* root) {
  QStringList marked;
  for (auto* tab : root->findChildren<QAbstractButton*>()) {
    if (tab->objectName().startsWith(QStringLiteral("hubTab_")) && tab->isChecked()) marked.append(tab->objectName());
  }
  return marked;
}

// Follows the pinned form through the state: presets and tabs pin it, "hubListado" lets it go, and
// the hub is rebuilt where its drawing matters.
TEST(OperationsHubViewTest, TabsAndPresetsPinTheFormAndOnlyPresetsSetTheDocumentType) {
  Area area;
  auto view = hub(area);
  EXPECT_TRUE(markedTabs(view.get()).isEmpty());
  // With nothing pinned the hub offers the preset list, and the button back to that list is
  // absent.
  EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("hubPresetList")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("hubListado")), nullptr);

  // This preset changes two things, the form and the document type. The cash preset after it
  // changes the form and leaves the type as it was.
  button(view.get(), QStringLiteral("hubPreset_comprobantes"))->click();
  EXPECT_TRUE(area.state.actionPinned);
  EXPECT_EQ(area.state.actionTab, "voucher");
  EXPECT_EQ(area.state.docType, QString::fromUtf8("Cotización"));
  button(view.get(), QStringLiteral("hubPreset_open_cash"))->click();
  EXPECT_EQ(area.state.docType, QString::fromUtf8("Cotización"));

  // The rebuilt hub has to mark the tab of the form that the last preset pinned.
  view = hub(area);
  EXPECT_EQ(markedTabs(view.get()), QStringList{"hubTab_open_cash"});
  EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("interactiveCashOpenSection")), nullptr);
  button(view.get(), QStringLiteral("hubTab_voucher"))->click();
  EXPECT_EQ(area.state.docType, QString::fromUtf8("Cotización"));
  button(view.get(), QStringLiteral("hubListado"))->click();
  EXPECT_FALSE(area.state.actionPinned);

  // A pinned name without a tab of its own marks nothing, and the hub falls back to the voucher
  // form.
  area.state.actionPinned = true;
  area.state.actionTab = QStringLiteral("other");
  view = hub(area);
  EXPECT_TRUE(markedTabs(view.get()).isEmpty());
  EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("interactiveVoucherBuilderSection")), nullptr);
}

// The tab pinned shows whole on a narrow panel, clear of the chevron that says more lies past it.
// With IXA_SHOTS_DIR set, each is saved in both themes.
TEST(OperationsHubViewTest, ThePinnedTabShowsWholeBesideTheChevron) {
  for (const char* tab : {"payment", "customer", "voucher"}) {
    for (const bool dark : {false, true}) {
      // The name labels a failure and also names the picture, for example
      // "hub_tab_payment_300_dark".
      const QString name = QStringLiteral("hub_tab_%1_300_%2").arg(QLatin1String(tab), dark ? "dark" : "light");
      SCOPED_TRACE(name.toStdString());
      Area area;
      area.state.actionPinned = true;
      area.state.actionTab = QString::fromLatin1(tab);
      auto view = hub(area, dark);
      FormsTest::paintPanelGround(*view, dark);
      // The height follows from the width of 300, as no parent lays this view out.
      view->resize(300, view->heightForWidth(300));
      view->show();
      // Visibility and positions are checked below, so the window has to be on screen first.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
      // Saving pictures is optional and changes nothing in the checks that follow.
      if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
      QWidget* marked = button(view.get(), QStringLiteral("hubTab_") + QLatin1String(tab));
      auto* strip = view->findChild<SidewaysScrollArea*>();
      ASSERT_NE(strip, nullptr);
      EXPECT_TRUE(shownWhole(marked, view.get()));
      // The tab sits deeper in the widget tree than the strip, so its box is moved into the
      // strip's coordinates before it is compared with a chevron's.
      const QRect tabBox(marked->mapTo(strip, QPoint(0, 0)), marked->size());
      for (const Qt::Edge edge : {Qt::LeftEdge, Qt::RightEdge}) {
        QWidget* chevron = strip->edgeHint(edge);
        // A hidden chevron covers nothing, so its place does not matter.
        if (chevron->isVisible()) {
          EXPECT_FALSE(chevron->geometry().intersects(tabBox)) << int(edge);
        }
      }
    }
  }
}

// The same form widget is used from start to end, so the chips must follow the typing without a
// rebuild.
TEST(CashFormsViewTest, TypingMarksChipsInPlaceAndOpeningKeepsTheHub) {
  Area area;
  area.state.manualPanel = QStringLiteral("actions");
  std::unique_ptr<QWidget> form(OperationViews::interactiveCashOpenSection(area.context()));
  auto* chip200 = button(form.get(), QStringLiteral("cashQuick_200.00"));
  // An untouched state already opens with 200.00, so its chip starts checked.
  EXPECT_TRUE(chip200->isChecked());
  auto* input = form->findChild<QLineEdit*>(QStringLiteral("cashOpenAmount"));
  ASSERT_NE(input, nullptr);
  // Selecting all makes the typing replace the starting amount instead of adding to it.
  input->selectAll();
  QTest::keyClicks(input, QStringLiteral("200"));
  EXPECT_EQ(area.state.cashOpenAmountCtrl, "200");
  // The chip compares text, not value: "200" leaves it unmarked, and the added ".00" makes it
  // "200.00" and marks it.
  EXPECT_FALSE(chip200->isChecked());
  QTest::keyClicks(input, QStringLiteral(".00"));
  EXPECT_TRUE(chip200->isChecked());

  // The hub stays on the form.
  button(form.get(), QStringLiteral("cashOpenButton"))->click();
  EXPECT_EQ(area.sent, QStringList{"Abre mi caja con S/ 200.00"});
  EXPECT_EQ(area.state.manualPanel, "actions");

  // A chip writes its own amount into the state, zero included.
  button(form.get(), QStringLiteral("cashQuick_0.00"))->click();
  EXPECT_EQ(area.state.cashOpenAmountCtrl, "0.00");
}

// A second press while the first order runs would send it again: the cash opening and the
// customer registration wait for the running turn, like every other form's order.
TEST(OrderButtonsTest, WaitForARunningTurn) {
  // The state is filled so that both orders could go out: the cash amount has its default and the
  // document number has eight digits. Only the running turn is left to hold them back.
  Area area(/*processing=*/true);
  area.state.manualPanel = QStringLiteral("actions");
  area.state.actionPinned = true;
  area.state.docNumberCtrl = QStringLiteral("45678912");
  for (const auto& [tab, name] : {std::pair{"open_cash", "cashOpenButton"}, std::pair{"customer", "customerRegister"}}) {
    // The hub draws the form named here, so it is rebuilt for each of the two buttons.
    area.state.actionTab = QString::fromLatin1(tab);
    const auto view = hub(area);
    button(view.get(), QString::fromLatin1(name))->click();
  }
  EXPECT_TRUE(area.sent.isEmpty());
}

// The refusal goes into the state, and the form draws it from there the next time it is built.
TEST(CashFormsViewTest, BadOpeningAmountShowsTheRefusalAndSendsNothing) {
  Area area;
  area.state.cashOpenAmountCtrl = QStringLiteral("-50");
  std::unique_ptr<QWidget> form(OperationViews::interactiveCashOpenSection(area.context()));
  button(form.get(), QStringLiteral("cashOpenButton"))->click();
  EXPECT_TRUE(area.sent.isEmpty());
  EXPECT_EQ(area.state.cashOpenError, "Revisa el monto inicial: no puede ser negativo.");
  // The old form is replaced because the error label is looked for in a newly built one.
  form.reset(OperationViews::interactiveCashOpenSection(area.context()));
  auto* error = form->findChild<QLabel*>(QStringLiteral("cashOpenError"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), *area.state.cashOpenError);
}

// Runs once idle and once with a turn running, as the buttons' enabled state must be the opposite
// of `processing`.
TEST(CashFormsViewTest, ClosingButtonsLeaveTheHubAndWaitForARunningTurn) {
  for (const bool processing : {false, true}) {
    Area area(processing);
    area.state.manualPanel = QStringLiteral("actions");
    std::unique_ptr<QWidget> form(OperationViews::interactiveCashCloseSection(area.context()));
    EXPECT_EQ(button(form.get(), QStringLiteral("cashSummaryButton"))->isEnabled(), !processing);
    EXPECT_EQ(button(form.get(), QStringLiteral("cashCloseButton"))->isEnabled(), !processing);
    // With a turn running both buttons are disabled, so there is no click left to test.
    if (processing) continue;
    button(form.get(), QStringLiteral("cashCloseButton"))->click();
    EXPECT_EQ(area.sent, QStringList{"Cierra mi caja actual"});
    // Closing clears the manual panel, whereas opening the cash leaves it on "actions".
    EXPECT_FALSE(area.state.manualPanel);
  }
}

// Takes one form through three presses: no customer, an amount that is no number, and a complete
// payment. Only the last one sends and leaves the hub.
TEST(PaymentFormViewTest, RecordsThePaymentOrShowsTheRefusal) {
  Area area;
  area.state.manualPanel = QStringLiteral("actions");
  area.state.paymentFormMethod = QStringLiteral("Efectivo");
  std::unique_ptr<QWidget> form(OperationViews::interactivePaymentRecordSection(nullptr, area.context()));
  EXPECT_TRUE(button(form.get(), QStringLiteral("paymentMethod_Efectivo"))->isChecked());
  EXPECT_FALSE(button(form.get(), QStringLiteral("paymentMethod_Yape"))->isChecked());
  EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("paymentMethodSection")), nullptr);

  auto* record = button(form.get(), QStringLiteral("paymentRecord"));
  // Without a customer the press does nothing at all: no text goes out and the panel stays.
  record->click();
  EXPECT_TRUE(area.sent.isEmpty());
  EXPECT_EQ(area.state.manualPanel, "actions");

  QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("paymentCustomer")), QStringLiteral("Juan"));
  auto* amount = form->findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
  amount->selectAll();
  // Now the customer is there, so the bad amount is what stops the order, and this time an error
  // is kept.
  QTest::keyClicks(amount, QStringLiteral("abc"));
  record->click();
  EXPECT_TRUE(area.sent.isEmpty());
  EXPECT_TRUE(area.state.paymentError);

  // Typing a new amount clears the error at once, before the next press.
  amount->selectAll();
  QTest::keyClicks(amount, QStringLiteral("30"));
  EXPECT_FALSE(area.state.paymentError);
  record->click();
  // The typed "30" goes out with two decimals, as "S/ 30.00".
  EXPECT_EQ(area.sent, QStringList{"Registra un pago de S/ 30.00 de Juan con Efectivo"});
  EXPECT_FALSE(area.state.manualPanel);
}

// The amount box already says "S/ "; an amount typed with its own mark is shown once.
TEST(PaymentFormViewTest, AnAmountTypedWithItsCurrencyMarkShowsItOnce) {
  Area area;
  std::unique_ptr<QWidget> form(OperationViews::interactivePaymentRecordSection(nullptr, area.context()));
  // A child of a window that is not shown never counts as visible, so the form is shown before the
  // prefix is checked.
  form->resize(420, 320);
  form->show();
  auto* prefix = form->findChild<QLabel*>(QStringLiteral("paymentAmountPrefix"));
  ASSERT_NE(prefix, nullptr);
  EXPECT_TRUE(prefix->isVisible());
  auto* amount = form->findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
  amount->selectAll();
  QTest::keyClicks(amount, QStringLiteral("S/ 50"));
  // The typed text stays as it is; the prefix label is what gives way, and it returns once the
  // mark is gone from the field.
  EXPECT_EQ(amount->text(), "S/ 50");
  EXPECT_FALSE(prefix->isVisible());
  amount->selectAll();
  QTest::keyClicks(amount, QStringLiteral("50"));
  EXPECT_TRUE(prefix->isVisible());
}

// The running turn blocks the two buttons that send, while the rows can still be edited.
TEST(PaymentFormViewTest, YapeSplitRowsShowAmountsAndButtonsWaitForATurn) {
  Area area(/*processing=*/true);
  area.state.paymentYapeRows = {YapeRow{"YAPE", "60", {}}, YapeRow{"YAPE", "40", {}}};
  std::unique_ptr<QWidget> form(OperationViews::interactivePaymentRecordSection(nullptr, area.context()));
  // Row fields are numbered from 0, so the second of the two rows has the index 1.
  EXPECT_NE(form->findChild<QLineEdit*>(QStringLiteral("paymentYapeAmount_1")), nullptr);
  EXPECT_FALSE(button(form.get(), QStringLiteral("paymentRecord"))->isEnabled());
  EXPECT_FALSE(button(form.get(), QStringLiteral("paymentDebtors"))->isEnabled());
  button(form.get(), QStringLiteral("paymentYapeRemove_0"))->click();
  // Removing row 0 keeps the other one: the "40" moves up to index 0 with its amount unchanged.
  ASSERT_EQ(area.state.paymentYapeRows.size(), 1);
  EXPECT_EQ(area.state.paymentYapeRows[0].amountCtrl, "40");
  // A single row is drawn without its own amount field and without a remove button, so both are
  // gone after the rebuild.
  form.reset(OperationViews::interactivePaymentRecordSection(nullptr, area.context()));
  EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("paymentYapeAmount_0")), nullptr);
  EXPECT_EQ(form->findChild<QAbstractButton*>(QStringLiteral("paymentYapeRemove_0")), nullptr);
}

}  // namespace

namespace {

// Goes from a refused empty number to a registration without DNI, rebuilding the hub wherever the
// next step depends on what the state now draws.
TEST(CustomerFormViewTest, RegistersFromTheHubAndPresetsTheVoucher) {
  Area area;
  area.state.manualPanel = QStringLiteral("actions");
  area.state.actionPinned = true;
  area.state.actionTab = QStringLiteral("customer");
  auto view = hub(area);
  auto* number = view->findChild<QLineEdit*>(QStringLiteral("customerDocNumber"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("customerNotFound")), nullptr);

  // No number has been typed yet, so the press sends nothing and leaves an error for the next
  // build to show.
  button(view.get(), QStringLiteral("customerRegister"))->click();
  EXPECT_TRUE(area.sent.isEmpty());
  view = hub(area);
  auto* error = view->findChild<QLabel*>(QStringLiteral("customerRegistrationError"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QString::fromUtf8("Ingresa los 8 dígitos del DNI o los 11 dígitos del RUC."));

  // Eight zeros stand for a customer without DNI: typing them switches the kind to "SIN_DNI" and
  // clears the earlier error.
  QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("customerDocNumber")), QStringLiteral("00000000"));
  EXPECT_EQ(area.state.customerDocType, "SIN_DNI");
  EXPECT_FALSE(area.state.registrationError);
  // For that kind the form has no number field, and only the name is left to type.
  view = hub(area);
  EXPECT_EQ(view->findChild<QLineEdit*>(QStringLiteral("customerDocNumber")), nullptr);
  QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("customerName")), QStringLiteral("Rosa"));
  button(view.get(), QStringLiteral("customerRegister"))->click();
  // The command still carries the zeros as the DNI, followed by the name.
  EXPECT_EQ(area.sent, QStringList{"Registra al cliente con DNI 00000000 Rosa"});
  EXPECT_FALSE(area.state.manualPanel);
  // Registering also leaves the hub and prepares the voucher's document type for this customer.
  EXPECT_EQ(area.state.docType, "Nota de Venta");
}

}  // namespace
