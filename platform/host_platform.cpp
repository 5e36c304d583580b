#include "platform/host_platform.h"

namespace {

// On Linux the streams are already the parent's and no component services need starting.
class LinuxHostPlatform : public HostPlatform {
 public:
  void attachConsole() override {}
  void beginUiThread() override {}
  void endUiThread() override {}
};

}  // namespace

HostPlatform& HostPlatform::current() {
  static LinuxHostPlatform platform;
  return platform;
}
