#pragma once
#include "host/host_plugin_registry.h"
#include "platform/engine.h"
#include "platform/local_messenger.h"

class HostWindow;

// The engine handle the application's entry receives: its root view goes into the main window, and
// it talks to the host over its end of the messenger.
class HostEngine : public IxaEngine {
 public:
  explicit HostEngine(HostWindow& window);

  void setRootView(QWidget* view) override;
  BinaryMessenger& messenger() override;
  PluginRegistry& plugins() override;

  BinaryMessenger& hostMessenger();

 private:
  HostWindow& _window;
  LocalMessenger _messenger;
  HostPluginRegistry _plugins;
};
