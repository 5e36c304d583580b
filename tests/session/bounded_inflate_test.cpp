/*
 * Runs BoundedInflate::inflate over intact, damaged and oversized input and checks both parts of
 * its result: the bytes, present only for a whole body, and the flag that marks a body larger than
 * its cap.
 */
#include "services/session/bounded_inflate.h"
#include "support/compressed.h"

#include <gtest/gtest.h>

namespace {

struct InflateCase {
  const char* name;
  QByteArray given;
  qint64 cap;
  bool whole;
  bool tooLarge;
};

const QByteArray kBody = "{\"status\":\"ok\",\"pad\":\"" + QByteArray(100000, 'x') + "\"}";

TEST(BoundedInflate, ABodyIsMadeWholeUpToItsCapAndNoFurther) {
  const QByteArray gzip = compressed(kBody);
  // Damaged or empty input yields no bytes and no tooLarge flag, which keeps it distinct from a
  // body that merely exceeds its cap. The last case unpacks to 64 MiB against a cap of 16 MiB.
  const InflateCase cases[] = {
      {"gzip at the cap", gzip, kBody.size(), true, false},
      {"gzip one past the cap", gzip, kBody.size() - 1, false, true},
      {"zlib stream", compressed(kBody, false), kBody.size(), true, false},
      {"cut short", gzip.left(gzip.size() / 2), kBody.size(), false, false},
      {"not compressed", kBody, kBody.size(), false, false},
      {"nothing", QByteArray(), kBody.size(), false, false},
      {"bomb", compressed(QByteArray(64 * 1024 * 1024, ' ')), 16 * 1024 * 1024, false, true},
  };
  for (const InflateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BoundedInflate::Inflated inflated = BoundedInflate::inflate(c.given, c.cap);
    EXPECT_EQ(inflated.bytes.has_value(), c.whole);
    if (c.whole) {
      EXPECT_EQ(*inflated.bytes, kBody);
    }
    EXPECT_EQ(inflated.tooLarge, c.tooLarge);
  }
}

}  // namespace
