#pragma once
// A compressed reply body (gzip, or zlib's deflate) made whole again, never past a cap: a few
// kilobytes may stand for gigabytes. Runs on the worker that reads the body.
#include <QByteArray>
#include <optional>

namespace BoundedInflate {

struct Inflated {
  // Empty when the bytes are not a whole compressed stream or inflate past the cap.
  std::optional<QByteArray> bytes;
  bool tooLarge = false;
};

// Whether a reply's Content-Encoding is one `inflate` reads; an absent one or "identity" needs none.
bool reads(const QByteArray& contentEncoding);
Inflated inflate(const QByteArray& compressed, qint64 cap);

}  // namespace BoundedInflate
