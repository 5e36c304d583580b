#include "platform/freed_memory.h"

#include <QTimer>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {
namespace {

void systemTrim() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void (*&trimmer())() {
  static void (*trim)() = systemTrim;
  return trim;
}

}  // namespace

void setTrim(void (*trim)()) { trimmer() = trim ? trim : systemTrim; }

void releaseSoon() {
  // Never destroyed: a trim may still be due while the program ends.
  static auto* quiet = [] {
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(5000);
    QObject::connect(timer, &QTimer::timeout, [] { trimmer()(); });
    return timer;
  }();
  // Not restarted: a reply every few seconds would put the trim off for good.
  if (!quiet->isActive()) quiet->start();
}

void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  static const bool fixed = [] {
    return mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes) == 1 && mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes) == 1;
  }();
  Q_UNUSED(fixed);
#endif
}

}  // namespace FreedMemory
