#pragma once
// Values that the operation forms put into their command texts. The server reads those texts by
// their wording, so a value typed by the user or delivered by the server can never add a tag, a
// command key or a line of its own, and one that reads like a clause of the command arrives
// between quotes. Every word, slash, colon and phrase of it reaches the document as typed.
#include <QString>
#include <optional>

// What an action button of a form does: send a command, show a refusal, or (both empty) nothing.
struct CommandOutcome {
  std::optional<QString> command{};
  std::optional<QString> refusal{};

  static CommandOutcome send(const QString& text) { return {text, std::nullopt}; }
  static CommandOutcome refuse(const QString& message) { return {std::nullopt, message}; }
};

namespace CommandValues {

// One line, blanks and control characters collapsed and trimmed; square brackets blanked; "_"
// inside the commands' keys ("sale_prev_id", ...) turned into "-"; a double quote written as "”".
// A value that then holds an amount after "S/", a label of the commands ("Op:", "correo:",
// "observacion:"), a phrase that opens a clause ("en cuenta", "pagado con", "Yape 2", "para el
// cliente", ...) or an unpaired parenthesis is put between double quotes.
QString neutralised(const QString& value);

// Refusal of an amount typed into a number field (read by FieldAmount): nullopt when it is a number
// of at least 0, else the Spanish line the form shows. `what` names the amount in the message
// ("el monto", "el monto del Yape 2").
std::optional<QString> amountRefusal(const QString& typed, const QString& what);

}  // namespace CommandValues
