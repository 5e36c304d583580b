/*
 * Hands out registrars by plug-in name, each made at the first request for its name and kept until
 * the registry goes.
 */
#include "host/host_plugin_registry.h"

class HostPluginRegistry::Registrar : public PluginRegistrar {
 public:
  Registrar(QString name, BinaryMessenger& messenger) : _name(std::move(name)), _messenger(messenger) {}
  QString pluginName() const override { return _name; }
  BinaryMessenger& messenger() override { return _messenger; }

 private:
  QString _name;
  BinaryMessenger& _messenger;
};

HostPluginRegistry::HostPluginRegistry(BinaryMessenger& messenger) : _messenger(messenger) {}

// Defined where Registrar is complete, as unique_ptr needs to delete it.
HostPluginRegistry::~HostPluginRegistry() = default;

PluginRegistrar& HostPluginRegistry::registrarFor(const QString& pluginName) {
  for (const auto& registrar : _registrars)
    if (registrar->pluginName() == pluginName)
      return *registrar;
  // The vector holds pointers, so registrars keep their address when it grows and references given
  // out earlier stay valid.
  return *_registrars.emplace_back(std::make_unique<Registrar>(pluginName, _messenger));
}

QStringList HostPluginRegistry::pluginNames() const {
  QStringList names;
  for (const auto& registrar : _registrars)
    names.append(registrar->pluginName());
  return names;
}
