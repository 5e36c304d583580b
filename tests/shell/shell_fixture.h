#pragma once
// The signed-in profile fixture for the shell's screens: fonts loaded, the gate without splash,
// and the platform's login answered by the fake back end.
#include <QTest>
#include <QWidget>

#include "session/signed_in_profile.h"
#include "theme/ixa_theme.h"

class ShellTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    IxaTheme::loadAssets();
    qputenv("IXA_UI_TEST", "1");
  }

  // The login endpoints (both tries) answer `reply`.
  void answerLogin(const FakeReply& reply) {
    for (const char* action : {"businessapi", "mobileposapi"})
      backend.on(QLatin1String(action), QStringLiteral("login"), reply);
  }

  // A first start with an empty store: loaded, no session.
  void startSignedOut() { QCoro::waitFor(service().init()); }

  template <typename T>
  static T* child(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Saves a grab for review when IXA_SHOTS_DIR names a folder.
  static void saveShot(QWidget* widget, const char* file) {
    const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
    if (!dir.isEmpty()) widget->grab().save(dir + QLatin1Char('/') + QLatin1String(file));
  }
};
