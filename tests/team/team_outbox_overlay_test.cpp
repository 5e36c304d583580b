#include <gtest/gtest.h>

#include "services/team/team_outbox_overlay.h"

namespace {

using Kind = TeamOutboxItem::Kind;

TeamOutboxItem change(Kind kind, qint64 id, const char* status = "", const char* refusal = nullptr) {
  TeamOutboxItem item;
  item.kind = kind;
  item.id = id;
  item.status = QString::fromUtf8(status);
  if (refusal) {
    item.state = TeamOutboxItem::State::Refused;
    item.refusal = QString::fromUtf8(refusal);
  }
  return item;
}

QList<qint64> ids(const Json& records) {
  QList<qint64> found;
  for (const Json& record : records) found.append(record.value("id", qint64(0)));
  return found;
}

// A server overview with duplicate ids, entries that are not records and a message of another group.
const Json kServer = {{"active_group_id", 2},
                      {"tasks", Json::array({{{"id", 1}, {"status", "working"}},
                                             "x",
                                             {{"id", 2}, {"status", "working"}},
                                             {{"id", 2}, {"status", "done"}}})},
                      {"memories", Json::array({{{"id", 7}}, 5})},
                      {"messages", Json::array({{{"id", 9}, {"group_id", 2}}})}};

TEST(TeamOutboxOverlayTest, WaitingWorkShowsOnTheServersRecordsInOrder) {
  TeamOutboxOverlay overlay;
  overlay.tasks = {{{"id", 3}, {"pending", true}, {"status", "needs_input"}}};
  overlay.messages = {{{"id", 4}, {"group_id", 2}, {"pending", true}}, {{"id", 5}, {"group_id", 1}, {"pending", true}}};
  // The first task 2 goes; the status change then finds the second one.
  overlay.changes = {change(Kind::TaskStatus, 2, "delete"), change(Kind::TaskStatus, 2, "working"),
                     change(Kind::TaskStatus, 1, "done", "Sin permiso")};

  const Json shown = overlay.applied(kServer, true);
  EXPECT_EQ(ids(shown["tasks"]), QList<qint64>({-3, 1, 2}));
  EXPECT_EQ(shown["tasks"][1]["status"], "working");
  EXPECT_EQ(shown["tasks"][1][TeamOutbox::kNotSent], "Sin permiso");
  EXPECT_EQ(shown["tasks"][2]["status"], "working");
  EXPECT_EQ(shown["tasks"][2][TeamOutbox::kChangeWaits], true);
  EXPECT_EQ(shown["tasks_summary"], Json({{"working", 2}, {"needs_input", 1}, {"done", 0}, {"open_total", 3}, {"total", 3}}));
  EXPECT_EQ(shown["memories"], kServer["memories"]);  // a list nothing touched stays as sent
  EXPECT_EQ(ids(shown["messages"]), QList<qint64>({9, -4}));
}

TEST(TeamOutboxOverlayTest, NothingWaitingHandsOutTheServersOwnValue) {
  const auto server = std::make_shared<const Json>(kServer);
  EXPECT_EQ(TeamOutboxOverlay{}.applied(server), server);

  // A record the server marks as made here is still shown below 0.
  Json marked = kServer;
  marked["memories"][0]["pending"] = true;
  const auto shown = TeamOutboxOverlay{}.applied(std::make_shared<const Json>(marked));
  EXPECT_EQ(ids((*shown)["memories"]), QList<qint64>({-7}));
  EXPECT_FALSE(shown->contains("tasks_summary"));
}

// A bubble made here follows the newest server message known when it was typed, whatever the
// clocks say (the server's on UTC, hours after the PC's); one typed before any was known goes last.
// A task the server refused counts nowhere.
TEST(TeamOutboxOverlayTest, LocalBubblesFollowTheMessageSeenWhenTypedAndRefusedTasksCountNowhere) {
  const Json server = {{"active_group_id", 1},
                       {"messages", Json::array({{{"id", 1}, {"group_id", 1}, {"time", "14:00"}},
                                                 {{"id", 2}, {"group_id", 1}, {"time", "14:10"}},
                                                 {{"id", 3}, {"group_id", 1}, {"time", "14:20"}}})}};
  TeamOutboxOverlay overlay;
  overlay.messages = {
      {{"id", 4}, {"group_id", 1}, {"pending", true}, {"time", "09:05"}, {"pending_after", 1}, {"not_sent", "Grupo cerrado."}},
      {{"id", 5}, {"group_id", 1}, {"pending", true}, {"time", "09:01"}, {"pending_after", 1}},
      {{"id", 6}, {"group_id", 1}, {"pending", true}, {"time", "09:30"}, {"pending_after", 3}},
      {{"id", 7}, {"group_id", 1}, {"pending", true}, {"time", "08:00"}}};
  overlay.tasks = {{{"id", 6}, {"pending", true}, {"status", "working"}, {"not_sent", "Sin permiso"}},
                   {{"id", 7}, {"pending", true}, {"status", "working"}}};
  const Json shown = overlay.applied(server, true);
  EXPECT_EQ(ids(shown["messages"]), QList<qint64>({1, -4, -5, 2, 3, -6, -7}));
  EXPECT_EQ(shown["tasks_summary"]["open_total"], 1);
}

}  // namespace
