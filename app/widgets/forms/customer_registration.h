#pragma once
// The customer registration form's rules on the panel's state: the document kinds, the kind that
// follows the typed number, and the command text of "Verificar y Registrar Cliente".
#include "models/chat_message.h"
#include "widgets/forms/command_values.h"

#include <QList>
#include <QString>

class DynamicEnvironmentCardsState;

struct DocumentKind {
  QString id;
  QString chipLabel;
  // Empty: the kind has no number field.
  QString numberLabel;
  QString numberExample;
  bool numericKeyboard;
  QString nameLabel;
  QString docTypeLine;
};

struct RegistrationOutcome {
  CommandOutcome outcome;
  // The voucher form's document type after a successful send.
  std::optional<QString> docType{};
};

namespace CustomerRegistration {

const QList<DocumentKind>& kinds();
const DocumentKind& kind(const QString& id);

// The line above the chips for a card whose "query" was not found; empty for none.
QString notFoundLine(const InsightCardModel* card);

void chipTapped(DynamicEnvironmentCardsState& state, const QString& id);
// The number field's text changed: the kind may follow it. True when the form must be redrawn.
bool numberEdited(DynamicEnvironmentCardsState& state);
// The name field changed. True when an error line went away.
bool nameEdited(DynamicEnvironmentCardsState& state);

RegistrationOutcome press(const DynamicEnvironmentCardsState& state);

}  // namespace CustomerRegistration
