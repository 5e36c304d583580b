// The payment record form: customer and amount, the method chips, the method's account section
// (Yape split rows, Plin or bank account), "Ver deudores" and "Registrar Cobro".
#include "widgets/forms/account_pickers.h"
#include "widgets/forms/form_actions.h"
#include "widgets/forms/form_button.h"
#include "widgets/forms/form_chip.h"
#include "widgets/forms/form_field.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/forms/payment_record.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The same violet that methodColor returns for methods it does not name.
constexpr unsigned kViolet = 0xFF8B5CF6;
// Has to equal methodColor for Yape: the box around the section is tinted from that function, the
// rows inside it from this constant.
constexpr unsigned kYapeColor = 0xFF7C3AED;

// Having no accounts takes precedence over the number of rows. With accounts, one row gets the
// singular heading and three rows give "Cobro con 3 Yapes registrados".
QString yapeHeading(const QStringList& options, qsizetype rows) {
  if (options.isEmpty()) return QStringLiteral("Cuenta de Yape del establecimiento");
  if (rows < 2) return QStringLiteral("Cuenta Yape registrada en tu sucursal:");
  return QStringLiteral("Cobro con %1 Yapes registrados").arg(rows);
}

// Draws one box per Yape row in the state. It works with an empty option list too: the account
// chips are then left out, but the reference inputs remain.
QWidget* yapeSection(DynamicEnvironmentCardsState* state, const QStringList& options, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor yape = QColor::fromRgba(kYapeColor);
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 8);
  // The handler keeps its own copy of the options, as it runs long after this call has returned.
  QWidget* addRow = FormButton::build({QStringLiteral("+ Otro Yape"), QStringLiteral("paymentAddYape"), PanelIcon::qrCode,
                                       yape, {}, false, true, isDark},
                                      [state, options] {
                                        // The row is added and the old error dropped before the
                                        // notification, so the next draw shows both changes
                                        // together.
                                        PaymentRecord::addYapeRow(*state, options);
                                        state->paymentError = std::nullopt;
                                        state->notifyChanged();
                                      });
  addRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QHBoxLayout* heading = FormLayout::heading(PanelIcon::qrCode, yape, yapeHeading(options, state->paymentYapeRows.size()),
                                             11, colors.primary, addRow);
  column->addLayout(heading);

  // A lone row gets no amount input and no remove control, because PaymentRecord keeps its amount
  // in step with the total typed above.
  const bool split = state->paymentYapeRows.size() >= 2;
  // The handlers below remember a row by its index, which holds only while the list stays as
  // drawn. Removing row 1 of three moves row 2 into its place, so code that adds or removes rows
  // must notify afterwards.
  for (int i = 0; i < state->paymentYapeRows.size(); ++i) {
    auto* box = new PanelBox({isDark ? QColor(0xFF1F2226) : QColor(Qt::white), {}, PanelColors::alpha(yape, 0.3), 1, 10, {}});
    auto* rowColumn = new QVBoxLayout(box);
    rowColumn->setContentsMargins(8, 8, 8, 8);
    rowColumn->setSpacing(6);
    // A reference into the state's list, not a copy, so the fields are built on the stored strings
    // themselves. Adding or removing rows can move the storage, so it must not be kept for later.
    YapeRow& row = state->paymentYapeRows[i];
    if (!options.isEmpty()) {
      rowColumn->addWidget(FormLayout::chipFlow(FormChip::accountChips(
          options, row.account, QStringLiteral("paymentYapeAccount_%1_").arg(i), yape, isDark,
          [state, i](const QString& option) {
            // Goes back through the state and the index instead of capturing the row reference,
            // which may no longer be valid by the time of a tap.
            state->paymentYapeRows[i].account = option;
            state->notifyChanged();
          })));
    }
    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(6);
    const auto clearError = [state](const QString&) { state->paymentError = std::nullopt; };
    if (split) {
      inputs->addWidget(FormField::build(row.amountCtrl,
                                         {QStringLiteral("paymentYapeAmount_%1").arg(i), {}, QStringLiteral("Monto S/"),
                                          {}, true, isDark},
                                         clearError),
                        2);
    }
    inputs->addWidget(FormField::build(row.refCtrl,
                                       {QStringLiteral("paymentYapeRef_%1").arg(i), {},
                                        QString::fromUtf8("N° Operación / Titular (opc.)"), {}, false, isDark}),
                      3);
    if (split) {
      auto* remove = makeCloseControl(isDark, [state, i] {
        // At least one row has to remain: the lone row is the one that takes the total. The check
        // is repeated at the time of the tap, since the list may have shrunk after this control
        // was drawn.
        if (state->paymentYapeRows.size() < 2) return;
        state->paymentYapeRows.removeAt(i);
        state->notifyChanged();
      });
      remove->setObjectName(QStringLiteral("paymentYapeRemove_%1").arg(i));
      remove->setLook({PanelColors::alpha(QColor(0xFFEF4444), 0.18), {}, Qt::transparent, 1, 12, {}});
      inputs->addWidget(remove, 0, Qt::AlignVCenter);
    }
    rowColumn->addLayout(inputs);
    column->addWidget(box);
  }
  return section;
}

// Called only when there are Plin accounts. By then reconcile has made the stored account one of
// the options, so it has a chip among them.
QWidget* plinSection(DynamicEnvironmentCardsState* state, const QStringList& options, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor plin = QColor::fromRgba(PaymentRecord::methodColor(QStringLiteral("Plin")));
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 8);
  column->addWidget(FormText::line(QStringLiteral("Cuenta Plin registrada en tu sucursal:"), 11, 800, colors.primary));
  column->addWidget(FormLayout::chipFlow(FormChip::accountChips(options, state->paymentPlinAccount,
                                                                QStringLiteral("paymentPlinAccount_"), plin, isDark,
                                                                [state](const QString& option) {
                                                                  state->paymentPlinAccount = option;
                                                                  state->notifyChanged();
                                                                })));
  // Bound to the same string as the bank section's input, so a number typed here is still there
  // after switching to Transferencia. Only one of the two sections is built at a time, which keeps
  // the shared object name unique in the form.
  column->addWidget(FormField::build(state->paymentOpNumberCtrl,
                                     {QStringLiteral("paymentOpNumber"), {}, QString::fromUtf8("N° Operación Plin (opcional)"),
                                      {}, false, isDark}));
  return section;
}

// The caller skips this section when there are no banks, so the count in the heading is at least
// 1.
QWidget* bankSection(DynamicEnvironmentCardsState* state, const QList<BankChoice>& banks, bool isDark) {
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor blue = QColor::fromRgba(PaymentRecord::methodColor(QStringLiteral("Transferencia")));
  auto* section = new QWidget;
  auto* column = FormLayout::column(section, 6);
  QHBoxLayout* heading = FormLayout::heading(
      PanelIcon::wallet, blue, QStringLiteral("Selecciona la cuenta bancaria del establecimiento (%1):").arg(banks.size()),
      11, colors.primary);
  column->addLayout(heading);
  for (const BankChoice& bank : banks) {
    // A bank is known by its label alone, in the state as well as in the command, so labels have
    // to be distinct for a single row to be marked. An unset choice equals no label.
    const bool chosen = state->paymentBankAccount == bank.label;
    column->addWidget(FormChip::buildChoiceRow(bank.label, QStringLiteral("paymentBank_") + bank.label, chosen, blue, isDark,
                                               [state, label = bank.label] {
                                                 // The label is copied because the list of banks
                                                 // belongs to the caller and is gone when the row is
                                                 // tapped.
                                                 state->paymentBankAccount = label;
                                                 state->notifyChanged();
                                               }));
  }
  column->addWidget(FormField::build(state->paymentOpNumberCtrl,
                                     {QStringLiteral("paymentOpNumber"), {}, QString::fromUtf8("N° Operación Bancaria (opcional)"),
                                      {}, false, isDark}));
  return section;
}

}  // namespace

namespace OperationViews {

// Gathers the account options, settles the stored choices against them and then builds the form
// from the state. The inputs and chips write back to that state, and the record button turns it
// into a command when pressed. The card may be null, as the hub passes it on unchanged.
QWidget* interactivePaymentRecordSection(const InsightCardModel* card, const OperationViewContext& context) {
  DynamicEnvironmentCardsState* state = &context.state;
  const ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor violet = QColor::fromRgba(kViolet);

  const QStringList yapeOptions = AccountPickers::currentYapeOptions(card);
  const QStringList plinOptions = AccountPickers::currentPlinOptions(card);
  const QList<BankChoice> banks = AccountPickers::currentBankChoices(card);
  // Bank labels start empty and are filled from the choices, since the payment rules need only the
  // labels and not the whole BankChoice.
  PaymentAccounts accounts{yapeOptions, plinOptions, {}};
  for (const BankChoice& bank : banks) accounts.bankLabels.append(bank.label);
  // Has to come before the chips and rows are made, because they read the chosen accounts to
  // decide which one is marked. It sends no notification, so settling the choices while drawing
  // does not ask for another draw.
  PaymentRecord::reconcile(*state, accounts);

  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("interactivePaymentRecordSection"));
  auto* column = FormLayout::column(form, 10);

  QHBoxLayout* heading = FormLayout::heading(PanelIcon::payments, violet,
                                             QStringLiteral("Registrar Cobro de Deuda o Abono Rápido"), 13, colors.primary);
  column->addLayout(heading);

  // Removes the error while the user is typing. It hides the line directly instead of notifying,
  // so an edit does not ask for a redraw of the form being typed in. With no error stored it
  // returns at once.
  const auto clearError = [state, form] {
    if (!state->paymentError) return;
    state->paymentError = std::nullopt;
    // Looked up by name when the edit happens, because the error line is added further down and
    // may not exist at all.
    if (auto* error = form->findChild<QLabel*>(QStringLiteral("paymentError"))) error->hide();
  };
  auto* inputs = new QHBoxLayout;
  inputs->setSpacing(8);
  inputs->addWidget(FormField::build(state->paymentCustomerCtrl,
                                     {QStringLiteral("paymentCustomer"), {}, QString::fromUtf8("Cliente o N° Comprobante"),
                                      {}, false, isDark},
                                     [clearError](const QString&) { clearError(); }),
                    3);
  inputs->addWidget(FormField::build(state->paymentAmountCtrl,
                                     {QStringLiteral("paymentAmount"), {}, QStringLiteral("0.00"), QStringLiteral("S/ "),
                                      true, isDark},
                                     [state, clearError](const QString&) {
                                       // Reads the total from the state and ignores the text
                                       // passed to the handler, so the field must have stored the
                                       // edit before it calls this.
                                       PaymentRecord::amountEdited(*state);
                                       clearError();
                                     }),
                    2);
  column->addLayout(inputs);

  QList<QWidget*> methodChips;
  for (const QString& method : PaymentRecord::methods()) {
    methodChips.append(FormChip::build({method, QStringLiteral("paymentMethod_") + method,
                                        state->paymentFormMethod == method,
                                        QColor::fromRgba(PaymentRecord::methodColor(method)), 0.22, isDark, false},
                                       [state, method] {
                                         // Runs before the notification, so a lone Yape row
                                         // already has the total when its section is drawn.
                                         PaymentRecord::selectMethod(*state, method);
                                         state->paymentError = std::nullopt;
                                         state->notifyChanged();
                                       }));
  }
  column->addWidget(FormLayout::chipFlow(methodChips));

  const QString& method = state->paymentFormMethod;
  // Stays null for Efectivo and Tarjeta, and for Plin or Transferencia without accounts. Yape gets
  // a section even without accounts, since its rows also carry the references.
  QWidget* section = nullptr;
  if (method == QLatin1String("Yape")) {
    section = yapeSection(state, yapeOptions, isDark);
  } else if (method == QLatin1String("Plin") && !plinOptions.isEmpty()) {
    section = plinSection(state, plinOptions, isDark);
  } else if (method == QLatin1String("Transferencia") && !banks.isEmpty()) {
    section = bankSection(state, banks, isDark);
  }
  if (section) {
    // The tint follows the method, so the box matches the colour of the chosen chip.
    const QColor tint = QColor::fromRgba(PaymentRecord::methodColor(method));
    auto* box = new PanelBox({PanelColors::alpha(tint, isDark ? 0.12 : 0.07), {}, PanelColors::alpha(tint, 0.35), 1, 12, {}});
    box->setObjectName(QStringLiteral("paymentMethodSection"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    boxLayout->addWidget(section);
    column->addWidget(box);
  }

  // The object name must stay the one that clearError searches for, or the line would remain
  // visible during typing.
  if (state->paymentError) column->addWidget(FormText::errorLine(*state->paymentError, QStringLiteral("paymentError")));

  // Read once per build, so a change in processing shows on these two buttons at the next draw.
  // The button that adds a Yape row does not depend on it.
  const bool enabled = !FormActions::processing(*controller);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // Sends a fixed question and uses none of the form's fields, so it works with an empty form.
  buttons->addWidget(FormButton::build({QStringLiteral("Ver deudores"), QStringLiteral("paymentDebtors"), PanelIcon::people,
                                        violet, {}, true, enabled, isDark},
                                       [state, controller] {
                                         FormActions::leavePanelAndSend(*state, *controller,
                                                                        PaymentRecord::debtorsQuestion());
                                       }),
                     1);
  // The accounts are copied into the handler because the local is gone by the time of a tap. The
  // state is read through its pointer, so the command reflects what the fields hold at that
  // moment.
  buttons->addWidget(FormButton::build({QStringLiteral("Registrar Cobro"), QStringLiteral("paymentRecord"),
                                        PanelIcon::verified, violet, {}, false, enabled, isDark},
                                       [state, controller, accounts] {
                                         const CommandOutcome outcome = PaymentRecord::command(*state, accounts);
                                         // A refusal is stored and announced so that the form is
                                         // drawn with it, and the panel stays. With neither
                                         // refusal nor command, as for an empty customer, the tap
                                         // has no effect.
                                         if (outcome.refusal) {
                                           state->paymentError = outcome.refusal;
                                           state->notifyChanged();
                                         } else if (outcome.command) {
                                           // Cleared before leaving, so an error from an earlier
                                           // attempt does not stay in the state after the command
                                           // goes out.
                                           state->paymentError = std::nullopt;
                                           FormActions::leavePanelAndSend(*state, *controller, *outcome.command);
                                         }
                                       }),
                     2);
  column->addLayout(buttons);
  return form;
}

}  // namespace OperationViews
