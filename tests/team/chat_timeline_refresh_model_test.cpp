// The chat timeline refreshed over generated runs of new, edited, removed and unchanged messages
// shows what a timeline built afresh for the same chat shows: each of the newest messages once, in
// order, with its own text, and it keeps no overview but the one on screen.
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "support/hang_bound.h"
#include "support/whole_range.h"
#include "widgets/team/team_chat_timeline.h"
#include "widgets/team/team_message_bubble.h"
#include "workspace_fixture.h"

namespace {

struct Shown {
  qint64 id = 0;
  QString text;
  bool operator==(const Shown& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.id << ':' << shown.text.toStdString();
}

// The bubbles in the timeline's column, top to bottom.
std::vector<Shown> shownIn(const TeamChatTimeline& timeline) {
  std::vector<Shown> shown;
  const QLayout* column = timeline.widget()->layout();
  for (int at = 0; at < column->count(); ++at)
    if (const auto* bubble = qobject_cast<const TeamMessageBubble*>(column->itemAt(at)->widget()))
      shown.push_back({bubble->messageId(), bubble->findChild<QLabel*>(QStringLiteral("teamBubbleText"))->text()});
  return shown;
}

enum class Change { add, edit, remove, same, repeat };

struct Step {
  Change change = Change::same;
  // Which message (edit, remove) or how many (add).
  int which = 0;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  const char* names[] = {"add", "edit", "remove", "same", "repeat"};
  return out << names[int(step.change)] << ' ' << step.which << " \"" << step.text << '"';
}

// The chat after `step`; a repeat is a message the server lists twice, once from another sender.
void apply(const Step& step, std::vector<Shown>& chat, qint64& nextId) {
  const QString text = QString::fromStdString(step.text);
  switch (step.change) {
    case Change::add:
      for (int made = 0; made <= step.which % 3; ++made) chat.push_back({nextId++, text});
      break;
    case Change::edit:
      if (!chat.empty()) chat[size_t(step.which) % chat.size()].text = text;
      break;
    case Change::remove:
      if (!chat.empty()) chat.erase(chat.begin() + step.which % qsizetype(chat.size()));
      break;
    case Change::repeat:
      if (!chat.empty()) chat.push_back({chat[size_t(step.which) % chat.size()].id, text});
      break;
    case Change::same:
      break;
  }
}

Json overviewOf(const std::vector<Shown>& chat) {
  Json messages = Json::array();
  for (const Shown& message : chat)
    messages.push_back({{"id", message.id}, {"sender_name", message.text == QLatin1String("Listo") ? "Luis Paredes" : "Zoila Campos"},
                        {"time", "09:10"}, {"message_text", message.text.toStdString()}});
  return Json{{"active_group_id", 1}, {"messages", std::move(messages)}};
}

}  // namespace

namespace rc {
template <>
struct Arbitrary<Step> {
  static Gen<Step> arbitrary() {
    return gen::build<Step>(gen::set(&Step::change, gen::element(Change::add, Change::edit, Change::remove, Change::same, Change::repeat)),
                            gen::set(&Step::which, wholeRange(0, 40)),
                            gen::set(&Step::text, gen::element<std::string>("Hola", "Caja cerrada", "Listo", "¿Pagó?")));
  }
};
}  // namespace rc

class ChatTimelineRefreshModel : public WorkspaceTest {};

TEST_F(ChatTimelineRefreshModel, ShowsWhatAFreshTimelineShowsEachMessageOnceInOrder) {
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  const TeamPalette palette = TeamPalette::forDarkMode(false);
  EXPECT_TRUE(rc::check("a refreshed timeline shows what a fresh one shows", [&] {
    const int opening = *rc::gen::inRange(0, 45);
    const auto steps = *rc::gen::resize(12, rc::gen::arbitrary<std::vector<Step>>());
    std::vector<Shown> chat;
    qint64 nextId = 1;
    const auto adopt = [&] { controller.adoptOverview(overviewOf(chat)); };
    for (int made = 0; made < opening; ++made) chat.push_back({nextId++, QStringLiteral("Mensaje %1").arg(made)});
    adopt();
    TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), palette);
    for (const Step& step : steps) {
      apply(step, chat, nextId);
      const std::weak_ptr<const Json> before = controller.sharedOverview();
      adopt();
      // Read from the end, where a refresh shows the newest batch.
      timeline.verticalScrollBar()->setValue(timeline.verticalScrollBar()->maximum());
      timeline.refresh(TeamWorkspaceViewInputs::timeline(&controller));
      // Nothing holds the chat shown before; it is freed on a worker.
      QThreadPool::globalInstance()->waitForDone();
      RC_ASSERT(before.expired());
      const std::vector<Shown> newest(chat.end() - std::min<qsizetype>(TeamChatTimeline::kBatch, qsizetype(chat.size())),
                                      chat.end());
      RC_ASSERT(shownIn(timeline) == newest);
    }
    const TeamChatTimeline fresh(TeamWorkspaceViewInputs::timeline(&controller), palette);
    RC_ASSERT(shownIn(timeline) == shownIn(fresh));
  }));
}

// A reader back in the history: refreshes that add, change, repeat or remove messages, with the
// reader going further back between them, show a run of the chat's latest messages, each once, in
// order, from the one the reader's view began with while it is still there.
TEST_F(ChatTimelineRefreshModel, AReaderBackInTheHistoryKeepsARunOfTheLatestMessages) {
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  const TeamPalette palette = TeamPalette::forDarkMode(false);
  EXPECT_TRUE(rc::check("a refreshed timeline back in the history shows the chat's latest run", [&] {
    const int opening = *rc::gen::inRange(20, 70);
    const auto steps = *rc::gen::resize(10, rc::gen::arbitrary<std::vector<Step>>());
    std::vector<Shown> chat;
    qint64 nextId = 1;
    for (int made = 0; made < opening; ++made) chat.push_back({nextId++, QStringLiteral("Mensaje %1").arg(made)});
    controller.adoptOverview(overviewOf(chat));
    TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), palette);
    timeline.resize(420, 300);
    timeline.show();
    QCoreApplication::processEvents();
    for (const Step& step : steps) {
      // Further back: the reader's view begins at the top of what is built, and older messages come.
      timeline.verticalScrollBar()->setValue(0);
      QCoreApplication::processEvents();
      timeline.verticalScrollBar()->setValue(timeline.verticalScrollBar()->maximum() / 2);
      const std::vector<Shown> before = shownIn(timeline);
      apply(step, chat, nextId);
      controller.adoptOverview(overviewOf(chat));
      timeline.refresh(TeamWorkspaceViewInputs::timeline(&controller));
      const std::vector<Shown> shown = shownIn(timeline);
      RC_ASSERT(shown.size() <= chat.size());
      RC_ASSERT(shown.size() >= std::min<size_t>(TeamChatTimeline::kBatch, chat.size()));
      RC_ASSERT(std::equal(shown.begin(), shown.end(), chat.end() - qsizetype(shown.size())));
      if (!before.empty()) {
        const auto kept = std::find_if(chat.begin(), chat.end(), [&](const Shown& message) { return message.id == before.front().id; });
        if (kept != chat.end() && chat.end() - kept >= qsizetype(TeamChatTimeline::kBatch)) {
          RC_ASSERT(!shown.empty());
          RC_ASSERT(shown.front().id == before.front().id);
        }
      }
    }
  }));
}

class ChatTimelineEnd : public WorkspaceTest {};

// A reader at the newest message stays there when the chat is laid out taller (a narrower window
// wraps the bubbles; on a loaded machine layout comes after the scroll to the end is over); a reader
// back in the history keeps their place.
TEST_F(ChatTimelineEnd, AReaderAtTheNewestStaysThereAsTheChatGrowsTaller) {
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  std::vector<Shown> chat;
  for (qint64 id = 1; id <= 30; ++id)
    chat.push_back({id, QStringLiteral("Mensaje %1, con texto que se parte en más líneas cuando la ventana se estrecha").arg(id)});
  controller.adoptOverview(overviewOf(chat));
  TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
  timeline.resize(640, 300);
  timeline.show();
  QScrollBar* bar = timeline.verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kHangBoundMs));
  bar->setValue(bar->maximum());

  for (const int width : {420, 300}) {
    const int before = bar->maximum();
    timeline.resize(width, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }, kHangBoundMs)) << width;
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum()) << "at " << width << " px the newest message is still in sight";
  }

  bar->setValue(bar->maximum() / 3);
  const int place = bar->value();
  const int before = bar->maximum();
  timeline.resize(420, 300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() < before; }, kHangBoundMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), place) << "a reader back in the history stays where they were";
}
