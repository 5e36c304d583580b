/*
 * Brings the application up in order: engine, native plug-ins, window channel, then the module's
 * entry, which so finds the plug-ins registered and the channel's handler set.
 */
#include "host/host_start.h"

#include "host/app_module.h"
#include "host/host_engine.h"
#include "host/native_plugins.h"

bool startApplicationModule(HostWindow& window, const QString& modulePath, const std::vector<std::string>& arguments) {
  // Never released: the application's long-lived services keep its messenger to the very end.
  auto* engine = new HostEngine(window);
  registerNativePlugins(engine->plugins());
  window.setupWindowChannel(engine->hostMessenger());

  QString error;
  const IxaAppMain entry = loadAppModuleEntry(modulePath, error);
  if (!entry) {
    qWarning("[korvalis_ixa] loading the application failed: %s", qUtf8Printable(error));
    return false;
  }
  // These point into the strings of `arguments` and hold only while that vector stays unchanged;
  // the closing null is not counted in the size passed.
  std::vector<const char*> entryArgv;
  for (const std::string& argument : arguments)
    entryArgv.push_back(argument.c_str());
  entryArgv.push_back(nullptr);
  if (entry(int(arguments.size()), entryArgv.data(), engine) != 0) {
    qWarning("[korvalis_ixa] the application did not start");
    return false;
  }
  return true;
}
