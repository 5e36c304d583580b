// The board's notes after saves and deletions whose answers were lost: always the server's notes
// by id, with only this user's unsent work on top, never a copy read before the last change.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QSet>
#include <QTest>
#include <functional>

#include "screens/team/team_workspace_controller.h"
#include "services/session/backend_request.h"
#include "services/team/team_catalogues.h"
#include "stand_in_team_fixture.h"
#include "support/hang_bound.h"
#include "support/virtual_deadlines.h"
#include "support/virtual_timers.h"
#include "support/whole_range.h"

namespace {

using TeamCatalogues::idOf;

// With none the answer arrives; error500 and cut lose it only after the server has acted. The
// first of the two still delivers a readable error, the second delivers no complete answer at all.
enum class Loss { none, error500, cut };

// The members are public because the cases of UnsureWork are plain lambdas that work on a
// NotesListTest from outside the class.
class NotesListTest : public OfflineWorkTest {
 public:
  void SetUp() override {
    OfflineWorkTest::SetUp();
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(server));
    // Kept in the fixture as well as installed, so a test can move the screen's timers forward by
    // hand.
    timers = std::make_shared<VirtualTimers>(clock);
    ScreenTimers::setInstance(timers);
  }
  void TearDown() override {
    // The controller goes first, while the timers and the session it was made with are still in
    // place.
    workspace.reset();
    ScreenTimers::setInstance(nullptr);
    OfflineWorkTest::TearDown();
  }

  void openBoard() {
    workspace = std::make_unique<TeamWorkspaceController>(TeamWorkspaceOptions{}, TeamWorkspaceHooks{});
    workspace->start();
    // A failed ASSERT leaves only this helper, not the test that called it. The real-time bound
    // merely stops a hang; the wait ends as soon as loading does.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !workspace->isLoading(); }, kHangBoundMs));
    workspace->openBoard(QStringLiteral("tasks"));
  }

  // The server acts on `actionType`, then its answer is lost as `loss` says.
  void press(const std::function<QCoro::Task<void>()>& act, const QString& actionType, Loss loss) {
    if (loss != Loss::none)
      server.alterReplies([actionType, loss](const FakeRequest& request, FakeReply reply) {
        if (request.actionType() != actionType) return reply;
        if (loss == Loss::cut) return reply.cutOff();
        return FakeReply::json({{"status", "error"}, {"message", "Error interno al formatear la respuesta"}}, 500);
      });
    // Waits for the whole press before the alteration comes off, so the loss covers everything the
    // press sends under that action type. The wait also keeps the callers' lambdas valid, since
    // they capture by reference.
    QCoro::waitFor(act());
    server.alterReplies({});
  }
  void save(const QString& text, Loss loss = Loss::none) {
    press([&] { return workspace->saveNote(text); }, QStringLiteral("team_save_memory"), loss);
  }
  void remove(qint64 id, Loss loss = Loss::none) {
    press([&] { return workspace->deleteNote(id); }, QStringLiteral("team_delete_memory"), loss);
  }

  // Reads what the controller would put on screen, the user's unsent work included, and not the
  // plain server answer. A missing list counts as empty.
  Json shown(const char* list) const { return workspace->resolvedOverview().value(list, Json::array()); }
  Json shownNotes() const { return shown("memories"); }

  // Asks the server directly, past the controller and its cached overview, so it can serve as the
  // measure for what is shown.
  Json serverHolds(const char* list) {
    return QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_overview"), BackendRequest::NameIn::UrlAndBody)
                              .bearer(service().profile().token.value_or(QString()))
                              .field("establishment_id", 1)
                              .send())
        .data.value(list, Json::array());
  }

  // Returns the first record with this text, or 0 if there is none, so a test has to give its
  // records different texts.
  qint64 shownIdOf(const char* list, const char* textKey, const QString& text) const {
    for (const Json& record : shown(list))
      if (JsonValues::text(record, {textKey}) == text) return idOf(record);
    return 0;
  }
  qint64 shownNoteId(const QString& text) const { return shownIdOf("memories", "memory_text", text); }

  // Every record shown is one the server holds (by id) or this user's unsent one; every record the
  // server holds is shown, by its id, as the unsent copy of a save whose answer was lost, or
  // hidden by this user's own deletion still on its way.
  ::testing::AssertionResult showsTheServers(const char* list = "memories", const char* textKey = "memory_text") {
    // Server records are compared by id and unsent ones by text, as a lost save has no id here
    // yet. Suppose the server holds 5 "nota 1" and 6 "nota 2", and the board shows id 5 and an
    // unsent "nota 2": 5 matches by id, 6 by text, and the check passes.
    QSet<qint64> shownIds;
    QStringList unsentTexts;
    for (const Json& record : shown(list)) {
      if (JsonValues::isTrue(record, TeamOutbox::kLocalOnly))
        unsentTexts.append(JsonValues::text(record, {textKey}));
      else
        shownIds.insert(idOf(record));
    }
    const Json held = serverHolds(list);
    QSet<qint64> heldIds;
    for (const Json& record : held) {
      const qint64 id = idOf(record);
      heldIds.insert(id);
      if (shownIds.contains(id) || unsentTexts.contains(JsonValues::text(record, {textKey}))) continue;
      // A deletion still on its way explains why a server note is hidden. A refused one does not:
      // that note has to be back on the board.
      const TeamOutboxItem* deletion = agent().teamOutbox.carrying(TeamOutboxItem::Kind::NoteDeletion, scope, id);
      if (deletion && deletion->state != TeamOutboxItem::State::Refused) continue;
      return ::testing::AssertionFailure() << "the server's " << record.dump() << " is not shown; shown "
                                           << shown(list).dump();
    }
    // The opposite direction: an id shown here but gone from the server comes from a copy read
    // before the last change.
    for (qint64 id : shownIds)
      if (!heldIds.contains(id))
        return ::testing::AssertionFailure() << id << " is shown but the server no longer holds it; server "
                                             << held.dump() << ", shown " << shown(list).dump();
    return ::testing::AssertionSuccess();
  }

  std::shared_ptr<VirtualTimers> timers;
  std::unique_ptr<TeamWorkspaceController> workspace;
};

class ChangeAnswerLost : public NotesListTest, public ::testing::WithParamInterface<Loss> {};

// The second deletion starts while the first may still be unresolved, so it shows whether one lost
// answer disturbs the next. X2's id is looked up on the board after X3 is gone, which works only
// if X2 is still shown.
TEST_P(ChangeAnswerLost, ANoteDeletionLeavesTheOtherNotesShown) {
  openBoard();
  for (const char* text : {"X1", "X2", "X3"}) save(QString::fromLatin1(text));
  ASSERT_TRUE(showsTheServers());

  remove(shownNoteId(QStringLiteral("X3")), GetParam());
  EXPECT_TRUE(showsTheServers());
  remove(shownNoteId(QStringLiteral("X2")), GetParam());
  EXPECT_TRUE(showsTheServers());
  // One request for each deletion; a third would mean that one was sent again after its answer was
  // lost.
  EXPECT_EQ(sent("team_delete_memory"), 2);
}

// A status change removes nothing, so T1, T2 and T3 must all still be shown under the server's ids
// afterwards.
TEST_P(ChangeAnswerLost, ATaskStatusChangeLeavesTheOtherTasksShown) {
  openBoard();
  for (const char* title : {"T1", "T2", "T3"})
    QCoro::waitFor(workspace->addTask(QString::fromLatin1(title)));
  ASSERT_TRUE(showsTheServers("tasks", "title"));

  const qint64 t3 = shownIdOf("tasks", "title", QStringLiteral("T3"));
  press([&] { return workspace->updateTask(QStringLiteral("done"), t3); }, QStringLiteral("team_update_task"), GetParam());
  EXPECT_TRUE(showsTheServers("tasks", "title"));
  EXPECT_EQ(sent("team_update_task"), 1);
}

INSTANTIATE_TEST_SUITE_P(Team, ChangeAnswerLost, ::testing::Values(Loss::error500, Loss::cut),
                         [](const auto& info) { return info.param == Loss::cut ? "Cut" : "Error500"; });

TEST_F(NotesListTest, TheBoardLooksUpADeletionWhoseAnswerWasLost) {
  openBoard();
  save(QStringLiteral("X1"));
  remove(shownNoteId(QStringLiteral("X1")), Loss::cut);
  // Makes sure the lost deletion is really waiting in the outbox; if it were already settled, the
  // timer below would have nothing to prove.
  ASSERT_FALSE(agent().teamOutbox.items().isEmpty());

  // Virtual time sets off the quiet refresh without waiting for it. The refresh then runs through
  // the event loop, which is why the next line waits in real time.
  timers->advance(TeamWorkspaceController::kQuietRefreshMs);
  ASSERT_TRUE(QTest::qWaitFor([this] { return agent().teamOutbox.items().isEmpty(); }, kHangBoundMs));
  EXPECT_TRUE(showsTheServers());
  // The outbox was emptied by looking the note up, not by deleting it a second time.
  EXPECT_EQ(sent("team_delete_memory"), 1);
}

// Work whose request a gateway answered 502 before the server saw it: the next read looks it up,
// and its line names where that work shows and what the server holds of it.
struct UnsureWork {
  const char* name;
  const char* actionType;
  // Done before the lost press; returns the press.
  std::function<std::function<QCoro::Task<void>()>(NotesListTest&)> arrange;
  // Names the list in the overview; with textKey and text it picks out the record whose mark is
  // examined.
  const char* list;
  const char* textKey;
  const char* text;
  // All of these words must occur in the mark, and none of those in notSaid. Together they pin
  // down that the line sends the user to the right list and to no other.
  QStringList said;
  QStringList notSaid;
};
void PrintTo(const UnsureWork& c, std::ostream* os) { *os << c.name; }

class UnsureWorkLine : public NotesListTest, public ::testing::WithParamInterface<UnsureWork> {};

TEST_P(UnsureWorkLine, NamesWhereItShowsAndWhatTheServerHolds) {
  const UnsureWork& c = GetParam();
  openBoard();
  // Preparation runs before the 502 is queued, with the server answering normally. What comes back
  // is the press alone, with any record id already fixed inside it.
  const auto lostPress = c.arrange(*this);
  server.queue(kBusiness, QString::fromUtf8(c.actionType), FakeReply::raw("<html>502 Bad Gateway</html>", 502));
  QCoro::waitFor(lostPress());
  // This read is the lookup: it turns the unanswered press into a line that says what the server
  // holds.
  QCoro::waitFor(workspace->pollQuietly());

  // Stays null if no record has the text, and then the ASSERT on the mark reports the list that
  // was shown.
  Json line;
  for (const Json& record : shown(c.list))
    if (JsonValues::text(record, {c.textKey}) == QString::fromUtf8(c.text)) line = record;
  const QString mark = TeamOutbox::markOf(line);
  ASSERT_TRUE(mark.startsWith(QStringLiteral(" · No sé si llegó"))) << shown(c.list).dump();
  for (const QString& words : c.said) EXPECT_TRUE(mark.contains(words)) << mark.toStdString() << "\nlacks: " << words.toStdString();
  for (const QString& words : c.notSaid) EXPECT_FALSE(mark.contains(words)) << mark.toStdString();
  // The press that met the 502 is counted, so 1 means neither the press nor the later read sent
  // the work again.
  EXPECT_EQ(sent(c.actionType), 1);
}

// Words that would lead the user away from the board. The search is case-sensitive, so "tareas" is
// matched only in lower case. The Message case leaves this list out, because the chat is the right
// place there.
const QStringList kBoardElsewhere{QStringLiteral("chat"), QStringLiteral("tareas")};

INSTANTIATE_TEST_SUITE_P(
    Team, UnsureWorkLine,
    ::testing::Values(
        UnsureWork{"NoteSaved", "team_save_memory",
                   [](NotesListTest& t) { return [&t] { return t.workspace->saveNote(QStringLiteral("Rosa paga el lunes")); }; },
                   "memories", "memory_text", "Rosa paga el lunes",
                   {QStringLiteral("aún no la encuentro en la lista de Notas"), QStringLiteral("revisa la lista de Notas")},
                   kBoardElsewhere + QStringList{QStringLiteral("Pendientes")}},
        UnsureWork{"NoteDeleted", "team_delete_memory",
                   [](NotesListTest& t) {
                     // The note has to be on the server first, so that the deletion that never
                     // arrives leaves something to be found there.
                     t.save(QStringLiteral("X1"));
                     const qint64 id = t.shownNoteId(QStringLiteral("X1"));
                     return [&t, id] { return t.workspace->deleteNote(id); };
                   },
                   "memories", "memory_text", "X1",
                   {QStringLiteral("la nota sigue en el servidor"), QStringLiteral("revisa la lista de Notas")},
                   kBoardElsewhere + QStringList{QStringLiteral("Pendientes")}},
        UnsureWork{"TaskAdded", "team_save_task",
                   [](NotesListTest& t) { return [&t] { return t.workspace->addTask(QStringLiteral("Llamar al proveedor")); }; },
                   "tasks", "title", "Llamar al proveedor",
                   {QStringLiteral("aún no lo encuentro en la lista de Pendientes"), QStringLiteral("revisa la lista de Pendientes")},
                   kBoardElsewhere + QStringList{QStringLiteral("Notas")}},
        UnsureWork{"TaskDone", "team_update_task",
                   [](NotesListTest& t) {
                     // Adding the task uses another action type than the press, so the one
                     // team_update_task counted at the end is the lost press itself.
                     QCoro::waitFor(t.workspace->addTask(QStringLiteral("T1")));
                     const qint64 id = t.shownIdOf("tasks", "title", QStringLiteral("T1"));
                     return [&t, id] { return t.workspace->updateTask(QStringLiteral("done"), id); };
                   },
                   "tasks", "title", "T1",
                   {QStringLiteral("el pendiente sigue como estaba en el servidor"), QStringLiteral("revisa la lista de Pendientes")},
                   kBoardElsewhere + QStringList{QStringLiteral("Notas")}},
        UnsureWork{"TaskDeleted", "team_update_task",
                   [](NotesListTest& t) {
                     QCoro::waitFor(t.workspace->addTask(QStringLiteral("T1")));
                     const qint64 id = t.shownIdOf("tasks", "title", QStringLiteral("T1"));
                     // Deleting a task goes out as a status of "delete" under the same action type
                     // as TaskDone. The expected words differ all the same: this one says the task
                     // is still there, the other that it is unchanged.
                     return [&t, id] { return t.workspace->updateTask(QStringLiteral("delete"), id); };
                   },
                   "tasks", "title", "T1",
                   {QStringLiteral("el pendiente sigue en el servidor"), QStringLiteral("revisa la lista de Pendientes")},
                   kBoardElsewhere + QStringList{QStringLiteral("Notas")}},
        UnsureWork{"Message", "team_send_message",
                   [](NotesListTest& t) { return [&t] { return t.workspace->sendMessage(QStringLiteral("Mañana hay inventario")); }; },
                   "messages", "message_text", "Mañana hay inventario",
                   {QStringLiteral("aún no lo encuentro en el chat del grupo"), QStringLiteral("revisa el chat del grupo")},
                   {QStringLiteral("tareas"), QStringLiteral("Pendientes"), QStringLiteral("Notas")}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Act { Save, Delete, Read };

struct Step {
  Act act;
  Loss loss;
  int pick;  // which shown note
};

// RapidCheck uses this to print a failing sequence. A step shown as 1/2/3 is Delete, cut, pick 3,
// so reordering either enum changes how old output reads.
void showValue(const Step& step, std::ostream& out) {
  out << static_cast<int>(step.act) << '/' << static_cast<int>(step.loss) << '/' << step.pick;
}

// Runs random sequences of saves, deletions and reads, losing answers at random, and compares the
// board with the server after each step. RapidCheck makes a new fixture for every sequence, so the
// board is opened inside the property and no notes carry over.
RC_GTEST_FIXTURE_PROP(NotesListTest, TheBoardShowsTheServersNotesAfterEveryStep, ()) {
  // Save and Delete are listed twice and Read once, so they come up in a ratio of 2 to 2 to 1. The
  // size of 10 keeps sequences short enough to read and quick to run.
  const auto steps = *rc::gen::resize(
      10, rc::gen::container<std::vector<Step>>(rc::gen::build<Step>(
              rc::gen::set(&Step::act, rc::gen::element(Act::Save, Act::Save, Act::Delete, Act::Delete, Act::Read)),
              rc::gen::set(&Step::loss, rc::gen::element(Loss::none, Loss::error500, Loss::cut)),
              rc::gen::set(&Step::pick, wholeRange(0, 8)))));
  openBoard();
  // Numbers the notes so that no two share a text. showsTheServers matches unsent notes by text,
  // and equal texts could let one note stand in for another.
  int saved = 0;
  for (const Step& step : steps) {
    if (step.act == Act::Save) {
      save(QStringLiteral("nota %1").arg(++saved), step.loss);
    } else if (step.act == Act::Read) {
      // Gives work with a lost answer its chance to be looked up in the middle of a sequence.
      QCoro::waitFor(workspace->pollQuietly());
    } else {
      // Takes only notes with a server id, since an unsent copy has none to delete by. With no
      // such note the step is skipped.
      QList<qint64> onServer;
      for (const Json& note : shownNotes())
        if (idOf(note) > 0) onServer.append(idOf(note));
      if (onServer.isEmpty()) continue;
      // The remainder turns any pick into a valid index: pick 5 with 3 notes gives 5 % 3 = 2, the
      // last one.
      remove(onServer.at(step.pick % onServer.size()), step.loss);
    }
    // Checked after every step and not just at the end, so a board that goes wrong and later
    // recovers still fails, and the message shows the state at that step.
    if (const ::testing::AssertionResult shown = showsTheServers(); !shown) RC_FAIL(shown.message());
  }
}

}  // namespace
