#pragma once
#include <QString>
#include <QStringList>

class BinaryMessenger;
struct SpeechPlugins;

// What a native plug-in is handed when it registers: its name and the messenger it may talk over.
class PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual QString pluginName() const = 0;
  virtual BinaryMessenger& messenger() = 0;
};

// The engine's plug-ins by name; the host registers them at start-up.
class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  // The registrar for a plug-in, made on first use; owned by the registry.
  virtual PluginRegistrar& registrarFor(const QString& pluginName) = 0;
  // Names with a registrar, in the order they were first asked for.
  virtual QStringList pluginNames() const = 0;
  // What the sound, speech and recognition plug-ins offer; empty factories until they register.
  virtual SpeechPlugins& speechPlugins() = 0;
};
