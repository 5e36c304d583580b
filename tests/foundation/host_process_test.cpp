#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString bundleDir() { return qEnvironmentVariable("IXA_BUNDLE_DIR", QStringLiteral(IXA_DEFAULT_BUNDLE_DIR)); }

struct HostRun {
  int exitCode = -1;
  bool finished = false;
  QByteArray errors;
};

// Starts the host from a folder of its own, so nothing may depend on the working directory.
HostRun runHost(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
  QTemporaryDir elsewhere;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("IXA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
  environment.insert(QStringLiteral("IXA_CONFIG_DIR"), elsewhere.filePath(QStringLiteral("config")));
  environment.insert(extra);
  QProcess host;
  host.setProcessEnvironment(environment);
  host.setWorkingDirectory(elsewhere.path());
  host.start(program, arguments);
  HostRun run;
  run.finished = host.waitForFinished(60000);
  if (!run.finished)
    host.kill();
  run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  run.errors = host.readAllStandardError();
  return run;
}

TEST(HostProcess, RealBundleStartsDrawsAndEndsCleanly) {
  const HostRun run = runHost(bundleDir() + QStringLiteral("/korvalis_ixa"), {QStringLiteral("--any")});
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
}

// A copy of the host beside the stand-in module, which records what its entry receives.
class StandInBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(_bundle.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(bundleDir() + QStringLiteral("/korvalis_ixa"), host()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(IXA_TEST_APP_MODULE), _bundle.filePath(QStringLiteral("data/app.so"))));
    _environment.insert(QStringLiteral("IXA_TEST_ENTRY_LOG"), _bundle.filePath(QStringLiteral("entry.log")));
  }

  QString host() const { return _bundle.filePath(QStringLiteral("korvalis_ixa")); }

  QList<QByteArray> entryLog() const {
    QFile log(_bundle.filePath(QStringLiteral("entry.log")));
    if (!log.open(QIODevice::ReadOnly))
      return {};
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
  }

  QTemporaryDir _bundle;
  QProcessEnvironment _environment;
};

TEST_F(StandInBundle, EveryArgumentReachesTheEntryAsUtf8) {
  // Qt's own options included: the host must not let QApplication eat them.
  const QStringList arguments{QStringLiteral("uno"), QString(), QStringLiteral("con espacio"),
                              QStringLiteral("Ñandú 😀"), QStringLiteral("-style"), QStringLiteral("fusion")};
  const HostRun run = runHost(host(), arguments, _environment);
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();

  QList<QByteArray> expected{"argc 6"};
  for (const QString& argument : arguments)
    expected.append("arg " + argument.toUtf8().toBase64());
  expected += {"argv terminated", "plugin audio_playback", "plugin text_to_speech", "plugin speech_recognition",
               "reply not_implemented"};
  EXPECT_EQ(entryLog(), expected);
}

TEST_F(StandInBundle, AFailedStartEndsWithOne) {
  _environment.insert(QStringLiteral("IXA_TEST_ENTRY_RESULT"), QStringLiteral("3"));
  const HostRun refused = runHost(host(), {}, _environment);
  ASSERT_TRUE(refused.finished);
  EXPECT_EQ(refused.exitCode, 1);

  ASSERT_TRUE(QFile::remove(_bundle.filePath(QStringLiteral("data/app.so"))));
  const HostRun missing = runHost(host(), {}, _environment);
  ASSERT_TRUE(missing.finished);
  EXPECT_EQ(missing.exitCode, 1);
}

}  // namespace
