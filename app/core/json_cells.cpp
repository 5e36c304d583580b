#include "core/json_cells.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

using JsonValues::textForm;

namespace JsonCells {

// A string is read as its UTF-8 bytes, where an ASCII byte never occurs inside another character;
// any other value through its text form.
bool textContains(const Json& value, const char* ascii) {
  if (value.is_string()) return value.get_ref<const std::string&>().find(ascii) != std::string::npos;
  return textForm(value).contains(QLatin1StringView(ascii));
}

bool trimmedTextStartsWith(const Json& value, const char* ascii) {
  if (!value.is_string()) return textForm(value).trimmed().startsWith(QLatin1StringView(ascii));
  const std::string& text = value.get_ref<const std::string&>();
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80) return std::string_view(text).substr(at).starts_with(ascii);
  // White space beyond ASCII (a no-break space) is left to QString's own trimming, over a start
  // converted only as far as the blanks that lead the text and `ascii` after them: a table of long
  // lines that begin with a bullet is not converted whole to read their first letters.
  const qsizetype wanted = qsizetype(std::strlen(ascii));
  for (qsizetype units = 16 + wanted;; units *= 2) {
    const QString start = utf8Start(text, units);
    const bool whole = size_t(units + 2) * 4 >= text.size();
    const qsizetype exact = whole ? start.size() : units;
    qsizetype lead = 0;
    while (lead < exact && start.at(lead).isSpace()) ++lead;
    if (whole || lead + wanted <= exact) return QStringView(start).sliced(lead).startsWith(QLatin1StringView(ascii));
  }
}

bool textHasDigit(const Json& value) {
  if (value.is_number()) return true;
  const auto digit = [](auto c) { return c >= '0' && c <= '9'; };
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    return std::any_of(text.begin(), text.end(), digit);
  }
  const QString text = textForm(value);
  return std::any_of(text.begin(), text.end(), [&](QChar c) { return digit(c.unicode()); });
}

std::optional<double> numericCharactersValue(const Json& value) {
  const auto numeric = [](auto c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; };
  std::string kept;
  if (value.is_string()) {
    for (char c : value.get_ref<const std::string&>()) {
      if (numeric(c)) kept.push_back(c);
    }
  } else {
    for (QChar c : textForm(value)) {
      if (numeric(c.unicode())) kept.push_back(char(c.unicode()));
    }
  }
  double result = 0;
  const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), result);
  if (kept.empty() || error != std::errc() || end != kept.data() + kept.size()) return std::nullopt;
  return result;
}

QString textStart(const Json& value, qsizetype units) {
  return value.is_string() ? utf8Start(value.get_ref<const std::string&>(), units) : textForm(value);
}

QString utf8Start(const std::string& text, qsizetype units) {
  // Every four bytes give at least one unit, so a character cut at the end leaves its replacement
  // past the units + 2 a cut looks at.
  const size_t end = size_t(units + 2) * 4;
  if (end >= text.size()) return QString::fromStdString(text);
  return QString::fromUtf8(text.data(), qsizetype(end));
}

}  // namespace JsonCells
