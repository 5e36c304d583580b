#include "screens/ixa_team_banner.h"
#include "services/team/team_catalogues.h"
#include "team_fixture.h"
#include "widgets/team_settings/automatic_sends_view.h"
#include "widgets/team_settings/clear_or_delete_group_dialog.h"
#include "widgets/team_settings/group_options_sheet.h"
#include "widgets/team_settings/group_permissions_sheet.h"
#include "widgets/team_settings/group_studio_view.h"

#include <QCheckBox>
#include <QDir>
#include <QTest>

namespace {

// The sheets over the local overview of the shop; pictures go to IXA_SHOTS_DIR when it is set.
class SettingsViewsTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    offlineAtShop();
    overview = QCoro::waitFor(agent().fetchTeamOverview());
    host.overview = [this] { return overview; };
    host.adoptOverview = [this](const Json& adopted) { overview = adopted; };
    host.showNotice = [this](const TeamNotice& notice) { notices.append(notice); };
    host.isTeamAdmin = true;
  }

  Json group(qsizetype at) const { return TeamCatalogues::objectsOf(overview["groups"]).at(at); }

  static void shot(QWidget* widget, const QString& name, QSize size) {
    const QString dir = qEnvironmentVariable("IXA_SHOTS_DIR");
    widget->resize(size);
    widget->show();
    QCoreApplication::processEvents();
    if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }

  Json overview;
  TeamSettingsHost host;
  QList<TeamNotice> notices;
};

TEST_F(SettingsViewsTest, OptionsSheetOffersAdministratorTilesOnlyToAdministrators) {
  std::unique_ptr<QWidget> admin(buildGroupMoreOptionsSheet(group(1), host, true));
  EXPECT_TRUE(admin->findChild<QWidget*>(QStringLiteral("ixa_team_menu_group_permissions")));
  EXPECT_TRUE(admin->findChild<QWidget*>(QStringLiteral("ixa_team_menu_delete_group")));
  shot(admin.get(), QStringLiteral("options_sheet"), {460, 720});

  host.isTeamAdmin = false;
  std::unique_ptr<QWidget> member(buildGroupMoreOptionsSheet(group(1), host, true));
  EXPECT_FALSE(member->findChild<QWidget*>(QStringLiteral("ixa_team_menu_group_permissions")));
  EXPECT_FALSE(member->findChild<QWidget*>(QStringLiteral("ixa_team_menu_clear_chat")));
}

TEST_F(SettingsViewsTest, PermissionsSheetSavesTheSwitchedCapabilities) {
  auto* sheet = new GroupPermissionsSheet(group(0), host);
  shot(sheet, QStringLiteral("permissions_sheet"), {520, 860});
  sheet->findChild<QCheckBox*>(QStringLiteral("ixa_team_cap_switch_invoke_ixa"))->click();
  EXPECT_EQ(sheet->draft().activeCount(), 2);
  sheet->findChild<QPushButton*>(QStringLiteral("ixa_team_save_permissions_btn"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 5000));
  EXPECT_EQ(notices[0].color, TeamNotice::success());
  const Json saved = TeamCatalogues::objectsOf(overview["groups"]).at(0);
  EXPECT_EQ(saved["capabilities"].value("invoke_ixa", true), false);
  delete sheet;
}

TEST_F(SettingsViewsTest, ClearDialogTextTapInvertsTheFilesChoice) {
  ClearOrDeleteGroupDialog dialog(group(1), false, host);
  shot(&dialog, QStringLiteral("clear_dialog"), {440, 380});
  dialog.findChild<QCheckBox*>()->click();
  EXPECT_TRUE(dialog.includeFiles());
  auto* block = dialog.findChild<QWidget*>(QStringLiteral("ixa_team_delete_files_checkbox"));
  QTest::mouseClick(block, Qt::LeftButton, {}, QPoint(block->width() - 6, block->height() / 2));
  EXPECT_FALSE(dialog.includeFiles());
}

TEST_F(SettingsViewsTest, StudioStepsAndAutomaticSendsRender) {
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(group(1));
  for (int step = 0; step < 4; ++step) {
    studio.setStep(step);
    shot(&studio, QStringLiteral("studio_step_%1").arg(step + 1), {760, 980});
  }
  EXPECT_EQ(studio.fields().groupId, TeamCatalogues::idOf(group(1)));

  AutomaticSendsView sends(host);
  sends.setModeTab(QStringLiteral("event"));
  shot(&sends, QStringLiteral("automatic_sends_event"), {760, 900});
  sends.setModeTab(QStringLiteral("time"));
  shot(&sends, QStringLiteral("automatic_sends_time_narrow"), {520, 900});

  IxaTeamIncomingAlert alert{2, QStringLiteral("Caja y Cobranzas"), QStringLiteral("💰"), QStringLiteral("Luis Paredes"),
                             QStringLiteral("user"), QStringLiteral("¿Alguien puede revisar el arqueo de la caja 2?")};
  IxaTeamBanner banner(alert, [](qint64) {});
  shot(&banner, QStringLiteral("banner"), {IxaTeamBanner::kMaxWidth, 84});
}

TEST_F(SettingsViewsTest, StudioDeleteOfAGroupNoLongerListedSaysWhy) {
  GroupStudioView studio(host);
  studio.loadGroupIntoStudio(Json{{"id", 77}, {"name", "Antiguo"}});
  studio.deleteCurrentStudioGroup();
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], TeamSettingsDecisions::missingGroupNotice(77));
  EXPECT_TRUE(teamRequests(QStringLiteral("team_delete_group")).isEmpty());
}

}  // namespace
