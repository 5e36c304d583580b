#pragma once
// Ordered JSON and the one set of value readers every record and service uses on local and
// server maps, so a value is read the same way everywhere.
#include "core/json_object_map.h"

#include <QByteArrayView>
#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

using Json = nlohmann::basic_json<JsonObjectMap>;

// JSON of the wrong shape: a list that is not a list, an object that is not one, an amount that is
// not a finite number. Readers of server and stored values raise it; each operation catches it and
// takes its failure path.
class JsonShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit JsonShapeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

namespace JsonValues {

// The text form of any value: texts as they are, numbers as written ("12", "12.5", "12.0"),
// booleans "true"/"false", null "null", objects and arrays as compact JSON.
QString textForm(const Json& value);

// The first of `keys` that is present and not null in `object` (an object is required), else null.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys);

// Text of a key, else of the next key; absent or null everywhere gives the default.
QString text(const Json& object, std::initializer_list<const char*> keys, const QString& fallback = {});
std::optional<QString> optionalText(const Json& object, std::initializer_list<const char*> keys);

// Whole-number text with an optional sign and blanks around it; anything else (fractions such as
// "12.0", letters, empty, out of range) has no integer.
std::optional<qint64> parseInteger(const QString& text);
std::optional<qint64> integerOf(const Json& value);
qint64 integer(const Json& object, std::initializer_list<const char*> keys, qint64 fallback);

// Decimal or exponent text with an optional sign and blanks around it.
std::optional<double> parseDouble(const QString& text);
std::optional<double> doubleOf(const Json& value);
double number(const Json& object, std::initializer_list<const char*> keys, double fallback);

// A count or figure as a whole number: an integer unchanged, any other number truncated toward
// zero, anything else through its text as an integer; nullopt when none comes out.
std::optional<qint64> truncatedInteger(const Json& value);

// True only for the JSON boolean true.
bool isTrue(const Json& object, const char* key);

// An object or array member, or null when absent or of another type.
const Json* objectAt(const Json& object, const char* key);
const Json* arrayAt(const Json& object, const char* key);

// Deepest nesting of arrays and objects a value read from outside may have: copying, comparing
// and writing a value recurse once per level, so a deeper one could exhaust the stack.
constexpr int kMaxNesting = 128;

// Parses any JSON value; nullopt when the text is not JSON or nests deeper than kMaxNesting.
std::optional<Json> parse(const QString& text);

// Parses UTF-8 bytes as parse(QString::fromUtf8(utf8)) does, bad sequences replaced, without
// widening valid bytes to UTF-16 first: a reply of megabytes is held once as text, not three times.
std::optional<Json> parseUtf8(QByteArrayView utf8);

// Parses a reply or stored text; only a JSON object counts, anything else gives nullopt.
std::optional<Json> parseObject(const QByteArray& utf8);
std::optional<Json> parseObject(const QString& text);

QString toQString(const Json& text);
Json fromQString(const QString& text);
QByteArray dumpUtf8(const Json& value);

}  // namespace JsonValues
