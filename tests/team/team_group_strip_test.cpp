#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "widgets/common/sideways_scroll_area.h"
#include "widgets/team/team_group_strip.h"

namespace {

QList<TeamGroupPillLook> groups(int count) {
  QList<TeamGroupPillLook> looks;
  for (int id = 1; id <= count; ++id) {
    TeamGroupPillLook look;
    look.id = id;
    look.name = QStringLiteral("Sucursal %1").arg(id);
    looks.append(look);
  }
  return looks;
}

// Pills as wide as a short name, each saying which group it stands for.
QWidget* plainPill(const TeamGroupPillLook& look) {
  auto* pill = new QLabel(look.name);
  pill->setObjectName(QStringLiteral("pill_%1").arg(look.id));
  pill->setFixedWidth(120);
  return pill;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(TeamGroupStripTest, BuildsThePillsSeenAndMoreAsTheRowTurnsToItsEnd) {
  auto* strip = new TeamGroupStrip(groups(1000), plainPill);
  SidewaysScrollArea area(strip);
  area.resize(600, 52);
  area.show();
  settle();

  // Two views' worth, not a thousand pills.
  EXPECT_GE(strip->builtCount(), 600 / 126);
  EXPECT_LT(strip->builtCount(), 30);
  EXPECT_NE(strip->findChild<QLabel*>(QStringLiteral("pill_1")), nullptr);

  // Turned to its end again and again, the row reaches its last group, in order.
  for (int turn = 0; turn < 1000 && strip->builtCount() < 1000; ++turn) {
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
    settle();
  }
  EXPECT_EQ(strip->builtCount(), 1000);
  QLabel* last = strip->findChild<QLabel*>(QStringLiteral("pill_1000"));
  ASSERT_NE(last, nullptr);
  EXPECT_GT(last->x(), strip->findChild<QLabel*>(QStringLiteral("pill_999"))->x());
}

TEST(TeamGroupStripTest, AShortRowIsBuiltWhole) {
  auto* strip = new TeamGroupStrip(groups(3), plainPill);
  SidewaysScrollArea area(strip);
  area.resize(600, 52);
  area.show();
  settle();
  EXPECT_EQ(strip->builtCount(), 3);
}

}  // namespace
