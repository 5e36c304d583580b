#pragma once
// Questions about a JSON value's text form (JsonValues::textForm) that read a string's UTF-8 bytes
// in place of converting it: tables of tens of thousands of cells are asked them. `ascii` is plain
// ASCII.
#include "core/json.h"

#include <QString>
#include <optional>

namespace JsonCells {

bool textContains(const Json& value, const char* ascii);
// Whether the text form, blanks around it ignored, begins with `ascii`.
bool trimmedTextStartsWith(const Json& value, const char* ascii);
bool textHasDigit(const Json& value);
// The text form's digits, "." and "-" in order (what is left of "S/ 1,234.50" to read as a number),
// read as a decimal number; nullopt when they are none or do not make one.
std::optional<double> numericCharactersValue(const Json& value);
// The text form's start for a view that shows at most `units` of it: the whole text when it holds
// no more than `units` + 2 units, else a start at least that long, converted from only the bytes
// it needs. TextBound cuts it exactly as it cuts the whole text.
QString textStart(const Json& value, qsizetype units);
// The same start of a UTF-8 text.
QString utf8Start(const std::string& text, qsizetype units);

}  // namespace JsonCells
