/*
 * Turns a JSON value into a finite double: a number is taken as it is, a non-container value is
 * parsed from its text form, and at falls back when there is no amount.
 */
#include "core/amount_value.h"

#include "core/machine_amount.h"

#include <cmath>

namespace AmountValue {

std::optional<double> of(const Json& value) {
  if (value.is_number()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
  }
  if (value.is_null() || value.is_object() || value.is_array()) return std::nullopt;
  return MachineAmount::read(JsonValues::textForm(value));
}

double at(const Json& object, std::initializer_list<const char*> keys, double fallback) {
  // A value that is no object has no keys, so it takes the fallback too.
  const Json* value = object.is_object() ? JsonValues::firstPresent(object, keys) : nullptr;
  return value ? of(*value).value_or(fallback) : fallback;
}

}  // namespace AmountValue
