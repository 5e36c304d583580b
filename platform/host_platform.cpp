#include "platform/host_platform.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// On Linux the streams are already the parent's, no component services need starting, and the
// window manager draws and themes the frame itself.
class LinuxHostPlatform : public HostPlatform {
 public:
  void attachConsole() override {}
  void beginUiThread() override {}
  void endUiThread() override {}
  std::optional<bool> systemPrefersDark() const override {
    if (!qGuiApp)
      return std::nullopt;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  }
  void applyFrameTheme(QWidget&) override {}
};

}  // namespace

HostPlatform& HostPlatform::current() {
  static LinuxHostPlatform platform;
  return platform;
}
