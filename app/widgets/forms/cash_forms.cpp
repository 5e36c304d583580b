// The cash drawer's opening and closing forms.
#include "widgets/forms/cash_commands.h"
#include "widgets/forms/form_actions.h"
#include "widgets/forms/form_button.h"
#include "widgets/forms/form_chip.h"
#include "widgets/forms/form_field.h"
#include "widgets/forms/form_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/operation_views.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr unsigned kGreen = 0xFF2A9D5C;
constexpr unsigned kGreenDeep = 0xFF1E7242;
constexpr unsigned kAmber = 0xFFF59E0B;

// Both the first build and the later restyling while typing take their spec from here, so a chip
// looks the same either way. The typed text is a parameter because the typing handler passes the
// text it was just given. Amount "200.00" gives the label "S/200" and the object name
// "cashQuick_200.00".
FormChipSpec quickAmountChip(const QString& amount, const QString& typed, bool isDark) {
  return {CashCommands::quickAmountLabel(amount), QStringLiteral("cashQuick_") + amount,
          CashCommands::isQuickAmountMarked(typed, amount), QColor::fromRgba(kGreen), 0.16, isDark, true};
}

}  // namespace

namespace OperationViews {

// Builds the form from the state's current amount and error. Taps on a chip and refusals change
// the state and call notifyChanged, while typing updates the existing widgets directly.
QWidget* interactiveCashOpenSection(const OperationViewContext& context) {
  // The handlers below keep these two pointers after this call returns, so the state and the
  // controller must outlive the form. The context itself is not captured.
  DynamicEnvironmentCardsState* state = &context.state;
  const ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);

  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("interactiveCashOpenSection"));
  auto* column = FormLayout::column(form, 10);
  column->addWidget(
      FormText::line(QStringLiteral("Selecciona un monto rápido o escribe el saldo inicial en efectivo:"), 11, 600,
                     colors.secondary));

  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  // Same order as quickAmounts(), since the typing handler finds a chip's amount by its index.
  // QPointer becomes null when a chip is destroyed, which the handler tests before touching it.
  QList<QPointer<PanelTapTarget>> chipViews;
  for (const QString& amount : CashCommands::quickAmounts()) {
    PanelTapTarget* chip = FormChip::build(quickAmountChip(amount, state->cashOpenAmountCtrl, isDark), [state, amount] {
      // Stores the amount's full text, not its label: the S/200 chip writes "200.00", which is the
      // text that marks this chip when the form is built again. An earlier refusal no longer fits
      // the new amount, so it goes too.
      state->cashOpenAmountCtrl = amount;
      state->cashOpenError = std::nullopt;
      state->notifyChanged();
    });
    chipViews.append(chip);
    chips->addWidget(chip, 1);
  }
  column->addLayout(chips);

  column->addWidget(FormField::build(
      state->cashOpenAmountCtrl,
      {QStringLiteral("cashOpenAmount"), QStringLiteral("Monto inicial de apertura (S/)"), QStringLiteral("0.00"), {},
       true, isDark},
      [state, chipViews, isDark, form](const QString& typed) {
        // The chips follow the typing in place: a rebuild would take the keyboard away.
        for (int i = 0; i < chipViews.size(); ++i) {
          // Every chip is restyled, so the one marked before loses its mark: going from "200.00"
          // to "200.0" leaves none marked.
          if (chipViews[i]) FormChip::setSelected(chipViews[i], quickAmountChip(CashCommands::quickAmounts()[i], typed, isDark));
        }
        // The state is cleared along with the label; otherwise the next build would show the old
        // refusal again.
        if (state->cashOpenError) {
          state->cashOpenError = std::nullopt;
          // Found by the object name given to the error line below, so the two names must stay
          // equal. There may be no such label, hence the test.
          if (auto* error = form->findChild<QLabel*>(QStringLiteral("cashOpenError"))) error->hide();
        }
      }));
  // The line is created only when an error is set at build time, so a new refusal needs
  // notifyChanged to appear.
  if (state->cashOpenError) column->addWidget(FormText::errorLine(*state->cashOpenError, QStringLiteral("cashOpenError")));

  column->addWidget(FormButton::build(
      // Like every button that sends an order: a second press while the first runs would open twice.
      {QStringLiteral("Abrir Caja Ahora"), QStringLiteral("cashOpenButton"), PanelIcon::lockOpen, QColor::fromRgba(kGreen),
       QColor::fromRgba(kGreenDeep), false, !FormActions::processing(*controller), isDark},
      [state, controller] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        const CommandOutcome outcome = CashCommands::openCommand(state->cashOpenAmountCtrl);
        // A repeated press with the same bad text gives an equal refusal and causes no further
        // update. An accepted amount has no refusal, so this also clears one left from before.
        if (outcome.refusal != state->cashOpenError) {
          state->cashOpenError = outcome.refusal;
          state->notifyChanged();
        }
        // Empty after a refusal, so nothing is sent then. The hand-opened panel is left as it is,
        // unlike in the closing form.
        if (outcome.command) FormActions::send(*controller, *outcome.command);
      }));
  return form;
}

// Nothing is typed here, so there is no refusal to show: each button sends a fixed text, after
// leaving the hand-opened panel.
QWidget* interactiveCashCloseSection(const OperationViewContext& context) {
  DynamicEnvironmentCardsState* state = &context.state;
  const ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor amber = QColor::fromRgba(kAmber);
  // Read once for both buttons while building; the press handlers do not ask again, so the buttons
  // follow a running turn only through a new build.
  const bool enabled = !FormActions::processing(*controller);

  auto* form = new PanelBox({PanelColors::alpha(amber, isDark ? 0.08 : 0.05), {}, PanelColors::alpha(amber, 0.45), 1.2, 14, {}});
  form->setObjectName(QStringLiteral("interactiveCashCloseSection"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(10);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  auto* tile = new PanelBox({amber, {}, Qt::transparent, 1, 10, {}});
  tile->setFixedSize(34, 34);
  auto* tileLayout = new QHBoxLayout(tile);
  // The 34 px tile less 8 px on each side leaves exactly the 18 px of the icon.
  tileLayout->setContentsMargins(8, 8, 8, 8);
  tileLayout->addWidget(new PanelIconView(PanelIcon::lockClock, Qt::white, 18));
  heading->addWidget(tile, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(FormText::line(QStringLiteral("Cierre y Arqueo de Caja Chica"), 13, 900, colors.primary));
  texts->addWidget(FormText::line(QStringLiteral("Cuadra efectivo, Yape, Plin, tarjetas y egresos del turno"), 10.5, 600,
                                  colors.secondary));
  heading->addLayout(texts, 1);
  column->addLayout(heading);

  // Outlined, so FormButton draws no fill and the end colour can stay empty. The filled button
  // below is the one that closes the drawer.
  column->addWidget(FormButton::build(
      {QStringLiteral("Ver cuadre actual"), QStringLiteral("cashSummaryButton"), PanelIcon::eye, amber, {}, true, enabled,
       isDark},
      [state, controller] { FormActions::leavePanelAndSend(*state, *controller, CashCommands::summaryCommand()); }));
  column->addWidget(FormButton::build(
      {QStringLiteral("Cerrar Caja y Generar Arqueo Ahora"), QStringLiteral("cashCloseButton"), PanelIcon::lockClock, amber,
       QColor(0xFFD97706), false, enabled, isDark},
      [state, controller] { FormActions::leavePanelAndSend(*state, *controller, CashCommands::closeCommand()); }));
  return form;
}

}  // namespace OperationViews
