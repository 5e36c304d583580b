#pragma once
// Starts a program as a detached process, without a command interpreter: the arguments reach it
// exactly as given. Tests put a recording fake in place.
#include <QString>
#include <QStringList>

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // False, with the reason in `error`, when the program could not be started.
  virtual bool startDetached(const QString& program, const QStringList& arguments, QString* error) = 0;
};

class DetachedProcessStarter : public ProcessStarter {
 public:
  bool startDetached(const QString& program, const QStringList& arguments, QString* error) override;
};
