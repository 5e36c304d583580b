#pragma once
#include <QString>

#include <cstdint>
#include <map>
#include <type_traits>
#include <variant>
#include <vector>

// A value that crosses the window channel: null, bool, 32-bit integer, 64-bit integer, double,
// text, list or text-keyed map. The two integer widths and the double are distinct kinds: a reader
// that wants a 32-bit integer does not take a 64-bit one or a double.
class ChannelValue {
 public:
  using List = std::vector<ChannelValue>;
  using Map = std::map<QString, ChannelValue>;
  using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, List, Map>;

  ChannelValue() = default;
  ChannelValue(bool value) : _value(value) {}
  ChannelValue(std::int32_t value) : _value(value) {}
  // Every signed 64-bit integer type (long and long long) is a 64-bit value.
  template <typename T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8)
  ChannelValue(T value) : _value(std::int64_t(value)) {}
  ChannelValue(double value) : _value(value) {}
  ChannelValue(QString value) : _value(std::move(value)) {}
  ChannelValue(const char* utf8) : _value(QString::fromUtf8(utf8)) {}
  ChannelValue(List value) : _value(std::move(value)) {}
  ChannelValue(Map value) : _value(std::move(value)) {}

  const Variant& variant() const { return _value; }
  bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
  // The value when it is of kind T, else null.
  template <typename T>
  const T* get() const { return std::get_if<T>(&_value); }
  // A map's entry for the key; null when this is no map or the key is missing.
  const ChannelValue* find(const QString& key) const;

  bool operator==(const ChannelValue& other) const { return _value == other._value; }

 private:
  Variant _value;
};

// A call on a channel: the method's name and its one argument.
struct MethodCall {
  QString method;
  ChannelValue arguments;
};

// The answer to a call: success with a value, an error, or "not implemented" for an unknown method.
struct ChannelReply {
  enum class Kind { Success, Error, NotImplemented };

  Kind kind = Kind::NotImplemented;
  ChannelValue value;
  QString errorCode;
  QString errorMessage;
  ChannelValue errorDetails;

  static ChannelReply success(ChannelValue value = {});
  static ChannelReply error(QString code, QString message = {}, ChannelValue details = {});
  static ChannelReply notImplemented() { return {}; }

  bool operator==(const ChannelReply&) const = default;
};
