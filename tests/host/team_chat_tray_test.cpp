/*
 * Checks how tray texts are shortened and how a notice fails where the platform has no
 * notification area. The limit counts UTF-16 units, not visible characters.
 */
#include "host/team_chat_tray.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

struct CutCase {
  const char* name;
  QString text;
  int limit;
  QString expected;
};
// GoogleTest finds this by argument type and prints the case name when a case fails.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class TrayTextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(TrayTextCut, KeepsAtMostTheLimitWithoutSplittingACharacter) {
  EXPECT_EQ(TeamChatTray::cut(GetParam().text, GetParam().limit), GetParam().expected);
}

const QString kEighty = QString(80, QLatin1Char('a'));
// One visible character but two UTF-16 units. After 62 letters it would end at 64, over the limit
// of 63, so the whole pair goes; after 61 it ends at exactly 63 and stays.
const QString kFace = QString::fromUtf8("😀");

INSTANTIATE_TEST_SUITE_P(
    Texts, TrayTextCut,
    ::testing::Values(CutCase{"TitleOfEightyShowsSixtyThree", kEighty, TeamChatTray::kTitleLimit, kEighty.left(63)},
                      CutCase{"ShortTextStays", QStringLiteral("Ventas"), TeamChatTray::kTitleLimit, QStringLiteral("Ventas")},
                      CutCase{"ExactlyTheLimitStays", kEighty.left(63), TeamChatTray::kTitleLimit, kEighty.left(63)},
                      CutCase{"PairAcrossTheLimitIsDropped", kEighty.left(62) + kFace, TeamChatTray::kTitleLimit,
                              kEighty.left(62)},
                      CutCase{"PairInsideTheLimitStays", kEighty.left(61) + kFace + QStringLiteral("b"),
                              TeamChatTray::kTitleLimit, kEighty.left(61) + kFace}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeamChatTray, WithoutANotificationAreaNothingIsAddedAndTheNextNoticeTriesAgain) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
  TeamChatTray tray{QIcon()};
  EXPECT_FALSE(tray.show(QStringLiteral("IXA Teams"), QStringLiteral("Hola")));
  EXPECT_FALSE(tray.isAdded());
  // The repeat shows that a failed first attempt leaves the object usable.
  EXPECT_FALSE(tray.show(QStringLiteral("IXA Teams"), QStringLiteral("Hola")));
}

}  // namespace
