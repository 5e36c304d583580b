#include "support/hang_bound.h"
#include "support/host_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(HostProcess, RealBundleStartsDrawsAndEndsCleanly) {
  const HostRun run = runHost(hostBundleDir() + QStringLiteral("/korvalis_ixa"), {QStringLiteral("--any")});
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
}

// A copy of the host beside the stand-in module, which records what its entry receives.
class StandInBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(_bundle.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(hostBundleDir() + QStringLiteral("/korvalis_ixa"), host()));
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
               "reply success"};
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

// A crash file of the running application would hold the session token and the typed password.
TEST_F(StandInBundle, TheApplicationRunsInAProcessThatCannotBeDumped) {
  _environment.insert(QStringLiteral("IXA_TEST_ENTRY_DUMPABLE"), QStringLiteral("1"));
  const HostRun run = runHost(host(), {}, _environment);
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
  EXPECT_EQ(entryLog(), QList<QByteArray>{"dumpable 0"});
}

// Two processes on one config folder would both send the stored outbox and each rewrite the stores
// from its own memory: a second start leaves the running one alone and ends.
TEST_F(StandInBundle, ASecondStartOnTheSameConfigFolderNeverStartsTheApplication) {
  QTemporaryDir config;
  _environment.insert(QStringLiteral("IXA_CONFIG_DIR"), config.path());
  QProcessEnvironment firstEnvironment = QProcessEnvironment::systemEnvironment();
  firstEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  firstEnvironment.insert(QStringLiteral("IXA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("0"));
  firstEnvironment.insert(_environment);
  QProcess first;
  first.setProcessEnvironment(firstEnvironment);
  first.start(host(), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return entryLog().contains("reply success"); }, kHangBoundMs));

  const HostRun second = runHost(host(), {}, _environment);
  ASSERT_TRUE(second.finished) << second.errors.constData();
  EXPECT_EQ(second.exitCode, 0) << second.errors.constData();
  EXPECT_EQ(entryLog().count("argc 0"), 1);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished(kHangBoundMs);

  // Once the first is gone, a start is the owner again.
  const HostRun after = runHost(host(), {}, _environment);
  ASSERT_TRUE(after.finished) << after.errors.constData();
  EXPECT_EQ(after.exitCode, 0) << after.errors.constData();
  EXPECT_EQ(entryLog().count("argc 0"), 2);
}

// A process that listens where the owner would and answers every question as an owner does keeps no
// start from the application: nobody holds the lock, so the start owns the config folder.
TEST_F(StandInBundle, AListenerThatAnswersAsAnOwnerKeepsNoStartFromTheApplication) {
  QTemporaryDir config;
  _environment.insert(QStringLiteral("IXA_CONFIG_DIR"), config.path());
  QProcess listener;
  listener.start(QStringLiteral(IXA_INSTANCE_OWNER_HELPER), {config.path(), QStringLiteral("squat")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return listener.canReadLine(); }, kHangBoundMs));
  ASSERT_EQ(listener.readLine().trimmed(), "squatting");

  const HostRun run = runHost(host(), {}, _environment);
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
  EXPECT_EQ(entryLog().count("argc 0"), 1);
  listener.kill();
  listener.waitForFinished(kHangBoundMs);
}

}  // namespace
