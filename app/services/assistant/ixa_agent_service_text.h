#pragma once
// Small text tests shared by the assistant service's files.
#include "core/json.h"
#include "core/json_cells.h"
#include "core/text_match.h"

#include <QString>
#include <initializer_list>

namespace IxaAgentText {

using TextMatch::containsAny;

// A number as it is; anything else as its text stripped to digits, "." and "-", 0 when unreadable.
inline double looseNumber(const Json& value) {
  if (value.is_number()) return value.get<double>();
  return JsonCells::numericCharactersValue(value).value_or(0);
}

}  // namespace IxaAgentText
