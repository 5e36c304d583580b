// The live screen services over the cloud file service: the poll's start and stop, the counts the
// rail reads, and the change relay, which must follow a file service put in place later.
#include "screen_fixture.h"
#include "support/hang_bound.h"

#include "services/export/desktop_drop_service.h"

#include <QSignalSpy>

namespace {

class FreshDropService : public DesktopDropService {};

class ScreenFilesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    DesktopDropService::instance().resetForTests();
    backend.on(kBusinessApi, QStringLiteral("cloud_files_list"),
               FakeReply::json({{"status", "ok"}, {"items", Json::array({{{"id", 9}, {"file_name", "b.pdf"}}})}}));
    backend.on(kBusinessApi, QStringLiteral("desktop_drop_poll"), FakeReply::json({{"status", "ok"}, {"files", Json::array()}}));
  }
  void TearDown() override {
    DesktopDropService::instance().stopWindowsPolling();
    DesktopDropService::setInstance(nullptr);
    DesktopDropService::instance().resetForTests();
    ScreenTest::TearDown();
  }
  static inline const QString kBusinessApi = QStringLiteral("businessapi");
};

TEST_F(ScreenFilesTest, LiveServicesPollTheFileServiceInPlaceAndRelayItsChanges) {
  auto live = std::make_shared<MainScreenServices>();
  QSignalSpy filesChanged(live.get(), &MainScreenServices::filesChanged);
  // Put in place after the services were made: the relay must still reach the rail.
  DesktopDropService::setInstance(std::make_shared<FreshDropService>());

  live->startCloudFilePolling({});
  EXPECT_TRUE(DesktopDropService::instance().isPollRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return live->cloudFileCount() == 1; }, kHangBoundMs));
  EXPECT_GE(filesChanged.count(), 1);
  EXPECT_EQ(live->unreadFileCount(), 0);

  live->stopCloudFilePolling();
  EXPECT_FALSE(DesktopDropService::instance().isPollRunning());
}

}  // namespace
