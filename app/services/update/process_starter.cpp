/*
 * Launches a program through a short-lived QProcess object, whose error text is copied out before
 * it is destroyed.
 */
#include "services/update/process_starter.h"

#include <QProcess>

bool DetachedProcessStarter::startDetached(const QString& program, const QStringList& arguments, QString* error) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (process.startDetached()) return true;
  if (error) *error = process.errorString();
  return false;
}
