// ixa_local_backend: runs the fake back end with the sample account on a loopback port, so the
// application can be started and used without the platform's server.
//
//   IXA_TOKEN_SIGNING_KEY  required: the key the application signs its tokens with
//   IXA_LOCAL_USER         the sample user's name (default "ana.rios")
//   IXA_LOCAL_PASSWORD     the sample user's password (default: a random one, printed at start)
//   IXA_STAND_IN_TEAMMATE_AFTER  seconds until a colleague writes in the team chat (default 20, 0: never)
//   IXA_STAND_IN_PHONE_FILE_AFTER  seconds until a file arrives from the phone (default 20, 0: never)
//   --port N               the port (default: a free one)
//   --url-file PATH        writes the base URL there once listening
#include "platform/file_commit.h"
#include "stand_in.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>

namespace {
QString randomPassword() {
  static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString password;
  for (int i = 0; i < 12; ++i) password.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof(kAlphabet) - 1))]));
  return password;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
  const QCommandLineOption urlFileOption(QStringLiteral("url-file"), QStringLiteral("Write the base URL to this file."),
                                         QStringLiteral("path"));
  parser.addOption(portOption);
  parser.addOption(urlFileOption);
  parser.process(app);

  QTextStream out(stdout);
  QTextStream err(stderr);
  StandInAccount account;
  account.signingKey = qgetenv("IXA_TOKEN_SIGNING_KEY");
  if (account.signingKey.isEmpty()) {
    err << "ixa_local_backend: set IXA_TOKEN_SIGNING_KEY (the same key the application uses)\n";
    return 2;
  }
  account.userName = qEnvironmentVariable("IXA_LOCAL_USER", QStringLiteral("ana.rios"));
  account.password = qEnvironmentVariable("IXA_LOCAL_PASSWORD");
  if (account.password.isEmpty()) account.password = randomPassword();

  FakeBackend backend;
  if (!backend.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
    err << "ixa_local_backend: cannot listen on 127.0.0.1:" << parser.value(portOption) << "\n";
    return 1;
  }
  const StandIn standIn(backend, account);

  if (parser.isSet(urlFileOption)) {
    if (!FileCommit::save(parser.value(urlFileOption), backend.baseUrl().toUtf8()).isEmpty()) {
      err << "ixa_local_backend: cannot write " << parser.value(urlFileOption) << "\n";
      return 1;
    }
  }
  out << "Local back end at " << backend.baseUrl() << "\n"
      << "Sample user: " << account.userName << "\n"
      << "Password:    " << account.password << "\n";
  out.flush();
  return app.exec();
}
