/*
 * Runs a copy of the run script in a temporary tree where its helper programs are short bash
 * scripts, then compares the environments that the backend and the application dumped. The tree
 * has to be filled before bash starts, and the dumps are read after it ends.
 */
#include "support/hang_bound.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Adds the interpreter line, so callers pass only the script body, and the owner's execute bit, so
// the file can be run directly. A failed assertion returns from this helper alone.
void writeProgram(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/usr/bin/env bash\n" + text);
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The run script over a stand-in build whose two programs write down the environment they got.
TEST(RunScript, TheSamplePasswordReachesOnlyTheStandIn) {
  QTemporaryDir tree;
  const QString root = tree.path();
  QDir().mkpath(root + QStringLiteral("/scripts"));
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("IXA_SOURCE_DIR") + QStringLiteral("/scripts/run.sh"), root + QStringLiteral("/scripts/run.sh")));
  writeProgram(root + QStringLiteral("/scripts/install-deps.sh"), "exit 0\n");
  writeProgram(root + QStringLiteral("/scripts/build.sh"), "exit 0\n");
  // Publishes its key file and address, then stays alive like a server; exec lets sleep take over
  // the shell's own process.
  writeProgram(root + QStringLiteral("/build/tools/ixa_local_backend"),
               "env > \"$(dirname \"$0\")/backend.env\"\n"
               "echo made > \"$IXA_LOCAL_UPDATE_KEY.pub\"\n"
               "echo http://127.0.0.1:9 > \"$2\"\n"
               "exec sleep 60\n");
  writeProgram(root + QStringLiteral("/build/bundle/korvalis_ixa"), "env > \"$(dirname \"$0\")/app.env\"\n");

  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("IXA_CONFIG_DIR"), root + QStringLiteral("/config"));
  environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
  // Already in the caller's environment: still not handed on to the application.
  environment.insert(QStringLiteral("IXA_LOCAL_PASSWORD"), QStringLiteral("from-the-caller"));
  run.setProcessEnvironment(environment);
  run.start(QStringLiteral("bash"), {root + QStringLiteral("/scripts/run.sh")});
  ASSERT_TRUE(run.waitForFinished(kHangBoundMs));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

  const QByteArray secrets = contents(root + QStringLiteral("/config/local-backend.env"));
  // Takes the rest of the file from the name onwards, so the password must be the last entry, as
  // the signing key must be the first line.
  const QByteArray password = secrets.mid(secrets.indexOf("IXA_LOCAL_PASSWORD=")).trimmed();
  const QByteArray signingKey = secrets.left(secrets.indexOf('\n'));
  ASSERT_TRUE(signingKey.startsWith("IXA_TOKEN_SIGNING_KEY="));
  ASSERT_GT(password.size(), QByteArray("IXA_LOCAL_PASSWORD=").size());

  const QByteArray backend = contents(root + QStringLiteral("/build/tools/backend.env"));
  EXPECT_TRUE(backend.contains(password + '\n'));
  EXPECT_TRUE(backend.contains(signingKey + '\n'));
  const QByteArray app = contents(root + QStringLiteral("/build/bundle/app.env"));
  EXPECT_TRUE(app.contains(signingKey + '\n'));
  EXPECT_TRUE(app.contains("IXA_BASE_URL=http://127.0.0.1:9\n"));
  // An unreadable dump counts as empty and would pass here too; the positive checks above rule
  // that out.
  EXPECT_FALSE(app.contains("IXA_LOCAL_PASSWORD"));
  EXPECT_FALSE(app.contains("IXA_LOCAL_UPDATE_KEY="));
}

}  // namespace
