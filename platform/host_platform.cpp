#include "platform/host_platform.h"

#include <sys/prctl.h>

namespace {

// On Linux the streams are already the parent's and no component services need starting.
class LinuxHostPlatform : public HostPlatform {
 public:
  void attachConsole() override {}
  // Not dumpable: no core file is written, and no process of the same user may read its memory.
  bool keepMemoryPrivate() override { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }
  void beginUiThread() override {}
  void endUiThread() override {}
};

}  // namespace

HostPlatform& HostPlatform::current() {
  static LinuxHostPlatform platform;
  return platform;
}
