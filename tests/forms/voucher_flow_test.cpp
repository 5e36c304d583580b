// The road of a sale document on the panel's state: the preview request, the confirmation that
// issues once, a fresh voucher, and e-mail answers that belong to their own document.
#include "theme/ixa_theme.h"
#include "widgets/forms/issued_voucher.h"
#include "widgets/forms/payment_record.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_synchronisation.h"
#include "widgets/panel/operation_views.h"

#include "forms_test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

using FormsTest::Area;
using FormsTest::previewCard;

// Searches all descendants by object name, so a test needs no knowledge of the layout. It uses
// EXPECT because a gtest ASSERT can stand only in a function returning void; the name is printed
// so that a renamed button is recognised from the report.
QAbstractButton* button(QWidget* root, const QString& name) {
  auto* found = root->findChild<QAbstractButton*>(name);
  EXPECT_NE(found, nullptr) << name.toStdString();
  return found;
}

// Builds the smallest issued document these tests need. The card id and the sale_id are given
// separately because the e-mail tests rely on the difference: two cards with different ids can be
// about one sale.
InsightCardModel receiptCard(const char* id, qint64 saleId) {
  InsightCardModel card;
  card.id = QString::fromLatin1(id);
  card.voucherData = Json{{"sale_id", saleId}, {"customer_email", "ana@correo.pe"}};
  return card;
}

// Brings a card into the state the way the tests expect the panel to: as the first member of the
// request, with no second card. Widgets built afterwards from the same state then see what the
// card changed.
void take(DynamicEnvironmentCardsState& state, const InsightCardModel& card) {
  CardSynchronisation::apply(state, {&card, nullptr, {}, true});
}

// Follows one form from refusal to a sent command. A Factura without a customer must be stopped
// with a message and an open hub; once the customer has a RUC, the same press sends one command
// and closes the hub. Between the two, the price is typed to cross the minimum in both directions.
TEST(VoucherFlowTest, MainButtonRefusesABrokenRuleAndOtherwiseLeavesTheHubWithOneCommand) {
  Area area;
  // An open hub is needed at the start, so that the refusal can be seen to leave it open and the
  // accepted press to clear it.
  area.state.manualPanel = QStringLiteral("actions");
  area.state.docType = QStringLiteral("Factura");
  std::unique_ptr<QWidget> form(OperationViews::interactiveVoucherBuilderSection({}, area.context()));
  // The form is never shown in this test, so isVisible would be false for each of its children.
  // isHidden tells whether the warning itself was hidden explicitly.
  EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("voucherWarning"))->isHidden());
  button(form.get(), QStringLiteral("voucherPreview"))->click();
  EXPECT_TRUE(area.sent.isEmpty());
  EXPECT_TRUE(area.state.voucherError->startsWith(QStringLiteral("Normativa SUNAT: No se puede emitir Factura")));
  EXPECT_EQ(area.state.manualPanel, QStringLiteral("actions"));

  // The label must be set before customerEdited is called, because that call derives the document
  // kind from it. The 11 digits in brackets keep the kind at Factura, and the old refusal is
  // dropped.
  area.state.customer.label = QStringLiteral("Sur SAC (20601234567)");
  SaleVoucher::customerEdited(area.state);
  // Set by hand so that the accepted press has something to clear; the last check of the test
  // reads it back.
  area.state.modifyingPreview = true;
  // The first form was built before the customer was known, so a new one is built from the changed
  // state. Pointers into the old form are dead after this, which is why the warning is looked up
  // again.
  form.reset(OperationViews::interactiveVoucherBuilderSection({}, area.context()));
  QWidget* warning = form->findChild<QWidget*>(QStringLiteral("voucherWarning"));
  EXPECT_TRUE(warning->isHidden());
  // Typing a price follows in place: the same field keeps every key, the total and warning follow.
  auto* price = form->findChild<QLineEdit*>(QStringLiteral("voucherPrice"));
  // With the whole text selected, the first key replaces the initial price instead of being added
  // to it.
  price->selectAll();
  QTest::keyClicks(price, QStringLiteral("0,05"));
  EXPECT_EQ(price->text(), QStringLiteral("0,05"));
  // The comma is read as the decimal mark: "0,05" gives 0.05, which is under the 0.10 minimum, so
  // the warning has to appear while the typed text keeps its comma.
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("voucherTotal"))->text(), QStringLiteral("S/ 0.05"));
  EXPECT_FALSE(warning->isHidden());
  // Two backspaces turn "0,05" into "0,", and the keys "50" make it "0,50". The total becomes
  // 0.50, above the minimum, and the warning goes away in the same form, without a rebuild.
  QTest::keyClick(price, Qt::Key_Backspace);
  QTest::keyClick(price, Qt::Key_Backspace);
  QTest::keyClicks(price, QStringLiteral("50"));
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("voucherTotal"))->text(), QStringLiteral("S/ 0.50"));
  EXPECT_TRUE(warning->isHidden());
  button(form.get(), QStringLiteral("voucherPreview"))->click();
  // Must stop the test on failure, because first() on an empty list is not allowed.
  ASSERT_EQ(area.sent.size(), 1);
  EXPECT_TRUE(area.sent.first().startsWith(QStringLiteral("Prepara la vista previa de una Factura [VISTA_PREVIA_PREVENTA]")));
  EXPECT_FALSE(area.state.manualPanel);
  EXPECT_FALSE(area.state.modifyingPreview);
}

// The wait for an answer belongs to the state, not to one button: it has to survive a redraw, end
// when the turn ends without a card, and end as well when the issued document arrives.
TEST(VoucherFlowTest, ConfirmIssuesOnceUntilTheAnswerArrivesOrTheTurnEnds) {
  Area area;
  const InsightCardModel card = previewCard();
  take(area.state, card);
  std::unique_ptr<QWidget> preview(OperationViews::salePrevPreviewSection(card, area.context()));
  QAbstractButton* confirm = button(preview.get(), QStringLiteral("previewConfirm"));
  // A double click reaches the same button before the panel is drawn again.
  confirm->click();
  confirm->click();
  ASSERT_EQ(area.sent.size(), 1);
  EXPECT_TRUE(area.sent.first().startsWith(QStringLiteral("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=57] Confirmo")));
  // Rebuilding destroys the first preview, so the confirm pointer must not be used from here on.
  // The new button is disabled although it was never pressed, which shows that the wait is read
  // from the state.
  preview.reset(OperationViews::salePrevPreviewSection(card, area.context()));
  EXPECT_FALSE(button(preview.get(), QStringLiteral("previewConfirm"))->isEnabled());

  // The turn runs and fails without a card: the user may confirm again.
  DynamicEnvironmentInputs inputs = area.controller.inputs();
  // The end of a turn is visible only as isProcessing going from true back to false, so the inputs
  // are set twice. The rest of the inputs is copied from the controller and stays unchanged.
  inputs.isProcessing = true;
  area.controller.setInputs(inputs);
  inputs.isProcessing = false;
  area.controller.setInputs(inputs);
  preview.reset(OperationViews::salePrevPreviewSection(card, area.context()));
  button(preview.get(), QStringLiteral("previewConfirm"))->click();
  // One command from the double click and one from the press after the failed turn.
  EXPECT_EQ(area.sent.size(), 2);

  // The answer's card ends the wait too.
  take(area.state, receiptCard("issued", 9));
  // The second confirm had started a new wait, and this time no turn ended: the card alone must
  // clear it.
  EXPECT_FALSE(area.state.confirmPending);
}

// There are two roads to a new voucher, the controller's call and the hub's tab, and both must
// drop the pre-sale number. If one kept it, the next preview command would name the old pre-sale
// instead of asking for a new one.
TEST(VoucherFlowTest, AFreshVoucherFromTheHubForgetsTheLastPreSale) {
  Area area;
  take(area.state, previewCard());
  // Confirms the starting point; without it, the check after opening the composer would also pass
  // on a state that had never held a number.
  EXPECT_EQ(area.state.salePrevId, 57);
  area.controller.openManualComposer(QStringLiteral("voucher"));
  EXPECT_FALSE(area.state.salePrevId);

  // The card is applied again so that the second road also starts from a pre-sale.
  take(area.state, previewCard());
  std::unique_ptr<QWidget> hub(OperationViews::manualActionsHubPanel(nullptr, area.context()));
  button(hub.get(), QStringLiteral("hubTab_voucher"))->click();
  EXPECT_FALSE(area.state.salePrevId);
  const VoucherAccounts accounts = SaleVoucher::accounts({}, {}, {});
  // Checks the effect as well as the field: the command text itself must not carry the number.
  EXPECT_FALSE(SaleVoucher::previewCommand(area.state, accounts).contains(QStringLiteral("sale_prev_id")));
}

// Answers are matched by sale_id. One for a document no longer on screen must not touch what is
// shown, yet it must be kept, so that it appears when that document comes back.
TEST(VoucherFlowTest, ALateEmailAnswerGoesToItsOwnDocument) {
  Area area;
  take(area.state, receiptCard("first", 7));
  // Stands for a request under way for sale 7. Taking sale 8 must end the sending state, or the
  // second receipt would look as if it were being mailed.
  area.state.emailSending = true;
  take(area.state, receiptCard("second", 8));
  EXPECT_FALSE(area.state.emailSending);

  // Sale 8 is on display while the answer names sale 7, so neither the flag, the message nor the
  // button's label may change.
  IssuedVoucher::applyEmailAnswer(area.state, 7, Json{{"ok", true}, {"message", "Enviado a ana@correo.pe"}});
  EXPECT_FALSE(area.state.emailSent);
  EXPECT_FALSE(area.state.emailStatusMessage);
  EXPECT_EQ(IssuedVoucher::emailButtonLabel(area.state), QStringLiteral("Enviar Correo"));

  // The card has a new id but the same sale_id 7, and the stored answer is found again. The key is
  // therefore the sale and not the card.
  take(area.state, receiptCard("first again", 7));
  EXPECT_TRUE(area.state.emailSent);
  EXPECT_EQ(area.state.emailStatusMessage, QStringLiteral("Enviado a ana@correo.pe"));
  EXPECT_EQ(IssuedVoucher::emailButtonLabel(area.state), QStringLiteral("Reenviar"));

  // The shown document's own answer, a failure after a success, turns the box amber again.
  IssuedVoucher::applyEmailAnswer(area.state, 7, Json{{"ok", "true"}, {"message", "Correo inválido"}});
  // The answer's "ok" was the text "true", not the JSON boolean, and that counts as a failure. The
  // earlier success for sale 7 is replaced, not kept beside it.
  EXPECT_FALSE(area.state.emailSent);
  EXPECT_EQ(area.state.emailStatusMessage, QStringLiteral("Correo inválido"));
}

// A receipt is e-mailed to its own customer whatever the next sale is given meanwhile, and the
// sale it closed is over: the payment form does not start with its customer as payer.
TEST(VoucherFlowTest, AReceiptKeepsItsOwnCustomerWhileTheNextSaleIsPrepared) {
  // Two customers are kept apart here: the one in the card's voucher data and the one in the state
  // for the next sale. The checks go in both directions, from the receipt to the sale and back.
  Area area;
  InsightCardModel card;
  card.id = QStringLiteral("issued");
  card.voucherData = Json{{"sale_id", 901},
                          {"customer_name", "INVERSIONES VELCARO S.A.C."},
                          {"customer_doc", "20123456789"},
                          {"customer_email", "compras@velcaro.pe"}};
  take(area.state, card);
  area.state.paymentFormMethod = QStringLiteral("Efectivo");
  // An absent command is turned into empty text, so this holds both when the form refuses for want
  // of data and when it gives a command without that payer.
  EXPECT_FALSE(PaymentRecord::command(area.state, {}).command.value_or(QString()).contains(QStringLiteral("VELCARO")));

  // Each field is written first and its edit call made after it, the order in which a form's input
  // would reach the state.
  area.state.customer.label = QStringLiteral("Ana Soto");
  SaleVoucher::customerEdited(area.state);
  area.state.customer.email = QStringLiteral("ana@correo.pe");
  SaleVoucher::emailEdited(area.state);
  std::unique_ptr<QWidget> receipt(OperationViews::officialVoucherPreview(card, area.context()));
  EXPECT_EQ(receipt->findChild<QLineEdit*>(QStringLiteral("receiptEmail"))->text(), QStringLiteral("compras@velcaro.pe"));

  // Typed over in the receipt, the address is the receipt's alone.
  receipt->findChild<QLineEdit*>(QStringLiteral("receiptEmail"))->setText(QStringLiteral("pagos@velcaro.pe"));
  EXPECT_EQ(area.state.customer.email, QStringLiteral("ana@correo.pe"));
}

// The sending state is set by hand, so the test needs no request under way. A press in that state
// must leave both the flag and the message as they were.
TEST(VoucherFlowTest, ASendPressWhileSendingDoesNothing) {
  Area area;
  const InsightCardModel card = receiptCard("issued", 7);
  take(area.state, card);
  area.state.emailSending = true;
  // A recognisable text: if the press started another sending or reported something, it would be
  // overwritten.
  area.state.emailStatusMessage = QStringLiteral("kept");
  std::unique_ptr<QWidget> receipt(OperationViews::officialVoucherPreview(card, area.context()));
  QAbstractButton* send = button(receipt.get(), QStringLiteral("receiptSendEmail"));
  // The caption may sit in a label inside the button or be the button's own text; whichever exists
  // is compared.
  EXPECT_EQ(send->findChild<QLabel*>() ? send->findChild<QLabel*>()->text() : send->text(), QStringLiteral("Enviando..."));
  send->click();
  EXPECT_TRUE(area.state.emailSending);
  EXPECT_EQ(area.state.emailStatusMessage, QStringLiteral("kept"));
}

// A quotation states its condition only; other documents add the payment method.
TEST(VoucherFlowTest, ReceiptConditionLineFollowsTheDocumentKind) {
  // The quotation has no payment method in its data, the boleta has one. The second expected line
  // shows where it goes: after the condition, behind a middle dot.
  const struct {
    Json data;
    const char* line;
  } cases[] = {{Json{{"doc_type", "cotizacion"}}, "DOCUMENTO: COTIZACIÓN (PROFORMA)"},
               {Json{{"doc_type", "boleta"}, {"payment_method", "YAPE"}}, "CONDICIÓN: CONTADO (CANCELADO) · YAPE"}};
  for (const auto& c : cases) {
    Area area;
    InsightCardModel card;
    card.id = QStringLiteral("doc");
    card.voucherData = c.data;
    take(area.state, card);
    std::unique_ptr<QWidget> receipt(OperationViews::officialVoucherPreview(card, area.context()));
    auto* line = receipt->findChild<QLabel*>(QStringLiteral("receiptCondition"));
    ASSERT_NE(line, nullptr);
    // The expected lines hold accents and a middle dot, so they are read as UTF-8; Latin-1 would
    // turn each of them into two characters.
    EXPECT_EQ(line->text(), QString::fromUtf8(c.line));
  }
}

// The document title shows whole on its shaded band at the panel's widths, on more lines when it needs them:
// on screen, in the application's own font.
TEST(VoucherFlowTest, ReceiptTitleShowsWholeOnItsBand) {
  // The sizes checked below depend on the font, so the test stops here if the application's assets
  // did not load.
  ASSERT_TRUE(IxaTheme::loadAssets());
  for (const char* title : {"Boleta de Venta Electrónica", "Nota de crédito electrónica por devolución de mercadería"}) {
    // The margins take 16 on each side, which leaves the receipt 408, 328 and 268 to lay out the
    // title in.
    for (const int width : {440, 360, 300}) {
      Area area;
      InsightCardModel card;
      card.id = QStringLiteral("doc");
      card.voucherData = Json{{"doc_type_title", title}, {"company_trade_name", "Bodega Los Andes"},
                              {"company_ruc", "20601234567"}, {"document_number", "B001-00000231"}};
      // Declared after area and so destroyed before it: the widgets made from area.context() are
      // gone before the state and controller they were given.
      QWidget frame;
      auto* column = new QVBoxLayout(&frame);
      column->setContentsMargins(16, 16, 16, 16);
      column->addWidget(OperationViews::officialVoucherPreview(card, area.context()));
      // Text that wraps grows taller as the frame gets narrower, so the height is asked for this
      // very width. A fixed height could squeeze the title and make the checks fail for the wrong
      // reason.
      frame.resize(width, frame.heightForWidth(width));
      frame.show();
      // Geometry is final only after the window has been shown and laid out, so all measuring
      // waits for this.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
      // The byte length of the title keeps the two titles' pictures apart: the first has 27
      // characters but 28 bytes, because "ó" takes two in UTF-8, giving receipt_title_440_28.png.
      frame.grab().save(QDir::tempPath() + QStringLiteral("/receipt_title_%1_%2.png").arg(width).arg(qstrlen(title)));
      auto* label = frame.findChild<QLabel*>(QStringLiteral("receiptTitle"));
      ASSERT_NE(label, nullptr);
      // Upper case is made on the QString and not on the bytes, so that "ó" becomes "Ó".
      EXPECT_EQ(label->text(), QString::fromUtf8(title).toUpper());
      // Three ways a title can be cut are checked: too few lines in height, a label reaching
      // outside its band, and a label narrower than its text can be broken to.
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << title << ' ' << width;
      EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << title << ' ' << width;
      EXPECT_GE(label->width(), label->minimumSizeHint().width()) << title << ' ' << width;
    }
  }
}

// A document number of hundreds of characters breaks inside the issuer's box, shown whole there:
// the issuer's name keeps about the width it has beside a usual number.
TEST(VoucherFlowTest, ALongDocumentNumberBreaksInItsBoxAndLeavesTheIssuerItsWidth) {
  // Each width and theme is laid out twice, with a usual number and then with one of 300
  // characters. The first layout gives the measure for the second, so no pixel width has to be
  // written into the test.
  ASSERT_TRUE(IxaTheme::loadAssets());
  for (const auto& [width, dark] : {std::pair{440, false}, std::pair{440, true}, std::pair{360, false}, std::pair{360, true}}) {
    const std::string name = "receipt_long_number_" + std::to_string(width) + (dark ? "_dark" : "_light");
    SCOPED_TRACE(name);
    // Zero means not measured yet. It is set anew for each width and theme, since the issuer's
    // name has a different width in each.
    int issuerWidth = 0;
    // The usual number must come first, because its pass fills issuerWidth. The long one is
    // "B001-" and 295 sevens, with no space where a line could break.
    for (const std::string& number : {std::string("B001-00000231"), "B001-" + std::string(295, '7')}) {
      Area area;
      InsightCardModel card = receiptCard("issued", 7);
      (*card.voucherData)["company_trade_name"] = "Bodega Los Andes";
      (*card.voucherData)["company_ruc"] = "20601234567";
      (*card.voucherData)["document_number"] = number;
      QWidget frame;
      FormsTest::paintPanelGround(frame, dark);
      auto* column = new QVBoxLayout(&frame);
      column->setContentsMargins(16, 16, 16, 16);
      column->addWidget(OperationViews::officialVoucherPreview(card, area.context(dark)));
      frame.resize(width, frame.heightForWidth(width));
      frame.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
      const int tradeName = frame.findChild<QWidget*>(QStringLiteral("receiptTradeName"))->width();
      // The first pass only records the width and skips the checks, so everything below is about
      // the long number.
      if (issuerWidth == 0) {
        issuerWidth = tradeName;
        continue;
      }
      // Pictures are written only when the variable names a directory; an ordinary run leaves no
      // files.
      if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
        frame.grab().save(shots + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
      // The box is as wide as a usual number asks, give or take a digit's width.
      EXPECT_GE(tradeName, issuerWidth - 10);
      auto* label = frame.findChild<QLabel*>(QStringLiteral("receiptNumber"));
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      // The label's right edge is carried into the frame's coordinates, since its own x is
      // relative to the box it sits in. For a frame of 360 the edge may be at most 360.
      EXPECT_LE(label->mapTo(&frame, QPoint(label->width(), 0)).x(), width);
    }
  }
}

// One word wider than the panel breaks inside its column: the issuer's box, the totals and the
// buttons stay on the panel, in the receipt and in the preview alike.
TEST(VoucherFlowTest, AWordWiderThanItsColumnBreaksAndKeepsEveryBoxOnThePanel) {
  ASSERT_TRUE(IxaTheme::loadAssets());
  // 13 letters and 67 more make 80 characters without a space, so ordinary wrapping between words
  // cannot help.
  const std::string word = "Desinfectante" + std::string(67, 'x');
  const Json items = Json::array({Json{{"name", word}, {"quantity", 1}, {"price", 35}, {"subtotal", 35}}});
  // One row for each widget under test: how to build it, and the object names that must lie on the
  // panel. The widget returned has no owner yet; adding it to the column gives it to the frame.
  struct View {
    const char* name;
    std::function<QWidget*(Area&, bool dark)> build;
    QStringList mustShow;
  };
  // The lambdas hold items by reference, which works because items is declared earlier in the same
  // test and outlives this list.
  const std::vector<View> views{
      {"receipt",
       [&](Area& area, bool dark) {
         InsightCardModel card = receiptCard("issued", 7);
         (*card.voucherData)["company_ruc"] = "20601234567";
         (*card.voucherData)["items"] = items;
         (*card.voucherData)["total"] = 35;
         (*card.voucherData)["email_enabled"] = true;
         return OperationViews::officialVoucherPreview(card, area.context(dark));
       },
       {QStringLiteral("receiptRuc"), QStringLiteral("receiptTotal"), QStringLiteral("receiptSendEmail")}},
      {"preview",
       [&](Area& area, bool dark) {
         InsightCardModel card = previewCard();
         (*card.customerData)["items"] = items;
         return OperationViews::salePrevPreviewSection(card, area.context(dark));
       },
       {QStringLiteral("previewPayment"), QStringLiteral("previewConfirm"), QStringLiteral("previewModify")}}};
  for (const View& view : views) {
    for (const auto& [width, dark] : {std::pair{440, false}, std::pair{440, true}, std::pair{360, false}, std::pair{360, true}}) {
      const std::string name = std::string(view.name) + "_long_word_" + std::to_string(width) + (dark ? "_dark" : "_light");
      SCOPED_TRACE(name);
      Area area;
      QWidget frame;
      FormsTest::paintPanelGround(frame, dark);
      auto* column = new QVBoxLayout(&frame);
      column->setContentsMargins(16, 16, 16, 16);
      column->addWidget(view.build(area, dark));
      // Asked before resizing, because a layout does not let its window become narrower than its
      // contents' minimum. The resize below would otherwise end wider than the panel.
      EXPECT_LE(frame.minimumSizeHint().width(), width);
      frame.resize(width, frame.heightForWidth(width));
      frame.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
      if (const QString shots = qEnvironmentVariable("IXA_SHOTS_DIR"); !shots.isEmpty())
        frame.grab().save(shots + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
      for (const QString& name : view.mustShow) {
        auto* widget = frame.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        // The whole rectangle is moved into the frame's coordinates, so a widget cut at any of the
        // four sides is found, not just one that runs off to the right.
        EXPECT_TRUE(frame.rect().contains(QRect(widget->mapTo(&frame, QPoint(0, 0)), widget->size()))) << name.toStdString();
      }
      int wordLabels = 0;
      // Only the form of the items shown counts: the preview keeps the other one hidden.
      for (QLabel* label : frame.findChildren<QLabel*>())
        if (label->isVisibleTo(&frame) && label->text().contains(QString::fromStdString(word))) {
          ++wordLabels;
          EXPECT_LE(label->mapTo(&frame, QPoint(label->width(), 0)).x(), width);
          // Broken over lines, all of them shown.
          EXPECT_GE(label->height(), 2 * label->fontMetrics().height());
          // Two lines of height alone would pass for a text needing three, so the height is also
          // compared with what the text needs at this width.
          EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
      // Zero would mean that the checks in the loop never ran; two would mean that both forms of
      // the items are visible.
      EXPECT_EQ(wordLabels, 1);
    }
  }
}

// A new row takes what is left of the total, never more, so the split never exceeds the sale.
TEST(VoucherFlowTest, AnotherYapeRowTakesWhatIsLeftOnTheNextAccount) {
  // The first row holds 60 and 40.00 is left for the second, so the untouched state's sale comes
  // to 100. After 60 + 40 nothing is left and the third row gets 0.00.
  DynamicEnvironmentCardsState state;
  const QStringList choices{QStringLiteral("A"), QStringLiteral("B")};
  state.voucherYapeRows = {YapeRow{QStringLiteral("A"), QStringLiteral("60"), {}}};
  SaleVoucher::addYapeRow(state, choices);
  EXPECT_EQ(state.voucherYapeRows.last().amountCtrl, QStringLiteral("40.00"));
  EXPECT_EQ(state.voucherYapeRows.last().account, QStringLiteral("B"));
  SaleVoucher::addYapeRow(state, choices);
  EXPECT_EQ(state.voucherYapeRows.last().amountCtrl, QStringLiteral("0.00"));
  // The accounts go round: after A comes B, and after B, the last choice, A again.
  EXPECT_EQ(state.voucherYapeRows.last().account, QStringLiteral("A"));
  // Still "60" and not "60.00": adding rows does not rewrite what was typed in an earlier one.
  EXPECT_EQ(state.voucherYapeRows.first().amountCtrl, QStringLiteral("60"));
}

}  // namespace

// An account whose holder is one long word keeps the payment form on the panel: its chip breaks
// or cuts inside the column and the form's buttons stay in view, whichever method shows it.
TEST(VoucherFlowTest, AnAccountOfOneLongWordKeepsThePaymentFormOnThePanel) {
  ASSERT_TRUE(IxaTheme::loadAssets());
  // 11 letters and 69 more, again 80 characters without a break.
  const std::string holder = "Inversiones" + std::string(69, 'x');
  InsightCardModel card;
  card.id = QStringLiteral("c");
  // One card carries accounts for all three methods, so the loop changes just the chosen method
  // and the form picks its own list.
  card.customerData = Json{{"yape_accounts", Json::array({Json{{"holder", holder}, {"phone", "987654321"}}})},
                           {"plin_accounts", Json::array({Json{{"holder", holder}, {"phone", "912345678"}}})},
                           {"banks", Json::array({Json{{"bank", "BCP"}, {"holder", holder}, {"account", "191-2345678-0-11"}}})}};
  for (const char* method : {"Yape", "Plin", "Transferencia"}) {
    for (const int width : {440, 360}) {
      SCOPED_TRACE(std::string(method) + " at " + std::to_string(width));
      Area area;
      area.state.paymentFormMethod = QString::fromLatin1(method);
      QWidget frame;
      auto* column = new QVBoxLayout(&frame);
      column->setContentsMargins(16, 16, 16, 16);
      column->addWidget(OperationViews::interactivePaymentRecordSection(&card, area.context()));
      EXPECT_LE(frame.minimumSizeHint().width(), width);
      // heightForWidth gives -1 when a layout's height does not depend on its width, and that is
      // no usable height; the size hint takes its place.
      frame.resize(width, frame.heightForWidth(width) > 0 ? frame.heightForWidth(width) : frame.sizeHint().height());
      frame.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
      for (const char* name : {"paymentRecord", "paymentDebtors", "paymentMethodSection"}) {
        auto* widget = frame.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        // Only the right edge is compared here, as the question is whether something pushes the
        // form wider than the panel.
        EXPECT_LE(widget->mapTo(&frame, QPoint(widget->width(), 0)).x(), width) << name;
      }
      // The holder's name is broken over lines, all of them shown.
      int holderLabels = 0;
      for (QLabel* label : frame.findChildren<QLabel*>())
        if (label->text().contains(QString::fromStdString(holder))) {
          ++holderLabels;
          EXPECT_LE(label->mapTo(&frame, QPoint(label->width(), 0)).x(), width);
          EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
      // Guards the loop: if no label held the name, its checks would have passed without looking
      // at anything.
      EXPECT_GE(holderLabels, 1);
      if (!qEnvironmentVariableIsEmpty("IXA_SHOTS_DIR"))
        frame.grab().save(QDir(qEnvironmentVariable("IXA_SHOTS_DIR")).filePath(QStringLiteral("long_account_%1_%2.png").arg(QLatin1String(method)).arg(width)));
    }
  }
}
