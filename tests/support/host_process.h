#pragma once
// Runs the host program to its end under the offscreen platform, from a folder of its own so
// nothing may depend on the working directory.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct HostRun {
  int exitCode = -1;
  bool finished = false;
  QByteArray errors;
};

// The real bundle's folder (the host and its data folder).
QString hostBundleDir();
// `extra` is added to the environment last; IXA_QUIT_AFTER_FIRST_FRAME is set unless it says otherwise.
HostRun runHost(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {});
