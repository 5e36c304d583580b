/*
 * Compresses a whole byte array in one pass and returns only the bytes written.
 */
#pragma once
// Bytes as a server compresses a body: gzip, or zlib's stream (Content-Encoding "deflate").
#include <QByteArray>
#include <zlib.h>

inline QByteArray compressed(const QByteArray& bytes, bool gzip = true) {
  z_stream stream{};
  // MAX_WBITS is 15; adding 16 asks zlib for a gzip wrapper in place of its own.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + (gzip ? 16 : 0), 9, Z_DEFAULT_STRATEGY);
  // Sized for the worst case, so a single Z_FINISH call completes the stream.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}
