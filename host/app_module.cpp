/*
 * Opens the module with dlopen and looks up its entry by kIxaAppMainSymbol, passing the loader's
 * own message on when either step fails.
 */
#include "host/app_module.h"

#include <QFile>

#include <dlfcn.h>

IxaAppMain loadAppModuleEntry(const QString& modulePath, QString& error) {
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error = QString::fromLocal8Bit(dlerror());
    return nullptr;
  }
  auto entry = reinterpret_cast<IxaAppMain>(dlsym(module, kIxaAppMainSymbol));
  if (!entry)
    error = QString::fromLocal8Bit(dlerror());
  return entry;
}
