#pragma once
#include "platform/plugin_registry.h"
#include "platform/speech_plugins.h"

#include <memory>
#include <vector>

// The engine's plug-in registry: one registrar per name, all on the host's end of the messenger.
class HostPluginRegistry : public PluginRegistry {
 public:
  explicit HostPluginRegistry(BinaryMessenger& messenger);
  ~HostPluginRegistry() override;

  PluginRegistrar& registrarFor(const QString& pluginName) override;
  QStringList pluginNames() const override;
  SpeechPlugins& speechPlugins() override { return _speechPlugins; }

 private:
  class Registrar;
  BinaryMessenger& _messenger;
  std::vector<std::unique_ptr<Registrar>> _registrars;
  SpeechPlugins _speechPlugins;
};
