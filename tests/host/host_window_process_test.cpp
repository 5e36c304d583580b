#include "support/host_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real host beside a module that floats the window over the channel and reports its frame.
TEST(HostWindowProcess, FloatsOnRequestAndOnMinimiseAndReturnsToTheSavedFrame) {
  QTemporaryDir bundle;
  ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("data")));
  const QString host = bundle.filePath(QStringLiteral("korvalis_ixa"));
  ASSERT_TRUE(QFile::copy(hostBundleDir() + QStringLiteral("/korvalis_ixa"), host));
  ASSERT_TRUE(QFile::copy(QStringLiteral(IXA_WINDOW_TEST_APP_MODULE), bundle.filePath(QStringLiteral("data/app.so"))));
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("IXA_TEST_ENTRY_LOG"), bundle.filePath(QStringLiteral("entry.log")));
  environment.insert(QStringLiteral("IXA_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("0"));

  const HostRun run = runHost(host, {}, environment);
  ASSERT_TRUE(run.finished) << run.errors.constData();
  EXPECT_EQ(run.exitCode, 0) << run.errors.constData();

  QFile log(bundle.filePath(QStringLiteral("entry.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray lines = log.readAll();
  // The window is still hidden when the root view is handed over and shows with its first frame.
  // The offscreen screen is 800 × 800, so the overlay sits at 800 − 20 − 300, 800 − 20 − 340; the
  // offscreen frame puts the normal window's inside 2 px off its origin (10, 10).
  EXPECT_EQ(lines.toStdString(),
            "start frameless 0 on_top 0 minimized 0 visible 0 at 10,10 size 1280x800\n"
            "shown frameless 0 on_top 0 minimized 0 visible 1 at 12,12 size 1280x800\n"
            "host called onMinimizeToFloating true\n"
            "after minimise frameless 0 on_top 0 minimized 0 visible 1 at 12,12 size 1280x800\n"
            "float replied true\n"
            "floating frameless 1 on_top 1 minimized 0 visible 1 at 480,440 size 300x340\n"
            "normal replied true\n"
            "normal frameless 0 on_top 0 minimized 0 visible 1 at 12,12 size 1280x800\n");
}

}  // namespace
