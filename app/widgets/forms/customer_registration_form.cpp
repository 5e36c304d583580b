// The customer registration form: not-found line, kind chips, document-type line, number and name
// fields, the inline refusal and "Verificar y Registrar Cliente".
#include "widgets/forms/customer_registration.h"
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
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr unsigned kGreen = 0xFF2A9D5C;
constexpr unsigned kGreenDeep = 0xFF1E7242;

// An edit that changes what the form shows redraws it.
std::function<void(const QString&)> redrawWhen(DynamicEnvironmentCardsState* state,
                                                bool (*rule)(DynamicEnvironmentCardsState&)) {
  // The edited text is ignored because the rules read the state, so the field must have stored it
  // there before this runs. The rule's result decides on the redraw: typing that changes neither
  // kind nor error leaves the widgets, and with them the keyboard focus, alone.
  return [state, rule](const QString&) {
    if (rule(*state)) state->notifyChanged();
  };
}

}  // namespace

namespace OperationViews {

// Builds the form from the state alone; CustomerRegistration holds the rules, and the handlers
// here apply them and announce the change. The handlers keep pointers to the state and the
// controller, which must outlive the form.
QWidget* interactiveCustomerRegistrationSection(const InsightCardModel& card, const OperationViewContext& context) {
  DynamicEnvironmentCardsState* state = &context.state;
  const ResponseAreaController* controller = &context.controller;
  const bool isDark = context.isDark;
  const PanelColors colors = PanelColors::forMode(isDark);
  const QColor green = QColor::fromRgba(kGreen);
  // A reference into the static list of kinds, so it holds for the whole build. It chooses the
  // labels, the keyboard and whether there is a number field.
  const DocumentKind& kind = CustomerRegistration::kind(state->customerDocType);

  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("interactiveCustomerRegistrationSection"));
  auto* column = FormLayout::column(form, 10);

  // A card without an id counts as no card, and notFoundLine answers null with an empty text.
  const QString notFound = CustomerRegistration::notFoundLine(card.id.isEmpty() ? nullptr : &card);
  if (!notFound.isEmpty()) {
    QWidget* line = FormText::line(notFound, 11, 600, colors.primary);
    line->setObjectName(QStringLiteral("customerNotFound"));
    column->addWidget(line);
  }

  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  // One chip per kind in the list, so a new kind appears here without a change to this loop. The
  // handler copies the id and so does not depend on the loop's entry.
  for (const DocumentKind& entry : CustomerRegistration::kinds()) {
    chips->addWidget(FormChip::build({entry.chipLabel, QStringLiteral("customerKind_") + entry.id,
                                      entry.id == state->customerDocType, green, 0.16, isDark, true},
                                     [state, id = entry.id] {
                                       // The rule may also fill or clear the number and drops the
                                       // error. One notification after it covers all of these
                                       // changes.
                                       CustomerRegistration::chipTapped(*state, id);
                                       state->notifyChanged();
                                     }),
                     1);
  }
  column->addLayout(chips);

  auto* band = new PanelBox({PanelColors::alpha(green, isDark ? 0.16 : 0.09), {}, Qt::transparent, 1, 9, {}});
  band->setObjectName(QStringLiteral("customerDocTypeLine"));
  auto* bandLayout = new QVBoxLayout(band);
  bandLayout->setContentsMargins(10, 7, 10, 7);
  bandLayout->addLayout(FormLayout::heading(PanelIcon::receipt, green, kind.docTypeLine, 10.5, isDark ? QColor(0xFF86EFAC) : QColor(kGreenDeep)));
  column->addWidget(band);

  const QString numberField = QStringLiteral("customerDocNumber");
  const QString nameField = QStringLiteral("customerName");
  // Sin DNI has no number label and so no field; chipTapped has already put the zeros into the
  // state.
  if (!kind.numberLabel.isEmpty()) {
    column->addWidget(FormField::build(state->docNumberCtrl,
                                       {numberField, kind.numberLabel, kind.numberExample, {}, kind.numericKeyboard, isDark},
                                       redrawWhen(state, CustomerRegistration::numberEdited)));
  }
  // Shown for every kind, with a label that says whether the name is optional. Editing it can
  // remove the error line but does not change the kind.
  column->addWidget(FormField::build(state->customerNameCtrl, {nameField, kind.nameLabel, {}, {}, false, isDark},
                                     redrawWhen(state, CustomerRegistration::nameEdited)));
  // Built only while a refusal is stored, just above the button that caused it.
  if (state->registrationError) {
    column->addWidget(FormText::errorLine(*state->registrationError, QStringLiteral("customerRegistrationError")));
  }

  column->addWidget(FormButton::build(
      // A registration is an order: a second press while the first runs would send it again.
      {QStringLiteral("Verificar y Registrar Cliente"), QStringLiteral("customerRegister"), PanelIcon::verifiedUser, green,
       QColor::fromRgba(kGreenDeep), false, !FormActions::processing(*controller), isDark},
      [state, controller] {
        // Validation happens at the press and not while typing, so a half-typed number shows no
        // error.
        const RegistrationOutcome result = CustomerRegistration::press(*state);
        if (result.outcome.refusal) {
          // The refusal must be stored before the notification, since the build takes the error
          // line from the state. Returning here keeps the panel open with the typed values.
          state->registrationError = result.outcome.refusal;
          state->notifyChanged();
          return;
        }
        if (!result.outcome.command) return;
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        // No notification of its own: leavePanelAndSend announces this, the voucher type and the
        // closed panel in one update, so both must be set before that call.
        state->registrationError = std::nullopt;
        // Changed only for an accepted registration, so a refused press leaves the voucher form as
        // it was. An eleven-digit RUC turns it to "Factura", unless a quote was chosen.
        if (result.docType) state->docType = *result.docType;
        FormActions::leavePanelAndSend(*state, *controller, *result.outcome.command);
      }));
  return form;
}

}  // namespace OperationViews
