#pragma once
// Money and quantities a server map holds: a JSON number as it is, a text ("1.125", "1,250.00",
// "S/ 80") read as a machine writes it, so every card, receipt and document reads one value alike.
#include "core/json.h"

#include <optional>

namespace AmountValue {

// nullopt for null, or a text that is no amount.
std::optional<double> of(const Json& value);
// The first present key's amount; the fallback when none is present or it is no amount.
double at(const Json& object, std::initializer_list<const char*> keys, double fallback);

}  // namespace AmountValue
