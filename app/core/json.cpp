/*
 * Turns JSON values into texts and numbers, and texts or bytes into JSON. The keyed readers look a
 * value up with firstPresent() and then convert it, so a number stored as text reads like a plain
 * one. Parsing checks the nesting depth before it builds anything. Malformed text or a missing key
 * comes back as nullopt, null or the caller's fallback rather than as an exception.
 */
#include "core/json.h"

#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace JsonValues {

namespace {
// The whole text, blanks around it ignored and an optional leading "+", must be the number.
template <typename Number>
std::optional<Number> parseNumber(const QString& text) {
  const QByteArray bytes = text.trimmed().toUtf8();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // from_chars accepts a minus but no plus, so the plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return std::nullopt;
  Number result{};
  auto [ptr, ec] = std::from_chars(begin, end, result);
  // Checking ptr refuses a number followed by more: "12.0" read as qint64 stops at the point, so
  // it gives nullopt instead of 12.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return result;
}

// Exact for valid JSON; for anything else the parser refuses the text anyway.
bool nestsDeeperThan(std::string_view text, int limit) {
  // A flat scan with a counter, so deep text costs no stack here; at a limit of 128 the 129th open
  // bracket ends it.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skipping the escaped character keeps an escaped quote from ending the string, after which
      // brackets in the text would count as nesting.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}
}  // namespace

QString textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
      return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
      // Kept unsigned, as values above the qint64 maximum would otherwise turn negative.
      return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
      return NumberText::shortest(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
      return QStringLiteral("null");
    default:
      // With its default handler dump() throws on a string that is not valid UTF-8; this one
      // writes replacement characters.
      return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

// The pointer refers into `object`, so it holds only while that lives unchanged.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object()) return nullptr;
  for (const char* key : keys) {
    auto it = object.find(key);
    // A null moves on to the next key, but a value of the wrong type ends the search: with
    // {"a":"x","b":5}, number() over a and b gives the fallback, not 5.
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

QString text(const Json& object, std::initializer_list<const char*> keys, const QString& fallback) {
  const Json* value = firstPresent(object, keys);
  return value ? textForm(*value) : fallback;
}

std::optional<QString> optionalText(const Json& object, std::initializer_list<const char*> keys) {
  const Json* value = firstPresent(object, keys);
  if (!value) return std::nullopt;
  return textForm(*value);
}

std::optional<qint64> parseInteger(const QString& text) { return parseNumber<qint64>(text); }

std::optional<qint64> integerOf(const Json& value) {
  if (value.is_null()) return std::nullopt;
  // A float keeps its fraction in the text form, so 12.5 has no integer while the text "12" has
  // one.
  return parseInteger(textForm(value));
}

qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback) {
  const Json* value = firstPresent(object, keys);
  if (!value) return fallback;
  return integerOf(*value).value_or(fallback);
}

std::optional<double> parseDouble(const QString& text) { return parseNumber<double>(text); }

std::optional<double> doubleOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_null()) return std::nullopt;
  return parseDouble(textForm(value));
}

double number(const Json& object, std::initializer_list<const char*> keys, double fallback) {
  const Json* value = firstPresent(object, keys);
  if (!value) return fallback;
  return doubleOf(*value).value_or(fallback);
}

std::optional<qint64> truncatedInteger(const Json& value) {
  if (value.is_number_float()) {
    // 12.7 gives 12 and -12.7 gives -12. The range test must come before the cast, which is
    // undefined for a value outside qint64.
    const double whole = std::trunc(value.get<double>());
    // Beyond this range (or NaN) a double has no 64-bit integer.
    if (!(whole >= -9.2e18 && whole <= 9.2e18)) return std::nullopt;
    return static_cast<qint64>(whole);
  }
  return integerOf(value);
}

bool isTrue(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

const Json* objectAt(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return (it != object.end() && it->is_object()) ? &*it : nullptr;
}

const Json* arrayAt(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return (it != object.end() && it->is_array()) ? &*it : nullptr;
}

namespace {
// `utf8` must be valid UTF-8.
std::optional<Json> parseValidUtf8(std::string_view utf8) {
  if (nestsDeeperThan(utf8, kMaxNesting)) return std::nullopt;
  // The nullptr means no callback and false turns exceptions off, so a syntax error yields a
  // discarded value.
  Json parsed = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}
}  // namespace

std::optional<Json> parse(const QString& text) { return parseValidUtf8(text.toStdString()); }

std::optional<Json> parseUtf8(QByteArrayView utf8) {
  // Bad sequences are replaced as decoding replaces them; only such bytes pay for the wide copy.
  if (!utf8.isValidUtf8()) return parse(QString::fromUtf8(utf8));
  return parseValidUtf8(std::string_view(utf8.data(), size_t(utf8.size())));
}

std::optional<Json> parseObject(const QString& text) {
  std::optional<Json> parsed = parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

std::optional<Json> parseObject(const QByteArray& utf8) {
  std::optional<Json> parsed = parseUtf8(utf8);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

QString toQString(const Json& text) {
  // Anything but a string gives a null QString, not its text form.
  return text.is_string() ? QString::fromStdString(text.get_ref<const std::string&>()) : QString();
}

Json fromQString(const QString& text) { return Json(text.toStdString()); }

QByteArray dumpUtf8(const Json& value) {
  return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace JsonValues
