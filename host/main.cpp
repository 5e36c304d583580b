#include "host/command_line.h"
#include "host/host_identity.h"
#include "host/host_start.h"
#include "host/host_window.h"
#include "platform/app_paths.h"
#include "platform/host_platform.h"
#include "platform/instance_owner.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Development switch for automated runs: end cleanly once the application has drawn.
bool quitAfterFirstFrame() { return qEnvironmentVariable("IXA_QUIT_AFTER_FIRST_FRAME") == QStringLiteral("1"); }

// A start that cannot go on says why where the user looks, and in the log.
void tellWhyTheStartEnds(const QString& reason) {
  qWarning("[Host] %s", qUtf8Printable(reason));
  QMessageBox::warning(nullptr, QStringLiteral("IXA"), reason);
}
}  // namespace

int main(int argc, char** argv) {
  HostPlatform& platform = HostPlatform::current();
  // First, before the application module can hold a token or a password.
  if (!platform.keepMemoryPrivate())
    qWarning("[Host] the process could not be kept out of crash files");
  platform.attachConsole();
  platform.beginUiThread();
  // Taken before QApplication removes the options it understands: every argument reaches the entry.
  const std::vector<std::string> arguments = commandLineArgumentsUtf8(argc, argv);

  QApplication application(argc, argv);
  HostIdentity::apply();
  // Before the lock is taken: an end the system asks for then takes the normal quit, which saves
  // what it saves and leaves neither lock nor socket. Queued, so one that comes before the event
  // loop runs still ends it.
  TerminationSignals endAsked;
  QObject::connect(&endAsked, &TerminationSignals::received, &application, &QCoreApplication::quit, Qt::QueuedConnection);
  // Before anything reads a store: a second process would send the outbox again and overwrite
  // what the first one wrote.
  InstanceOwner owner(AppPaths::configDir());
  if (!owner.isOwner()) {
    const InstanceOwner::OwnerReply reply = owner.askOwnerToComeForward();
    if (reply == InstanceOwner::OwnerReply::answered) return 0;
    tellWhyTheStartEnds(
        reply == InstanceOwner::OwnerReply::nameTaken
            ? QStringLiteral("IXA ya está abierto en este equipo, pero otro programa ocupa el canal por el que se le "
                             "pide mostrarse, así que su ventana no aparecerá sola. Búscala en la barra de tareas; si no "
                             "está, cierra IXA desde el administrador de tareas y vuelve a abrirlo.")
            : QStringLiteral("IXA ya está abierto en este equipo, pero no responde. Su ventana aparecerá en cuanto se "
                             "desocupe; si no aparece, ciérralo desde el administrador de tareas y vuelve a abrir IXA."));
    return 1;
  }
  // Beside the executable, wherever it was started from.
  const QString dataDir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");

  HostWindow window;
  if (!window.createNativeWindow(QStringLiteral("IXA"), QPoint(10, 10), QSize(1280, 800)))
    return 1;
  QObject::connect(&owner, &InstanceOwner::comeForwardAsked, &window, &HostWindow::bringForward);
  // The window closes as when the user closes it, before the queued quit.
  QObject::connect(&endAsked, &TerminationSignals::received, &window, &QWidget::close);
  if (quitAfterFirstFrame())
    QObject::connect(&window, &HostWindow::firstFrameDrawn, &application, &QCoreApplication::quit, Qt::QueuedConnection);
  if (!startApplicationModule(window, dataDir + QStringLiteral("/app.so"), arguments))
    return 1;

  const int exitCode = application.exec();
  platform.endUiThread();
  return exitCode;
}
