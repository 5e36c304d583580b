// The chat timeline refreshed over generated runs of new, edited, removed and unchanged messages
// shows what a timeline built afresh for the same chat shows: each of the newest messages once, in
// order, with its own text, and it keeps no overview but the one on screen.
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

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

enum class Change { add, edit, remove, same };

struct Step {
  Change change = Change::same;
  // Which message (edit, remove) or how many (add).
  int which = 0;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const Step& step) {
  const char* names[] = {"add", "edit", "remove", "same"};
  return out << names[int(step.change)] << ' ' << step.which << " \"" << step.text << '"';
}

}  // namespace

namespace rc {
template <>
struct Arbitrary<Step> {
  static Gen<Step> arbitrary() {
    return gen::build<Step>(gen::set(&Step::change, gen::element(Change::add, Change::edit, Change::remove, Change::same)),
                            gen::set(&Step::which, gen::inRange(0, 40)),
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
    const auto adopt = [&] {
      Json messages = Json::array();
      for (const Shown& message : chat)
        messages.push_back({{"id", message.id}, {"sender_name", "Zoila Campos"}, {"time", "09:10"},
                            {"message_text", message.text.toStdString()}});
      controller.adoptOverview(Json{{"active_group_id", 1}, {"messages", std::move(messages)}});
    };
    for (int made = 0; made < opening; ++made) chat.push_back({nextId++, QStringLiteral("Mensaje %1").arg(made)});
    adopt();
    TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), palette);
    for (const Step& step : steps) {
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
        case Change::same:
          break;
      }
      const std::weak_ptr<const Json> before = controller.sharedOverview();
      adopt();
      // Read from the end, where a refresh shows the newest batch.
      timeline.verticalScrollBar()->setValue(timeline.verticalScrollBar()->maximum());
      timeline.refresh(TeamWorkspaceViewInputs::timeline(&controller));
      RC_ASSERT(before.expired());
      const std::vector<Shown> newest(chat.end() - std::min<qsizetype>(TeamChatTimeline::kBatch, qsizetype(chat.size())),
                                      chat.end());
      RC_ASSERT(shownIn(timeline) == newest);
    }
    const TeamChatTimeline fresh(TeamWorkspaceViewInputs::timeline(&controller), palette);
    RC_ASSERT(shownIn(timeline) == shownIn(fresh));
  }));
}
