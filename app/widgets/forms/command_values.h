#pragma once
// Values that the operation forms put into their command texts. The server reads those texts by
// their wording, so a value typed by the user or delivered by the server is neutralised first: it
// can never add a tag, an amount marker, a field label or a clause of its own. Everything else
// (names, products, addresses, times, fractions, parentheses) reaches the command as typed.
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

// One line, blanks collapsed and trimmed; square brackets and parentheses without their pair
// removed; "_" inside the commands' keys ("sale_prev_id", ...), "/" of "S/" and the colon of the
// commands' labels ("Op:", "correo:", "observacion:") turned into "-"; the first blank of a key
// phrase ("en cuenta", "con Yape", "Yape 2", "para el cliente", "precio unitario", ...) turned
// into "-".
QString neutralised(const QString& value);

// Exactly two decimals after a point, no grouping.
QString twoDecimals(double amount);

// Refusal of a typed amount: nullopt when it is a number of at least 0, else the Spanish line the
// form shows. `what` names the amount in the message ("el monto", "el monto del Yape 2").
std::optional<QString> amountRefusal(const QString& typed, const QString& what);

}  // namespace CommandValues
