/*
 * Checks how a sideways row of group pills grows as it is scrolled, how a single pill sizes itself
 * to its name, and how keyboard focus moves through a scrolled row. The strip tests hand a strip
 * factories for looks and pills, show it in a scroll area 600 wide, let events run, then count
 * what was built. The later tests measure real widgets on screen, so they show them before reading
 * any geometry.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "widgets/common/sideways_scroll_area.h"
#include "theme/ixa_theme.h"
#include "widgets/team/team_group_pill.h"
#include "widgets/team/team_group_strip.h"

#include <QFontMetricsF>
#include <memory>

namespace {

// Indexes start at 0 and ids at 1, so index 999 gives the group whose pill is named pill_1000.
TeamGroupPillLook groupAt(int index) {
  TeamGroupPillLook look;
  look.id = index + 1;
  look.name = QStringLiteral("Sucursal %1").arg(look.id);
  return look;
}

// Pills as wide as a short name, each saying which group it stands for.
QWidget* plainPill(const TeamGroupPillLook& look) {
  auto* pill = new QLabel(look.name);
  pill->setObjectName(QStringLiteral("pill_%1").arg(look.id));
  pill->setFixedWidth(120);
  return pill;
}

// Runs several rounds because handling one event can post another, and the pills built by a scroll
// may only follow on a later turn.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(TeamGroupStripTest, BuildsThePillsSeenAndMoreAsTheRowTurnsToItsEnd) {
  auto* strip = new TeamGroupStrip(1000, groupAt, plainPill);
  SidewaysScrollArea area(strip);
  area.resize(600, 52);
  area.show();
  settle();

  // Two views' worth, not a thousand pills.
  EXPECT_GE(strip->builtCount(), 600 / 126);
  // The lower bound is an integer division, 600 / 126 = 4; the upper one fails if the strip builds
  // far past the view.
  EXPECT_LT(strip->builtCount(), 30);
  EXPECT_NE(strip->findChild<QLabel*>(QStringLiteral("pill_1")), nullptr);

  // Turned to its end again and again, the row reaches its last group, in order.
  for (int turn = 0; turn < 1000 && strip->builtCount() < 1000; ++turn) {
    // The maximum is read afresh on each turn, since it grows with the pills added; the cap on
    // turns ends the loop if the strip stops growing.
    area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum());
    settle();
  }
  EXPECT_EQ(strip->builtCount(), 1000);
  QLabel* last = strip->findChild<QLabel*>(QStringLiteral("pill_1000"));
  ASSERT_NE(last, nullptr);
  EXPECT_GT(last->x(), strip->findChild<QLabel*>(QStringLiteral("pill_999"))->x());
}

TEST(TeamGroupStripTest, AShortRowIsBuiltWhole) {
  auto* strip = new TeamGroupStrip(3, groupAt, plainPill);
  SidewaysScrollArea area(strip);
  area.resize(600, 52);
  area.show();
  settle();
  EXPECT_EQ(strip->builtCount(), 3);
}

TEST(TeamGroupPillTest, ShowsItsWholeNameBeforeItsMoreControlAndCutsAHugeOne) {
  const auto pillNamed = [](const QString& name) {
    TeamGroupPillLook look;
    look.id = 7;
    look.emoji = QStringLiteral("📦");
    look.name = name;
    look.automatic = true;
    return std::make_unique<TeamGroupPill>(look, TeamPalette::forDarkMode(false), [] {}, [] {});
  };
  // The control's object name ends in the look's id, so this finds it only while pillNamed uses id
  // 7.
  const auto moreOf = [](TeamGroupPill& pill) { return pill.findChild<QPushButton*>(QStringLiteral("ixa_team_pill_more_7")); };
  const auto shortPill = pillNamed(QStringLiteral("Caja"));
  const auto longerPill = pillNamed(QStringLiteral("Caja y Cobranzas de la Sede Norte"));
  const QFontMetricsF name(IxaTheme::font(12, 600));
  // Laid out as a strip would: the pill keeps the size it asks for.
  for (TeamGroupPill* pill : {shortPill.get(), longerPill.get()}) {
    pill->show();
    EXPECT_EQ(pill->size(), pill->sizeHint());
    EXPECT_EQ(pill->minimumSize(), pill->sizeHint());
  }
  // Both pills differ only in their name, so the control must shift by the difference in text
  // width; the 1 allows for rounding to whole pixels.
  EXPECT_GE(moreOf(*longerPill)->x() - moreOf(*shortPill)->x(),
            name.horizontalAdvance(QStringLiteral("Caja y Cobranzas de la Sede Norte")) - name.horizontalAdvance(QStringLiteral("Caja")) - 1);
  EXPECT_GT(moreOf(*shortPill)->x(), 24 + name.horizontalAdvance(QStringLiteral("Caja")));

  // A name far longer than a row shows is cut before it is measured: 1,000 units or 200,000 make the same pill.
  const QString word(200000, QLatin1Char('x'));
  EXPECT_EQ(pillNamed(word)->sizeHint(), pillNamed(word.left(1000))->sizeHint());
}

}  // namespace

// Tab walks a row's items, never the row; an item reached with the keys comes into sight, both ways.
TEST(SidewaysScrollAreaTest, TabStopsOnTheItemsOnlyAndBringsEachIntoSight) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Antes"));
  auto* items = new QWidget;
  auto* row = new QHBoxLayout(items);
  std::vector<QPushButton*> chips;
  for (int i = 0; i < 12; ++i) {
    chips.push_back(new QPushButton(QStringLiteral("Respuesta rápida %1").arg(i)));
    chips.back()->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(chips.back());
  }
  auto* area = new SidewaysScrollArea(items);
  area->setFixedSize(240, 48);
  auto* after = new QPushButton(QStringLiteral("Después"));
  for (QWidget* part : std::initializer_list<QWidget*>{before, area, after}) column->addWidget(part);
  window.show();
  // Key presses go to the focus widget, and there is one only while a window of the application is
  // active.
  QApplication::setActiveWindow(&window);
  const auto inSight = [&](QWidget* chip) {
    // The whole chip must lie inside the viewport; a chip cut at either edge does not count.
    return area->viewport()->rect().contains(QRect(chip->mapTo(area->viewport(), QPoint(0, 0)), chip->size()));
  };
  before->setFocus(Qt::OtherFocusReason);
  for (QPushButton* chip : chips) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), chip);
    EXPECT_TRUE(inSight(chip)) << chip->text().toStdString();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);
  // Scrolls back to the start so the last chip is out of sight again; otherwise the final check
  // would pass without any scrolling.
  area->horizontalScrollBar()->setValue(0);
  QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), chips.back());
  EXPECT_TRUE(inSight(chips.back()));
}
