// The drawer and the chat with what a company or a teammate may legally send: a thousand groups, a
// name of a hundred thousand letters, a message of emoji. Each builds and lays out what it shows.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/text_bound.h"
#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"
#include "widgets/common/lazy_rows.h"
#include "widgets/common/text_box.h"
#include "widgets/mascot/ixa_resting_eyes_avatar.h"
#include "widgets/team/team_chat_timeline.h"
#include "widgets/team/team_message_bubble.h"
#include "widgets/team/team_side_views.h"
#include "workspace_fixture.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Json companyOf(int count, const std::string& firstName = "Sucursal 1") {
  Json groups = Json::array();
  for (int id = 1; id <= count; ++id) groups.push_back({{"id", id}, {"name", id == 1 ? firstName : "Sucursal " + std::to_string(id)}});
  return {{"status", "ok"}, {"active_group_id", 1}, {"groups", std::move(groups)}};
}

// The drawer shown, and settled unless asked not to.
std::unique_ptr<QWidget> drawerOf(const Json& overview, bool settled = true) {
  TeamDrawerState state;
  state.overview = std::make_shared<const Json>(overview);
  state.admin = true;
  state.eyes = {QColor(0x10, 0xB9, 0x81), QStringLiteral("chief"), 1.15, QStringLiteral("calm")};
  state.activeGroupId = 1;
  state.hasActiveGroup = true;
  state.hasCap = [](const QString&) { return true; };
  TeamDrawerActions actions;
  actions.close = [] {};
  std::unique_ptr<QWidget> drawer(TeamSideViews::optionsDrawer(state, actions, TeamPalette::forDarkMode(false), nullptr));
  drawer->resize(340, 800);
  drawer->show();
  if (settled) settle();
  return drawer;
}

qsizetype avatarsIn(const QWidget& widget) { return widget.findChildren<IxaRestingEyesAvatar*>().size(); }

}  // namespace

class TeamHostileTextTest : public WorkspaceTest {};

// A thousand groups: the drawer builds the tiles in view (and one view more each way), wherever the
// reader scrolls, and every group can still be reached.
TEST_F(TeamHostileTextTest, TheDrawerBuildsOnlyTheGroupsInView) {
  const std::unique_ptr<QWidget> drawer = drawerOf(companyOf(1000));
  const qsizetype atTop = avatarsIn(*drawer);
  EXPECT_GT(atTop, 5);
  EXPECT_LT(atTop, 80);
  EXPECT_EQ(drawer->findChild<QPushButton*>(QStringLiteral("ixa_team_drawer_group_more_1000")), nullptr);

  QScrollBar* bar = drawer->findChild<QScrollArea*>()->verticalScrollBar();
  bar->setValue(bar->maximum());
  settle();
  EXPECT_LT(avatarsIn(*drawer), 80);
  EXPECT_NE(drawer->findChild<QPushButton*>(QStringLiteral("ixa_team_drawer_group_more_1000")), nullptr);
  EXPECT_EQ(drawer->findChild<QPushButton*>(QStringLiteral("ixa_team_drawer_group_more_1")), nullptr);
}

// Showing the drawer builds the tiles in view at once; those a view away follow on the next turn,
// so the window answers between the two.
TEST_F(TeamHostileTextTest, TheDrawerBuildsTheTilesInViewFirstAndTheNextViewAfter) {
  const std::unique_ptr<QWidget> drawer = drawerOf(companyOf(1000), false);
  const auto* rows = drawer->findChild<LazyRows*>();
  ASSERT_NE(rows, nullptr);
  const QWidget* viewport = drawer->findChild<QScrollArea*>()->viewport();
  const QRect seen(rows->mapFrom(viewport, QPoint(0, 0)), viewport->size());
  const int atOnce = rows->builtCount();
  ASSERT_NE(rows->rowAt(0), nullptr);
  // A view's worth, give or take the rows of a view that changed size while the drawer was laid out.
  EXPECT_GT(atOnce, 5);
  EXPECT_LE(atOnce, seen.height() / rows->rowAt(0)->height() + 3);
  settle();
  EXPECT_GT(rows->builtCount(), atOnce);
}

// A group named with a hundred thousand letters or emoji keeps one line, and its more control stays
// inside the drawer.
TEST_F(TeamHostileTextTest, ALongGroupNameIsOneLineAndItsMoreControlStaysInReach) {
  for (const std::string& name : {std::string(100000, 'x'), QStringLiteral("🧾").repeated(50000).toStdString()}) {
    const std::unique_ptr<QWidget> drawer = drawerOf(companyOf(3, name));
    auto* more = drawer->findChild<QPushButton*>(QStringLiteral("ixa_team_drawer_group_more_1"));
    ASSERT_NE(more, nullptr);
    const QRect place(more->mapTo(drawer.get(), QPoint(0, 0)), more->size());
    EXPECT_TRUE(drawer->rect().contains(place)) << place.x() << "," << place.width();
    QLabel* label = nullptr;
    for (QLabel* candidate : drawer->findChildren<QLabel*>())
      if (candidate->text().size() > 1000) label = candidate;
    ASSERT_NE(label, nullptr);
    auto* line = dynamic_cast<IxaElidedLabel*>(label);
    ASSERT_NE(line, nullptr) << "one line cut with an ellipsis";
    const QString& shown = line->shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(TextBound::boxEnd(QStringView(shown).chopped(1), 0, TextBox::of(label->font(), TextBox::screenWidth(), 1)), shown.size() - 1)
        << "measured as far as one line of a screen";
  }
}

// A sender named with a hundred thousand letters and a body of emoji: the bubble hands layout the
// start its lines can show.
TEST_F(TeamHostileTextTest, ABubbleLaysOutTheNameAndBodyItsLinesHold) {
  Json overview = companyOf(1);
  overview["messages"] = Json::array({{{"id", 1}, {"sender_name", std::string(100000, 'n')}, {"time", "09:10"},
                                       {"message_text", QStringLiteral("🎉").repeated(3000).toStdString()}}});
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  controller.adoptOverview(overview);
  TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
  timeline.resize(900, 700);
  timeline.show();
  settle();
  auto* bubble = timeline.findChild<TeamMessageBubble*>();
  ASSERT_NE(bubble, nullptr);
  // The label has no meta-object of its own, so it is told from the others by its type.
  IxaElidedLabel* name = nullptr;
  for (QLabel* label : bubble->findChildren<QLabel*>())
    if (auto* elided = dynamic_cast<IxaElidedLabel*>(label)) name = elided;
  ASSERT_NE(name, nullptr);
  const TextBound::Box line = TextBox::of(name->font(), TextBox::screenWidth(), 1);
  EXPECT_LT(name->sizeHint().width(), 20000) << "not measured whole";
  const QString& shown = name->shownText();
  ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_EQ(TextBound::boxEnd(QStringView(shown).chopped(1), 0, line), shown.size() - 1) << "measured as far as one line of a screen";
  auto* body = bubble->findChild<QLabel*>(QStringLiteral("teamBubbleText"));
  ASSERT_NE(body, nullptr);
  const TextBound::Box lines = TextBox::of(body->font(), TeamMessageBubble::kBodyWidth,
                                           int(TeamWorkspaceController::kShownTextLength / TeamMessageBubble::kLettersPerLine));
  EXPECT_EQ(TextBound::boxEnd(body->text(), 0, lines), body->text().size());
  EXPECT_NE(bubble->findChild<QPushButton*>(QStringLiteral("teamBubbleMore")), nullptr);
}
