// Another process for the instance owner's test: it starts on the config folder given as its
// argument and prints "owner" or "second" on its first line. An owner then prints "forward" for
// every later start that asks for it and runs until it is killed; a second start asks the owner to
// come forward, prints "asked" or "unanswered" and ends. With "squat" after the folder it is no
// owner: it listens where the owner would, answers "here" to whatever it is asked, prints "squatting"
// and runs until it is killed. IXA_TEST_OWNER_PROGRAMS names, apart by the path list separator, the
// programs whose processes answer as owners to it, where a test runs owners from more than one.
#include "platform/instance_owner.h"

#include <QDir>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>

namespace {
void say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  if (const QString programs = qEnvironmentVariable("IXA_TEST_OWNER_PROGRAMS"); !programs.isEmpty())
    InstanceOwner::setOwnerPrograms(programs.split(QDir::listSeparator()));
  if (argc > 2 && QByteArray(argv[2]) == "squat") {
    QLocalServer squatter;
    const QString name = InstanceOwner::serverNameFor(QString::fromLocal8Bit(argv[1]));
    QLocalServer::removeServer(name);
    if (!squatter.listen(name)) return 3;
    QObject::connect(&squatter, &QLocalServer::newConnection, [&squatter] {
      while (QLocalSocket* socket = squatter.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
          socket->readAll();
          socket->write("here\n");
          socket->disconnectFromServer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    say("squatting");
    return application.exec();
  }
  InstanceOwner owner(QString::fromLocal8Bit(argv[1]));
  if (!owner.isOwner()) {
    say("second");
    say(owner.askOwnerToComeForward() == InstanceOwner::OwnerReply::answered ? "asked" : "unanswered");
    return 0;
  }
  QObject::connect(&owner, &InstanceOwner::comeForwardAsked, [] { say("forward"); });
  say("owner");
  return application.exec();
}
