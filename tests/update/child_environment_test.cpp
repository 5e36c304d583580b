// The token signing key set in the environment is the application's alone: a program it starts
// (the installer, the program that opens a file or a link) never inherits it.
#include "core/app_settings.h"
#include "services/update/process_starter.h"
#include "support/hang_bound.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* const kVariable = "IXA_TOKEN_SIGNING_KEY";

TEST(ChildEnvironment, AStartedProgramNeverSeesTheSigningKey) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  qputenv(kVariable, "clave-del-entorno");
  // What the application's entry does first.
  AppSettings::instance().takeSecretsFromEnvironment();
  EXPECT_EQ(AppSettings::instance().tokenSigningKey(), QByteArray("clave-del-entorno"));

  // The program writes its environment, then names the file, so a file seen is a file complete.
  const QString written = dir.filePath(QStringLiteral("environment.txt"));
  QString error;
  ASSERT_TRUE(DetachedProcessStarter().startDetached(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("env > \"$0.part\" && mv \"$0.part\" \"$0\""), written},
      &error))
      << error.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(written); }, kHangBoundMs));
  QFile file(written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray environment = file.readAll();
  EXPECT_TRUE(environment.contains("PATH="));
  EXPECT_FALSE(environment.contains(kVariable));
  EXPECT_FALSE(environment.contains("clave-del-entorno"));

  // An empty variable taken replaces the key, so later tests read the settings as they were.
  qputenv(kVariable, QByteArray());
  AppSettings::instance().takeSecretsFromEnvironment();
}

}  // namespace
