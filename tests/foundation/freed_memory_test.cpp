// The memory large replies free goes back to the system even while such replies keep coming.
#include "platform/freed_memory.h"
#include "support/hang_bound.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

int trims = 0;

// A large reply every second, well inside the quiet time a trim waits for (a team poll every few
// seconds): the trim is never put off past its delay by the replies after the first.
TEST(FreedMemory, RepliesThatKeepComingAreTrimmedWhileTheyCome) {
  FreedMemory::setTrim([] { ++trims; });
  const QDeadlineTimer bound(kHangBoundMs);
  while (trims == 0 && !bound.hasExpired()) {
    FreedMemory::releaseSoon();
    QTest::qWait(1000);
  }
  FreedMemory::setTrim(nullptr);
  EXPECT_GT(trims, 0);
}

}  // namespace
