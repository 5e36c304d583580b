/*
 * Starts a program as a child process with a prepared environment and a temporary working folder,
 * waits for it to end, and reports its exit code and error output.
 */
#include "host_process.h"

#include <QProcess>
#include <QTemporaryDir>

QString hostBundleDir() { return qEnvironmentVariable("IXA_BUNDLE_DIR"); }

HostRun runHost(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra) {
  QTemporaryDir elsewhere;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("IXA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
  environment.insert(QStringLiteral("IXA_CONFIG_DIR"), elsewhere.filePath(QStringLiteral("config")));
  // Inserted after the defaults, so a caller's value replaces the one set above.
  environment.insert(extra);
  QProcess host;
  host.setProcessEnvironment(environment);
  host.setWorkingDirectory(elsewhere.path());
  host.start(program, arguments);
  HostRun run;
  run.finished = host.waitForFinished(60000);
  if (!run.finished)
    host.kill();
  // A crash has no exit code of its own and is reported as -1.
  run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  run.errors = host.readAllStandardError();
  return run;
}
