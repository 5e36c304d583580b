#include "services/session/bounded_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace BoundedInflate {

namespace {
constexpr qint64 kStepBytes = 256 * 1024;
// zlib's largest window, plus 32: it tells a gzip header from a zlib one by itself.
constexpr int kEitherHeader = MAX_WBITS + 32;
}  // namespace

bool reads(const QByteArray& contentEncoding) {
  const QByteArray name = contentEncoding.trimmed().toLower();
  return name == "gzip" || name == "x-gzip" || name == "deflate";
}

Inflated inflate(const QByteArray& compressed, qint64 cap) {
  Inflated result;
  z_stream stream{};
  if (inflateInit2(&stream, kEitherHeader) != Z_OK) return result;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  QByteArray out;
  int status = Z_OK;
  while (status == Z_OK) {
    // One byte past the cap is enough to know the body passes it.
    const qint64 room = std::min(kStepBytes, cap + 1 - out.size());
    if (room <= 0) {
      result.tooLarge = true;
      break;
    }
    const qsizetype at = out.size();
    out.resize(at + room);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    stream.avail_out = static_cast<uInt>(room);
    status = ::inflate(&stream, Z_NO_FLUSH);
    out.resize(at + room - stream.avail_out);
  }
  inflateEnd(&stream);
  result.tooLarge = result.tooLarge || out.size() > cap;
  if (status == Z_STREAM_END && !result.tooLarge) result.bytes = std::move(out);
  return result;
}

}  // namespace BoundedInflate
