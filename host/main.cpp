#include "host/app_module.h"
#include "host/command_line.h"
#include "host/host_identity.h"
#include "host/host_engine.h"
#include "host/host_window.h"
#include "host/native_plugins.h"
#include "platform/host_platform.h"

#include <QApplication>

namespace {
// Development switch for automated runs: end cleanly once the application has drawn.
bool quitAfterFirstFrame() { return qEnvironmentVariable("IXA_QUIT_AFTER_FIRST_FRAME") == QStringLiteral("1"); }
}  // namespace

int main(int argc, char** argv) {
  HostPlatform& platform = HostPlatform::current();
  platform.attachConsole();
  platform.beginUiThread();
  // Taken before QApplication removes the options it understands: every argument reaches the entry.
  const std::vector<std::string> arguments = commandLineArgumentsUtf8(argc, argv);

  QApplication application(argc, argv);
  HostIdentity::apply();
  // Beside the executable, wherever it was started from.
  const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");

  HostWindow window;
  if (!window.createNativeWindow(QStringLiteral("IXA"), QPoint(10, 10), QSize(1280, 800)))
    return 1;
  // Never released: the application's long-lived services keep its messenger to the very end.
  auto* engine = new HostEngine(window);
  registerNativePlugins(engine->plugins());
  window.setupWindowChannel(engine->hostMessenger());
  if (quitAfterFirstFrame())
    QObject::connect(&window, &HostWindow::firstFrameDrawn, &application, &QCoreApplication::quit, Qt::QueuedConnection);

  QString error;
  const IxaAppMain entry = loadAppModuleEntry(dataDir + QStringLiteral("/app.so"), error);
  if (!entry) {
    qWarning("[korvalis_ixa] loading the application failed: %s", qUtf8Printable(error));
    return 1;
  }
  std::vector<const char*> entryArgv;
  for (const std::string& argument : arguments)
    entryArgv.push_back(argument.c_str());
  entryArgv.push_back(nullptr);
  if (entry(int(arguments.size()), entryArgv.data(), engine) != 0) {
    qWarning("[korvalis_ixa] the application did not start");
    return 1;
  }

  const int exitCode = application.exec();
  platform.endUiThread();
  return exitCode;
}
