// The sale voucher form: document kind, customer, catalogue chips, product, quantity and price,
// the payment condition with its sub-form, observation, e-mail, the live tax-rule warning and the
// footer with the total and "Ver Vista Previa".
#include "widgets/common/fresh_control_guard.h"
#include "widgets/forms/account_pickers.h"
#include "widgets/forms/document_fields.h"
#include "widgets/forms/form_actions.h"
#include "widgets/forms/form_button.h"
#include "widgets/forms/form_chip.h"
#include "widgets/forms/form_field.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/customer_on_form.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include "core/number_text.h"
#include "core/written_number.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using WrittenNumber::Kind;

// Colours are 0xAARRGGBB for QColor::fromRgba, so the leading FF is needed for an opaque colour.
// Plin and bank have their own tints here because SaleVoucher::methodColor gives both the general
// green.
constexpr unsigned kGreen = 0xFF2A9D5C;
constexpr unsigned kGreenDeep = 0xFF1E7242;
constexpr unsigned kRed = 0xFFDC2626;
constexpr unsigned kPlin = 0xFF0EA5E9;
constexpr unsigned kBank = 0xFF2563EB;

// Wraps a payment sub-form in a box of the method's colour. Adding the content to the layout hands
// it to the box, which then owns it. Dark mode gets a stronger fill, 0.12 against 0.07.
QWidget* tinted(QWidget* content, unsigned argb, bool isDark, const QString& objectName) {
  const QColor tint = QColor::fromRgba(argb);
  auto* box = new PanelBox({PanelColors::alpha(tint, isDark ? 0.12 : 0.07), {}, PanelColors::alpha(tint, 0.35), 1, 12, {}});
  box->setObjectName(objectName);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(content);
  return box;
}

// The figures that follow the typed amounts and customer, updated in place: a rebuild per keystroke
// would drop the keys typed while it runs.
void refreshFigures(QWidget* form, const DynamicEnvironmentCardsState& state) {
  // Labels are found by object name, so these names must match the ones set where the labels are
  // built. A label that is absent is skipped: the pending debt, for example, exists only while the
  // credit sub-form is shown.
  if (auto* total = form->findChild<QLabel*>(QStringLiteral("voucherTotal"))) {
    total->setText(WrittenNumber::money(SaleVoucher::total(state)));
  }
  if (auto* debt = form->findChild<QLabel*>(QStringLiteral("voucherPendingDebt"))) {
    debt->setText(WrittenNumber::money(SaleVoucher::pendingDebt(state)));
  }
  // A refusal stored by the main button takes precedence over the live check and stays until an
  // action clears voucherError, such as a customer edit or a change of document kind.
  const std::optional<QString> warning = state.voucherError ? state.voucherError : SaleVoucher::sunatRuleMessage(state);
  if (auto* text = form->findChild<QLabel*>(QStringLiteral("voucherWarningText"))) text->setText(warning.value_or(QString()));
  // The box is hidden rather than removed, so a warning can appear or go while typing without a
  // rebuild.
  if (auto* box = form->findChild<QWidget*>(QStringLiteral("voucherWarning"))) box->setVisible(warning.has_value());
}

// An edit refreshes the figures; one whose rule changed what else the form shows redraws it.
std::function<void(const QString&)> onEdit(DynamicEnvironmentCardsState* state, QWidget* form,
                                           std::function<bool(DynamicEnvironmentCardsState&)> rule = {}) {
  // The new text is ignored because the figures are computed from the state, so the field must
  // have stored it there before this runs. Without a rule, or when the rule returns false, the
  // widgets stay in place; a true result means that other parts of the form are out of date. The
  // raw form pointer is usable because the fields with this callback live inside that form.
  return [state, form, rule](const QString&) {
    if (!rule || !rule(*state)) {
      refreshFigures(form, *state);
      return;
    }
    state->notifyChanged();
  };
}

// Builds one box per entry of voucherYapeRows, each with its account chips, amount and reference.
// Structural changes and account taps write to the state and call notifyChanged; nothing is
// patched in the existing widgets, so indexes and headings are worked out anew on the next build.
QWidget* yapeSection(DynamicEnvironmentCardsState* state, const QStringList& choices, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor yape = QColor::fromRgba(SaleVoucher::methodColor(QStringLiteral("Yape")));
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 8);
  QWidget* addRow = FormButton::build({QStringLiteral("+ Otro Yape"), QStringLiteral("voucherAddYape"), PanelIcon::qrCode,
                                       yape, {}, true, true, isDark},
                                      [state, choices] {
                                        // addYapeRow works out the account and the amount still
                                        // open, so the state must hold the typed amounts of the
                                        // other rows by now.
                                        SaleVoucher::addYapeRow(*state, choices);
                                        state->notifyChanged();
                                      });
  addRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const qsizetype rows = state->voucherYapeRows.size();
  const QString heading = rows < 2 ? QStringLiteral("Cuenta de Yape del establecimiento (o + Otro Yape)")
                                   : QStringLiteral("Pagos con Yape (%1 Yapes registrados)").arg(rows);
  column->addLayout(FormLayout::heading(PanelIcon::qrCode, yape, heading, 11, colors.primary, addRow));

  for (int i = 0; i < rows; ++i) {
    auto* box = new PanelBox({isDark ? QColor(0xFF1F2226) : QColor(Qt::white), {}, PanelColors::alpha(yape, 0.3), 1, 10, {}});
    auto* rowColumn = new QVBoxLayout(box);
    rowColumn->setContentsMargins(8, 8, 8, 8);
    rowColumn->setSpacing(6);
    // This reference serves the building of the row. The callbacks below capture the index
    // instead, since a reference into the list could dangle once rows are added or removed.
    YapeRow& row = state->voucherYapeRows[i];
    auto* top = new QHBoxLayout;
    top->addWidget(FormText::line(QStringLiteral("YAPE #%1:").arg(i + 1), 10.5, 800, yape));
    top->addStretch(1);
    // A lone row has no close control: the Yape sub-form is meant to keep at least one row, and
    // selectMethod fills in the total only when there is exactly one.
    if (rows >= 2) {
      auto* remove = makeCloseControl(isDark, [state, i] {
        // Checked again at the time of the tap, because the list may have shrunk since this
        // control was drawn. Without it, a second tap could remove the last row or use an index
        // past the end.
        if (state->voucherYapeRows.size() < 2 || i >= state->voucherYapeRows.size()) return;
        state->voucherYapeRows.removeAt(i);
        state->notifyChanged();
      });
      remove->setObjectName(QStringLiteral("voucherYapeRemove_%1").arg(i));
      remove->setLook({PanelColors::alpha(QColor::fromRgba(kRed), 0.18), {}, Qt::transparent, 1, 12, {}});
      top->addWidget(remove);
    }
    rowColumn->addLayout(top);
    rowColumn->addWidget(horizontalStrip(FormChip::accountChips(choices, row.account,
                                                                QStringLiteral("voucherYapeAccount_%1_").arg(i), yape, isDark,
                                                                [state, i](const QString& choice) {
                                                                  // The same guard for a chip that outlives its row;
                                                                  // indexing past the end of a QList is undefined.
                                                                  if (i >= state->voucherYapeRows.size()) return;
                                                                  state->voucherYapeRows[i].account = choice;
                                                                  state->notifyChanged();
                                                                }),
                                         6));
    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(6);
    // Row amounts do not enter the sale total, so no refresh callback is passed. They are read by
    // the amount check and by the Yape clause of the command.
    inputs->addWidget(FormField::build(row.amountCtrl, {QStringLiteral("voucherYapeAmount_%1").arg(i),
                                                        QStringLiteral("Monto S/"), QStringLiteral("0.00"), {}, true, isDark}),
                      2);
    inputs->addWidget(FormField::build(row.refCtrl, {QStringLiteral("voucherYapeRef_%1").arg(i),
                                                     QString::fromUtf8("Titular / N° Op. o Celular (opc.)"), {}, {}, false,
                                                     isDark}),
                      3);
    rowColumn->addLayout(inputs);
    column->addWidget(box);
  }
  return section;
}

// The choices hold at least the fallback label, and reconcile has already set voucherPlinAccount
// to one of them, so a chip is marked from the first drawing on.
QWidget* plinSection(DynamicEnvironmentCardsState* state, const QStringList& choices, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor plin = QColor::fromRgba(kPlin);
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 8);
  column->addWidget(FormText::line(QStringLiteral("Cuenta Plin registrada en tu establecimiento:"), 11, 800, colors.primary));
  column->addWidget(FormLayout::chipFlow(FormChip::accountChips(choices, state->voucherPlinAccount,
                                                                QStringLiteral("voucherPlinAccount_"), plin, isDark,
                                                                [state](const QString& choice) {
                                                                  state->voucherPlinAccount = choice;
                                                                  state->notifyChanged();
                                                                })));
  // Shares opNumberCtrl and its object name with the bank sub-form. The two are never built
  // together, so the name stays unique within the form.
  column->addWidget(FormField::build(state->opNumberCtrl, {QStringLiteral("voucherOpNumber"),
                                                           QString::fromUtf8("N° Operación Plin (opcional)"), {}, {}, false,
                                                           isDark}));
  return section;
}

// Unlike Yape and Plin, the bank list has no fallback and may be empty. The section then shows a
// heading without a count, no rows, and the operation number field.
QWidget* bankSection(DynamicEnvironmentCardsState* state, const QList<BankChoice>& banks, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor blue = QColor::fromRgba(kBank);
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 6);
  const QString heading =
      banks.isEmpty() ? QStringLiteral("Transferencia Bancaria del establecimiento")
                      : QStringLiteral("Selecciona la Cuenta Bancaria del establecimiento (%1):").arg(banks.size());
  column->addLayout(FormLayout::heading(PanelIcon::wallet, blue, heading, 11, colors.primary));
  for (const BankChoice& bank : banks) {
    // An account that is not set compares unequal to each label, so no row is marked in that case.
    const bool chosen = state->voucherBankAccount == bank.label;
    // The callback copies the label by value: bank refers to an element of the caller's list,
    // which is gone by the time the row is tapped.
    column->addWidget(FormChip::buildChoiceRow(bank.label, QStringLiteral("voucherBank_") + bank.label, chosen, blue, isDark,
                                               [state, label = bank.label] {
                                                 state->voucherBankAccount = label;
                                                 state->notifyChanged();
                                               }));
  }
  column->addWidget(FormField::build(state->opNumberCtrl, {QStringLiteral("voucherOpNumber"),
                                                           QString::fromUtf8("N° Operación Bancaria (opcional)"), {}, {},
                                                           false, isDark}));
  return section;
}

// Takes the whole form, not just its own section, because an edit of the advance has to refresh
// the debt, the total and the warning, which sit in different parts of it.
QWidget* creditSection(DynamicEnvironmentCardsState* state, QWidget* form, bool isDark) {
  // The short "Crédito" is enough here, since methodColor recognises credit by its prefix.
  const QColor amber = QColor::fromRgba(SaleVoucher::methodColor(QString::fromUtf8("Crédito")));
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 8);
  column->addWidget(FormText::line(QString::fromUtf8("Venta al Crédito (En caso no paga hoy · pasa a Cuentas por Cobrar)"),
                                   11, 800, amber));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(FormField::build(state->creditAdvanceCtrl,
                                  {QStringLiteral("voucherCreditAdvance"), QStringLiteral("Adelanto hoy S/ (opc.)"),
                                   QStringLiteral("0.00"), {}, true, isDark},
                                  onEdit(state, form)),
                 1);
  auto* debt = new PanelBox({PanelColors::alpha(amber, 0.14), {}, PanelColors::alpha(amber, 0.4), 1, 10, {}});
  auto* debtColumn = new QVBoxLayout(debt);
  debtColumn->setContentsMargins(10, 6, 10, 6);
  debtColumn->addWidget(FormText::line(QStringLiteral("DEUDA PENDIENTE:"), 9.5, 800, amber));
  // Sets the first value; later edits overwrite it through the object name given on the next line.
  // With a total of 100 and an advance of 30 it shows 70.
  QLabel* amount = FormText::line(WrittenNumber::money(SaleVoucher::pendingDebt(*state)), 13, 900, amber);
  amount->setObjectName(QStringLiteral("voucherPendingDebt"));
  debtColumn->addWidget(amount);
  row->addWidget(debt, 1);
  column->addLayout(row);
  return section;
}

}  // namespace

namespace OperationViews {

// Builds the whole form anew from the state on each call. Callbacks capture pointers to the state
// and the controller, which must outlive the form, while the card is read during the build alone.
// Chips and buttons change the state and call notifyChanged; typed figures go through onEdit and
// are updated in place.
QWidget* interactiveVoucherBuilderSection(const InsightCardModel& card, const OperationViewContext& context) {
  DynamicEnvironmentCardsState* state = &context.state;
  ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor green = QColor::fromRgba(kGreen);
  // A card without an id counts as no card. The account pickers then receive null, the catalogue
  // is empty and the e-mail field is offered by default.
  const InsightCardModel* shown = card.id.isEmpty() ? nullptr : &card;

  const QList<BankChoice> banks = AccountPickers::currentBankChoices(shown);
  QStringList bankLabels;
  for (const BankChoice& bank : banks) bankLabels.append(bank.label);
  const VoucherAccounts accounts = SaleVoucher::accounts(AccountPickers::currentYapeOptions(shown),
                                                          AccountPickers::currentPlinOptions(shown), bankLabels);
  // Changes the state during a build, on purpose without notifyChanged, which would ask for
  // another redraw. It has to come before the sub-forms, whose chips are marked from the accounts
  // it settles.
  SaleVoucher::reconcile(*state, accounts);
  const bool quotation = SaleVoucher::isQuotation(state->docType);
  const double total = SaleVoucher::total(*state);

  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("interactiveVoucherBuilderSection"));
  auto* column = FormLayout::column(form, 10);

  column->addLayout(FormLayout::heading(
      PanelIcon::mic, green,
      QStringLiteral("Edita los campos aquí abajo o dicta todo por audio (cliente, producto, cantidad y precio)."), 10.5,
      colors.secondary));

  auto* kinds = new QHBoxLayout;
  kinds->setSpacing(6);
  for (const QString& kind : SaleVoucher::docTypes()) {
    kinds->addWidget(FormChip::build({kind, QStringLiteral("voucherDocType_") + kind, state->docType == kind, green, 0.16,
                                      isDark, true},
                                     [state, kind] {
                                       // The stored refusal was given for the previous kind and
                                       // could be wrong for the new one, so it is cleared with the
                                       // change; the live check then decides afresh.
                                       state->docType = kind;
                                       state->voucherError = std::nullopt;
                                       state->notifyChanged();
                                     }),
                     1);
  }
  column->addLayout(kinds);

  auto* customerRow = new QHBoxLayout;
  customerRow->setSpacing(8);
  // customerEdited may switch the document kind, which shows in the chips, labels and payment
  // part. In that case the form is redrawn; plain typing of a name just refreshes the figures.
  customerRow->addWidget(FormField::build(state->customer.label,
                                          {QStringLiteral("voucherCustomer"), QStringLiteral("Cliente (Nombre o DNI / RUC)"),
                                           QStringLiteral("Cliente Varios o DNI/RUC"), {}, false, isDark},
                                          onEdit(state, form, SaleVoucher::customerEdited)),
                         1);
  QWidget* addCustomer = FormButton::build({QStringLiteral("+ DNI/RUC"), QStringLiteral("voucherAddCustomer"),
                                            PanelIcon::personAdd, green, {}, true, true, isDark},
                                           [controller] {
                                             controller->openManualComposer(QStringLiteral("customer"));
                                           });
  customerRow->addWidget(addCustomer, 0, Qt::AlignBottom);
  column->addLayout(customerRow);

  const QList<CatalogueProduct> products = SaleVoucher::catalogue(shown);
  if (!products.isEmpty()) {
    QList<QWidget*> chips;
    // At most five products are offered; mid copes with a shorter list.
    for (const CatalogueProduct& product : products.mid(0, 5)) {
      // Compared with the product field rather than with a stored choice, so a name typed by hand
      // in other capitals marks its chip as well on the next build.
      const bool chosen = state->productCtrl.trimmed().compare(product.name, Qt::CaseInsensitive) == 0;
      chips.append(FormChip::build({product.name + QStringLiteral(" · S/") + NumberText::fixed(product.price, 0),
                                    QStringLiteral("voucherProduct_") + product.name, chosen, green, 0.16, isDark, false},
                                   [state, product] {
                                     // The tap sets name and price together, taking the price from
                                     // the product and not from the chip's label, which is
                                     // formatted differently. The quantity is left as it was.
                                     state->productCtrl = product.name;
                                     state->priceCtrl = WrittenNumber::plain(product.price, Kind::Price);
                                     state->notifyChanged();
                                   }));
    }
    column->addWidget(horizontalStrip(chips, 6, QStringLiteral("voucherCatalogue")));
  }

  // The empty callback is deliberate in effect: the product name plays no part in the total or the
  // rules, so typing it needs no refresh.
  column->addWidget(FormField::build(state->productCtrl,
                                     {QStringLiteral("voucherProduct"),
                                      quotation ? QStringLiteral("Producto o Servicio a cotizar")
                                                : QStringLiteral("Producto o Servicio a facturar"),
                                      {}, {}, false, isDark},
                                     {}));

  auto* quantityRow = new QHBoxLayout;
  quantityRow->setSpacing(6);
  // The form is rebuilt after each tap, under the pointer: every quick tap still counts.
  const auto stepper = [](PanelTapTarget* chip) {
    FreshControlGuard::countRepeatedTaps(chip);
    return chip;
  };
  quantityRow->addWidget(stepper(FormChip::build({QString::fromUtf8("−"), QStringLiteral("voucherQuantityMinus"), false, green,
                                                  0.16, isDark, false},
                                                 [state] {
                                                   // One unit is the least the form allows; a tap at 1
                                                   // does nothing and causes no redraw.
                                                   if (state->quantity <= 1) return;
                                                   --state->quantity;
                                                   state->notifyChanged();
                                                 })),
                         0, Qt::AlignBottom);
  // Created before the quantity label, although it stands last in the row, because matchInputBox
  // needs the finished field to align the label with.
  QWidget* price = FormField::build(state->priceCtrl,
                                    {QStringLiteral("voucherPrice"), QStringLiteral("Precio Unit. (S/)"),
                                     QStringLiteral("0.00"), {}, true, isDark},
                                    onEdit(state, form));
  QLabel* quantity =
      FormText::line(QStringLiteral("Cant: ") + WrittenNumber::grouped(state->quantity, Kind::Quantity), 11.5, 800, colors.primary);
  quantity->setObjectName(QStringLiteral("voucherQuantity"));
  FormField::matchInputBox(quantity, price);
  quantityRow->addWidget(quantity, 0, Qt::AlignBottom);
  quantityRow->addWidget(stepper(FormChip::build({QStringLiteral("+"), QStringLiteral("voucherQuantityPlus"), false, green,
                                                  0.16, isDark, false},
                                                 [state] {
                                                   // No upper bound is set here; the rule on the total
                                                   // catches excess. At a price of 100 and without kept
                                                   // lines, 5000 units still pass and 5001 are refused.
                                                   ++state->quantity;
                                                   state->notifyChanged();
                                                 })),
                         0, Qt::AlignBottom);
  quantityRow->addWidget(price, 1);
  column->addLayout(quantityRow);
  // The pre-sale's other lines go back with the update as they are.
  for (const VoucherLine& line : state->keptLines) {
    QLabel* kept = FormText::line(QStringLiteral("+ ") + WrittenNumber::grouped(line.quantity, Kind::Quantity) +
                                      QString::fromUtf8(" × ") + line.name + QStringLiteral(" · S/ ") +
                                      WrittenNumber::grouped(line.price, Kind::Price),
                                  10.5, 700, colors.primary);
    kept->setObjectName(QStringLiteral("voucherKeptLine"));
    column->addWidget(kept);
  }

  // A quotation has no payment part, in line with previewCommand and amountRefusal, which skip
  // payment for it. The chosen method stays in the state and shows again when the kind changes
  // back.
  if (!quotation) {
    column->addWidget(FormText::line(QStringLiteral("Condición / Medio de Pago:"), 11, 800, colors.primary));
    QList<QWidget*> methodChips;
    for (const QString& method : SaleVoucher::paymentMethods()) {
      methodChips.append(FormChip::build({method, QStringLiteral("voucherMethod_") + method, state->paymentMethod == method,
                                          QColor::fromRgba(SaleVoucher::methodColor(method)), 0.22, isDark, false},
                                         [state, method] {
                                           // selectMethod comes before the redraw, so that the
                                           // sub-form opens with the total already written into a
                                           // lone Yape row.
                                           SaleVoucher::selectMethod(*state, method);
                                           state->notifyChanged();
                                         }));
    }
    column->addWidget(FormLayout::chipFlow(methodChips));

    const QString& method = state->paymentMethod;
    // Picks the sub-form of the chosen method. "Efectivo" and "Tarjeta" match no branch and show
    // just the chips. Credit is matched by prefix, the others by the exact text from
    // paymentMethods.
    if (method == QLatin1String("Yape")) {
      column->addWidget(tinted(yapeSection(state, accounts.yape, isDark), SaleVoucher::methodColor(method), isDark,
                               QStringLiteral("voucherMethodSection")));
    } else if (method == QLatin1String("Plin")) {
      column->addWidget(tinted(plinSection(state, accounts.plin, isDark), kPlin, isDark, QStringLiteral("voucherMethodSection")));
    } else if (method == QLatin1String("Transferencia")) {
      column->addWidget(tinted(bankSection(state, banks, isDark), kBank, isDark, QStringLiteral("voucherMethodSection")));
    } else if (SaleVoucher::isCredit(method)) {
      column->addWidget(tinted(creditSection(state, form, isDark), SaleVoucher::methodColor(method), isDark,
                               QStringLiteral("voucherMethodSection")));
    }
  }

  // Has no effect on the figures, so it needs no callback; the text is read from the state when
  // the command is built.
  column->addWidget(FormField::build(state->observationCtrl, {QStringLiteral("voucherObservation"),
                                                              QString::fromUtf8("Observación / Glosa (opcional)"), {}, {},
                                                              false, isDark}));

  // Without a card, or with card data that is no object, the field is shown. The tests before the
  // last dereference protect it from a missing value.
  const bool emailEnabled =
      !(shown && shown->customerData && shown->customerData->is_object()) || DocumentFields::emailEnabled(*shown->customerData);
  if (emailEnabled) {
    auto* emailRow = new QHBoxLayout;
    emailRow->setSpacing(8);
    // emailEdited asks for a redraw when the at sign comes or goes, which is what recolours the
    // mark beside the field.
    QWidget* email = FormField::build(state->customer.email,
                                      {QStringLiteral("voucherEmail"),
                                       QStringLiteral("Correo del cliente (opcional, para enviar comprobante)"),
                                       QStringLiteral("cliente@ejemplo.pe"), {}, false, isDark},
                                      onEdit(state, form, SaleVoucher::emailEdited));
    auto* at = FormText::line(QStringLiteral("@"), 14, 900, state->customer.sendEmail ? green : colors.secondary);
    at->setObjectName(QStringLiteral("voucherEmailMark"));
    FormField::matchInputBox(at, email);
    emailRow->addWidget(at, 0, Qt::AlignBottom);
    emailRow->addWidget(email, 1);
    column->addLayout(emailRow);
  }

  {
    // Built on every pass, even with nothing to warn about, because refreshFigures can show or
    // hide an existing box but does not create one.
    const QColor red = QColor::fromRgba(kRed);
    auto* box = new PanelBox({PanelColors::alpha(red, isDark ? 0.16 : 0.08), {}, PanelColors::alpha(red, 0.5), 1, 10, {}});
    box->setObjectName(QStringLiteral("voucherWarning"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    row->addWidget(new PanelIconView(PanelIcon::bellRinging, red, 15), 0, Qt::AlignTop);
    row->addWidget(FormText::line({}, 10.5, 800, red), 1);
    // Item 1 is the text, after the icon at 0. A widget inserted ahead of it would receive this
    // name instead, and the warning text would no longer be found.
    row->itemAt(1)->widget()->setObjectName(QStringLiteral("voucherWarningText"));
    column->addWidget(box);
  }

  auto* footer = new QHBoxLayout;
  footer->setSpacing(8);
  auto* totals = new QVBoxLayout;
  totals->setSpacing(0);
  totals->addWidget(FormText::line(quotation ? QStringLiteral("TOTAL COTIZADO") : QStringLiteral("TOTAL PRELIMINAR"), 9, 800,
                                   colors.secondary));
  QLabel* totalLine = FormText::line(WrittenNumber::money(total), 16, 900, colors.primary);
  totalLine->setObjectName(QStringLiteral("voucherTotal"));
  totals->addWidget(totalLine);
  footer->addLayout(totals, 1);
  // Read once per build, so the button's state changes with the next redraw and not by itself.
  const bool enabled = !FormActions::processing(*controller);
  // Going back makes sense only while a shown pre-sale is being changed; the same flag turns the
  // main button's label into "Actualizar Vista Previa".
  if (state->modifyingPreview) {
    footer->addWidget(FormButton::build({QStringLiteral("Volver"), QStringLiteral("voucherBack"), PanelIcon::close, green, {},
                                         true, true, isDark},
                                        [state] {
                                          CustomerOnForm::backToPreview(*state);
                                          state->notifyChanged();
                                        }));
  }
  // The + operators bind tighter than the conditional, so the document kind and the closing
  // bracket belong to the second label alone.
  const QString mainLabel = state->modifyingPreview ? QStringLiteral("Actualizar Vista Previa")
                                                    : QStringLiteral("Ver Vista Previa (") + state->docType + QLatin1Char(')');
  // The accounts are captured by copy because the local variable ends with this function. They are
  // the ones the form was drawn with, so the command names accounts the user could see.
  footer->addWidget(FormButton::build({mainLabel, QStringLiteral("voucherPreview"), PanelIcon::eye, green,
                                       QColor::fromRgba(kGreenDeep), false, enabled, isDark},
                                      [state, controller, form, accounts] {
                                        // Takes the focus from the field being edited first, so
                                        // that whatever it does on losing focus is done before the
                                        // state is read. focusWidget returns null when no field
                                        // has had the focus.
                                        if (QWidget* focused = form->focusWidget()) focused->clearFocus();
                                        const CommandOutcome outcome = SaleVoucher::requestPreview(*state, accounts);
                                        // A refusal keeps the user in the form: it is stored for
                                        // the warning box, and the redraw shows it through
                                        // refreshFigures. Nothing is sent and modifyingPreview
                                        // stays set, so "Volver" remains available.
                                        if (outcome.refusal) {
                                          state->voucherError = outcome.refusal;
                                          state->notifyChanged();
                                          return;
                                        }
                                        // Reached only past the refusal check, so an update that
                                        // was turned down does not lose its editing mode. The
                                        // command can be dereferenced here because requestPreview
                                        // gives either a refusal or a command.
                                        state->modifyingPreview = false;
                                        FormActions::leavePanelAndSend(*state, *controller, *outcome.command);
                                      }));
  column->addLayout(footer);
  // Must follow the last addLayout: widgets in a nested layout get their parent when that layout
  // joins the form's own, and findChild would miss the total before that. This call also decides
  // whether the warning box is visible at first.
  refreshFigures(form, *state);
  return form;
}

}  // namespace OperationViews
