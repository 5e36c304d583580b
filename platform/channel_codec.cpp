/*
 * Turns channel values, calls and replies into a compact tagged byte form and back. A value is one
 * tag byte followed by its payload; lists and maps put a count first and then recurse into their
 * items. The encoders append to a single output array, while the decoders walk one Reader forward
 * over the input, so fields must be read in exactly the order they were written. A failed read
 * gives no value, and that failure passes up through every enclosing list or map. Each decoder
 * also requires the input to be used up before it accepts the result.
 */
#include "platform/channel_codec.h"

#include <bit>
#include <cstring>

namespace {

// These numbers are the wire format itself: changing one breaks peers that still use the old
// numbering.
enum Tag : char { Null = 0, True = 1, False = 2, Int32 = 3, Int64 = 4, Double = 5, Text = 6, List = 7, Map = 8 };
enum ReplyTag : char { Success = 0, Error = 1 };

// Deeper nesting than any real argument; it bounds the decoder's recursion on hostile bytes.
constexpr int kMaxDepth = 64;

template <typename T>
void writeFixed(QByteArray& out, T value) {
  // The bytes go out in memory order, so this check pins the format to little-endian: Int32 5
  // becomes 03 05 00 00 00, tag included.
  static_assert(std::endian::native == std::endian::little);
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

// Seven bits per byte, lowest group first, with the high bit set on every byte but the last. 300
// gives AC 02: 300 & 0x7F is 2C, marked as AC, and 300 >> 7 leaves 2.
void writeSize(QByteArray& out, quint64 size) {
  while (size >= 0x80) {
    out.append(char((size & 0x7F) | 0x80));
    size >>= 7;
  }
  out.append(char(size));
}

void writeText(QByteArray& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The length counts UTF-8 bytes, not QString units: "ñ" is one unit but is written as 02 C3 B1.
  writeSize(out, quint64(utf8.size()));
  out.append(utf8);
}

// The visitor needs one overload for each alternative of the variant; containers call back into
// writeValue, so nesting needs no extra bookkeeping.
void writeValue(QByteArray& out, const ChannelValue& value) {
  struct Writer {
    QByteArray& out;
    void operator()(std::monostate) { out.append(Null); }
    void operator()(bool v) { out.append(v ? True : False); }
    void operator()(std::int32_t v) {
      out.append(Int32);
      writeFixed(out, v);
    }
    void operator()(std::int64_t v) {
      out.append(Int64);
      writeFixed(out, v);
    }
    void operator()(double v) {
      out.append(Double);
      writeFixed(out, v);
    }
    void operator()(const QString& v) {
      out.append(Text);
      writeText(out, v);
    }
    void operator()(const ChannelValue::List& v) {
      out.append(List);
      writeSize(out, v.size());
      for (const ChannelValue& item : v)
        writeValue(out, item);
    }
    void operator()(const ChannelValue::Map& v) {
      out.append(Map);
      writeSize(out, v.size());
      // std::map iterates in key order, so equal maps give the same bytes however they were
      // filled. Keys are bare text without a tag, because a key can be nothing else.
      for (const auto& [key, item] : v) {
        writeText(out, key);
        writeValue(out, item);
      }
    }
  };
  std::visit(Writer{out}, value.variant());
}

// A forward cursor over bytes it does not own: the array must outlive the Reader. _pos never
// passes the end, which keeps the subtractions of the bytes left from going negative.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : _bytes(bytes) {}

  bool atEnd() const { return _pos == _bytes.size(); }

  std::optional<char> byte() {
    if (atEnd())
      return std::nullopt;
    return _bytes[_pos++];
  }

  template <typename T>
  std::optional<T> fixed() {
    if (_bytes.size() - _pos < qsizetype(sizeof(T)))
      return std::nullopt;
    T value;
    // Copied rather than cast, since a payload may start at any offset and need not be aligned for
    // T.
    std::memcpy(&value, _bytes.constData() + _pos, sizeof(T));
    _pos += sizeof(T);
    return value;
  }

  // A count or length; never more than the bytes left, so a forged size cannot make us allocate.
  std::optional<qsizetype> size() {
    quint64 value = 0;
    // Ten bytes at most, with shifts 0 to 63; a number that still continues after that is refused,
    // as a further shift would exceed the 64-bit width.
    for (int shift = 0; shift < 64; shift += 7) {
      auto b = byte();
      if (!b)
        return std::nullopt;
      value |= quint64(*b & 0x7F) << shift;
      if (!(*b & 0x80))
        return value <= quint64(_bytes.size() - _pos) ? std::optional<qsizetype>(qsizetype(value)) : std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<QString> text() {
    auto length = size();
    if (!length)
      return std::nullopt;
    // size() has already checked the length against the bytes left, so this range lies inside the
    // array.
    QString result = QString::fromUtf8(_bytes.constData() + _pos, *length);
    _pos += *length;
    return result;
  }

  std::optional<ChannelValue> value(int depth = 0) {
    auto tag = byte();
    // The outermost value has depth 0, so a value at depth 64 is still read and one at depth 65 is
    // refused.
    if (!tag || depth > kMaxDepth)
      return std::nullopt;
    switch (*tag) {
      // Each value is built in place: one moved into the optional makes the compiler warn of storage it
      // cannot follow.
      case Null:
        return std::optional<ChannelValue>(std::in_place);
      case True:
        return std::optional<ChannelValue>(std::in_place, true);
      case False:
        return std::optional<ChannelValue>(std::in_place, false);
      case Int32:
        return wrap(fixed<std::int32_t>());
      case Int64:
        return wrap(fixed<std::int64_t>());
      case Double:
        return wrap(fixed<double>());
      case Text:
        return wrap(text());
      case List: {
        // Every item takes at least its tag byte, so a valid count can't exceed the bytes left and
        // passes the limit in size().
        auto count = size();
        if (!count)
          return std::nullopt;
        ChannelValue::List list;
        for (qsizetype i = 0; i < *count; ++i) {
          auto item = value(depth + 1);
          if (!item)
            return std::nullopt;
          list.push_back(std::move(*item));
        }
        return std::optional<ChannelValue>(std::in_place, std::move(list));
      }
      case Map: {
        auto count = size();
        if (!count)
          return std::nullopt;
        ChannelValue::Map map;
        for (qsizetype i = 0; i < *count; ++i) {
          auto key = text();
          if (!key)
            return std::nullopt;
          auto item = value(depth + 1);
          if (!item)
            return std::nullopt;
          // When a key occurs twice, the later entry replaces the earlier one.
          map.insert_or_assign(std::move(*key), std::move(*item));
        }
        return std::optional<ChannelValue>(std::in_place, std::move(map));
      }
      default:
        return std::nullopt;
    }
  }

 private:
  template <typename T>
  static std::optional<ChannelValue> wrap(std::optional<T> v) {
    return v ? std::optional<ChannelValue>(std::in_place, std::move(*v)) : std::nullopt;
  }

  const QByteArray& _bytes;
  qsizetype _pos = 0;
};

}  // namespace

namespace ChannelCodec {

QByteArray encodeValue(const ChannelValue& value) {
  QByteArray out;
  writeValue(out, value);
  return out;
}

std::optional<ChannelValue> decodeValue(const QByteArray& bytes) {
  Reader reader(bytes);
  auto value = reader.value();
  // A valid value followed by even one more byte is refused as a whole.
  return value && reader.atEnd() ? value : std::nullopt;
}

QByteArray encodeCall(const MethodCall& call) {
  QByteArray out;
  // The method name has no tag, as it always comes first: method "ab" with a null argument is 02
  // 61 62 00.
  writeText(out, call.method);
  writeValue(out, call.arguments);
  return out;
}

std::optional<MethodCall> decodeCall(const QByteArray& bytes) {
  Reader reader(bytes);
  auto method = reader.text();
  if (!method)
    return std::nullopt;
  auto arguments = reader.value();
  if (!arguments || !reader.atEnd())
    return std::nullopt;
  return MethodCall{std::move(*method), std::move(*arguments)};
}

QByteArray encodeReply(const ChannelReply& reply) {
  QByteArray out;
  switch (reply.kind) {
    case ChannelReply::Kind::Success:
      out.append(Success);
      writeValue(out, reply.value);
      break;
    case ChannelReply::Kind::Error:
      out.append(Error);
      writeText(out, reply.errorCode);
      writeText(out, reply.errorMessage);
      writeValue(out, reply.errorDetails);
      break;
    case ChannelReply::Kind::NotImplemented:
      // Nothing is appended: the empty result is itself the answer, and it can't be confused with
      // the other kinds, which begin with a tag byte.
      break;
  }
  return out;
}

ChannelReply decodeReply(const QByteArray& bytes) {
  if (bytes.isEmpty())
    return ChannelReply::notImplemented();
  Reader reader(bytes);
  const auto tag = reader.byte();
  if (tag == Success) {
    auto value = reader.value();
    if (value && reader.atEnd())
      return ChannelReply::success(std::move(*value));
  } else if (tag == Error) {
    auto code = reader.text();
    // Each field is read only if the one before it succeeded, so testing details alone covers all
    // three.
    auto message = code ? reader.text() : std::nullopt;
    auto details = message ? reader.value() : std::nullopt;
    if (details && reader.atEnd())
      return ChannelReply::error(std::move(*code), std::move(*message), std::move(*details));
  }
  // Reached by an unknown tag, a field that could not be read, or leftover bytes.
  return ChannelReply::error(QStringLiteral("malformed_reply"), QStringLiteral("The reply could not be decoded."));
}

}  // namespace ChannelCodec
