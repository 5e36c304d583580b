#include "theme/ixa_style.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void setDefault(const char* name, const QByteArray& value) {
  if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}
}  // namespace

// Every suite runs inside one application object with the application's style, offscreen,
// without the splash (a test that wants it turns it on). Each test process gets its own config and runtime
// folders, so no test touches the user's files or another process's preferences and protection key.
int main(int argc, char** argv) {
  setDefault("QT_QPA_PLATFORM", "offscreen");
  setDefault("IXA_UI_TEST", "1");
  setDefault("IXA_SOURCE_DIR", IXA_SOURCE_DIR_DEFAULT);
  setDefault("IXA_BUNDLE_DIR", IXA_BUNDLE_DIR_DEFAULT);
  // Generated sequences are the same on every run, so a failure seen in CI is seen again here.
  setDefault("RC_PARAMS", "seed=20261216");
  QTemporaryDir configDir;
  qputenv("IXA_CONFIG_DIR", configDir.path().toUtf8());
  // The instance sockets of this process and the ones it starts (some killed) go with it.
  QTemporaryDir runtimeDir;
  qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setStyle(new IxaStyle);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
