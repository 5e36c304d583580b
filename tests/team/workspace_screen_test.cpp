// The workspace page drawn offscreen from an overview with one message per payload card. Set
// TEAM_SHOT_DIR to keep pictures of each view in light and dark.
#include <QApplication>
#include <algorithm>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "core/worker_freed.h"
#include "screens/team/team_workspace_screen.h"
#include "services/session/session_epoch.h"
#include "services/session/session_refusal.h"
#include "services/team/team_outbox.h"
#include "widgets/team/team_chat_timeline.h"
#include "widgets/team/team_message_bubble.h"
#include "widgets/team/team_notice_bar.h"
#include "workspace_fixture.h"
#include "support/hang_bound.h"

namespace {

// Wraps a card's payload in the fields that the assistant's messages share, so that the messages
// differ in id, text and payload. The caller must give a fresh id.
Json ixaMessage(qint64 id, const char* text, Json payload) {
  return {{"id", id}, {"sender_type", "ixa"}, {"sender_name", "IXA · Facturador Rápido"}, {"sender_role", "Facturación"},
          {"agent_persona", "billing"}, {"created_at", "09:12"}, {"message_text", text}, {"credits_used", 1},
          {"payload", payload}};
}

// Many tests below lean on details of this overview: group 2 is active, the user is 4, group 3 has
// a pill and a drawer tile, message 1 is the one with reactions, and message 3 is the voucher
// still to be confirmed. Changing one of these changes what those tests find.
Json showcaseOverview() {
  Json messages = Json::array();
  // The tags in the text are there on purpose: a label that guessed its format would draw "Hola"
  // in bold instead of showing the tags. The reactions give the page its reaction chips, which the
  // reaction sheet is opened from.
  messages.push_back({{"id", 1}, {"sender_type", "user"}, {"sender_name", "Zoila Campos"}, {"sender_role", "Caja"},
                      {"created_at", "09:10"}, {"message_text", "<b>Hola</b> equipo, ¿cómo vamos?"},
                      {"payload", {{"reactions", {{"👍", {{"u4", "Ana"}, {"u7", "Zoila"}}}, {"✅", {{"ixa", "IXA"}}}}}}}});
  messages.push_back({{"id", 2}, {"sender_type", "user"}, {"sender_name", "Ana Ríos"}, {"sender_role", "Administrador"},
                      {"created_at", "09:11"}, {"message_text", "@ixa factura a Inversiones Velcaro por 10 bolsas"}});
  // A preview that is not emitted yet, so its card offers the buttons to confirm and to cancel
  // that the confirming test presses and counts.
  messages.push_back(ixaMessage(3, "Preparé la **vista previa**.",
                                {{"card_type", "voucher_preview"},
                                 {"work_trace", {{"delegated_from", {{"from_title", "IXA · Director General"}, {"to_title", "IXA · Facturador SUNAT"}}},
                                                 {"steps", Json::array({{{"label", "Cliente verificado"}}, {{"label", "Esperando confirmación"}, {"status", "awaiting-approval"}}})}}},
                                 {"voucher", {{"is_preview", true}, {"sale_prev_id", 77}, {"total", 280}, {"customer_name", "Inversiones Velcaro"},
                                              {"customer_doc", "20123456789"},
                                              {"items", Json::array({{{"qty", 10}, {"name", "Cemento 42.5 kg"}, {"subtotal", 280}}})}}}}));
  messages.push_back(ixaMessage(4, "Ventas de hoy:",
                                {{"card_type", "sales_ranking"}, {"sales_today", {{"sales_total", 1234.5}, {"sales_count", 7}}},
                                 {"drawer_cash", 300}, {"seller_ranking", Json::array({{{"name", "Zoila"}, {"total", 900}, {"pct", 73}},
                                                                                       {{"name", "Renato"}, {"total", 334.5}, {"pct", 27}}})},
                                 {"recalled_memories", Json::array({{{"memory_text", "x"}}})}}));
  messages.push_back(ixaMessage(5, "Cobro", {{"card_type", "payment_check"}, {"payment_check", {{"customer_name", "Rolando"}, {"total_pending", 80}}}}));
  messages.push_back(ixaMessage(6, "Deudores", {{"card_type", "top_debtors_8am"},
                                                {"top_debtors", {{"rows", Json::array({{{"name", "Rolando"}, {"debt", 80}}, {{"name", "Velcaro"}, {"debt", 45.5}}})}}},
                                                {"report_doc", {{"title", "Deudores 8am"}, {"pdf_url", "https://x/d.pdf"}, {"csv_url", "https://x/d.csv"}}}}));
  messages.push_back(ixaMessage(7, "Borrador", {{"card_type", "draft_card"}, {"draft", {{"customer_name", "Rolando"}, {"total_debt", 80}, {"body", "*Hola Rolando*, te recordamos S/ 80."}, {"mailto_url", "mailto:r@x"}}}}));
  messages.push_back(ixaMessage(8, "¿Qué hago?", {{"card_type", "question_card"}, {"options", Json::array({{{"key", "A"}, {"label", "Emitir"}, {"cmd", "@ixa emite"}}, {{"key", "B"}, {"label", "Esperar"}}})}}));
  messages.push_back(ixaMessage(9, "Pendientes", {{"card_type", "task_list"}, {"tasks", Json::array({{{"id", 1}, {"status", "done"}, {"title", "Llamar a Rolando"}}, {{"id", 2}, {"title", "Pedir cemento"}, {"assignee_name", "Renato"}}})}}));
  messages.push_back(ixaMessage(10, "Notas", {{"card_type", "memory_card"}, {"memories", Json::array({{{"memory_text", "Velcaro paga los viernes"}}})}}));
  messages.push_back(ixaMessage(11, "Compra", {{"card_type", "purchase_expense"}, {"purchase", {{"supplier_name", "Distribuidora Serrata"}, {"voucher_number", "F001-4820"}, {"total", 480}}}}));
  messages.push_back(ixaMessage(12, "Relevo", {{"card_type", "cash_handover"}, {"sales_today", {{"sales_total", 1234.5}}}, {"drawer_cash", 300}, {"expenses_today", 40}}));
  messages.push_back(ixaMessage(13, "Caja", {{"card_type", "cash_closed"}, {"cash_action", {{"closing_amount", 512.3}}}}));
  messages.push_back(ixaMessage(14, "Error", {{"card_type", "validation_error"}, {"errors", Json::array({"El RUC no existe en SUNAT"})}}));
  messages.push_back(ixaMessage(15, "Ayuda", {{"card_type", "help_guide"}, {"commands", Json::array({"@ixa ¿Cuánto vendimos hoy?", "@ixa redacta cobro"})}}));
  messages.push_back(ixaMessage(16, "Emitida", {{"card_type", "voucher_emitted"}, {"voucher", {{"emitted", true}, {"emitted_number", "F001-120"}, {"total", 118}, {"confirmed_by", "Ana"}}}}));
  // The three tasks have three different states, and only the second has an assignee, so the
  // board's lines can be told apart. Two of them are not done, which is what open_total says.
  return {{"status", "ok"},
          {"active_group_id", 2},
          {"current_user_id", 4},
          {"is_team_admin", true},
          {"tasks_summary", {{"open_total", 2}}},
          {"groups", Json::array({{{"id", 1}, {"name", "General · Todo el Equipo"}, {"agent_persona", "chief"}, {"icon_emoji", "🌿"}},
                                  {{"id", 2}, {"name", "Ventas y Facturación"}, {"agent_persona", "billing"}, {"icon_emoji", "🧾"}, {"name_style", "glass"}, {"auto_enabled", true}},
                                  {{"id", 3}, {"name", "Compras"}, {"agent_persona", "purchases"}, {"access_mode", "selected"}, {"name_style", "gold"}}})},
          {"ixa_personas", TeamWorkspaceRules::defaultOverview()["ixa_personas"]},
          {"routines", Json::array({{{"id", 1}, {"is_active", 1}}})},
          {"tasks", Json::array({{{"id", 1}, {"title", "Llamar a Rolando"}, {"status", "done"}},
                                 {{"id", 2}, {"title", "Pedir cemento"}, {"status", "needs_input"}, {"assignee_name", "Renato"}},
                                 {{"id", 3}, {"title", "Revisar caja"}, {"status", "working"}}})},
          {"memories", Json::array({{{"id", 1}, {"memory_text", "Velcaro paga los viernes por BCP"}, {"created_by", "Ana"}, {"created_at", "hoy"}}})},
          {"library_items", Json::array({{{"icon", "📄"}, {"title", "Ventas del día"}, {"subtitle", "PDF"}, {"time", "09:00"}, {"url", "https://x/v.pdf"}}})},
          {"messages", messages}};
}

}  // namespace

// The fixture holds one screen at a time through a plain pointer. A test that deletes the screen,
// or lets it close itself, must set the pointer to null, because TearDown deletes whatever it
// still points to.
class WorkspaceScreenTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // Drawing the whole page takes longer than the shortened deadlines allow.
    AppSettings::instance().overrideTimeoutScale(1.0);
    // The server answers with the same overview the screen starts from, so the fetch after opening
    // leaves the content as it was. Tests that need another chat replace this answer before they
    // open the screen.
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(showcaseOverview()));
  }
  // The screen goes first, while what the base fixture set up still stands. Dark mode is then
  // turned off, so a test that ends early in the dark theme does not hand it on.
  void TearDown() override {
    delete screen;
    service().setDarkMode(false);
    WorkspaceTest::TearDown();
  }

  // Opens the page and returns once its first load has ended. It does not delete a screen opened
  // before, so a loop must do that itself. The ASSERT leaves this function but not the test that
  // called it, which goes on after a failure.
  void openScreen(TeamWorkspaceHooks hooks = {}) {
    TeamWorkspaceOptions options;
    options.initialOverview = showcaseOverview();
    screen = new TeamWorkspaceScreen(std::move(options), std::move(hooks));
    screen->resize(900, 2600);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
  }

  // Handling one event can post others, such as a layout after a rebuild, so the queue is run
  // several times. Widgets given to deleteLater are not freed by this: processEvents leaves
  // deferred deletes alone.
  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  // The events are run even when no folder is set, and callers count on that: the view is up to
  // date after a shot either way. The wait for the fade is skipped without a folder, so an
  // ordinary run does not pay for it.
  void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("TEAM_SHOT_DIR");
    settle();
    if (dir.isEmpty()) return;
    QTest::qWait(300);  // the view's fade-in
    screen->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

  // Null while no screen is open. Deleting null does nothing, so TearDown needs no check.
  TeamWorkspaceScreen* screen = nullptr;
};

TEST_F(WorkspaceScreenTest, DrawsEveryViewAndTreatsTeamTextAsPlain) {
  for (const bool dark : {false, true}) {
    service().setDarkMode(dark);
    openScreen();
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    shot(QStringLiteral("chat_") + mode);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("teamGroupPill_3")), nullptr);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("ixa_team_composer_mention_btn")), nullptr);
    // QLabel's default format is AutoText, which turns text that looks like HTML into rich text.
    // Every label of the page is checked, hidden ones too, so a new label that is not set to
    // PlainText fails here even if no message reaches it yet.
    for (QLabel* label : screen->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);

    screen->controller()->setShowPurchaseForm(true);
    shot(QStringLiteral("composer_form_") + mode);
    screen->setDrawerOpen(true);
    shot(QStringLiteral("drawer_") + mode);
    screen->setDrawerOpen(false);
    for (const char* tab : {"tasks", "library", "memory"}) {
      screen->controller()->openBoard(QString::fromLatin1(tab));
      shot(QStringLiteral("board_") + QString::fromLatin1(tab) + QLatin1Char('_') + mode);
    }
    // The pointer is cleared along with the screen: openScreen would otherwise overwrite it, and a
    // failed assertion before that would leave TearDown deleting the same screen twice.
    delete screen;
    screen = nullptr;
  }
}

TEST_F(WorkspaceScreenTest, TheReactionSheetIsReadableInBothThemes) {
  for (const bool dark : {false, true}) {
    service().setDarkMode(dark);
    openScreen();
    // findChild returns one chip of that name, whichever it meets first; any chip will do, as they
    // come from the same message.
    auto* chip = screen->findChild<QPushButton*>(QStringLiteral("teamReactionChip"));
    ASSERT_NE(chip, nullptr);
    chip->click();
    settle();
    QWidget* sheet = screen->findChild<QWidget*>(QStringLiteral("teamReactionSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    shot(QStringLiteral("reaction_sheet_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
    QStringList lines;
    for (QLabel* label : sheet->findChildren<QLabel*>()) lines << label->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Al elegir otra opción se actualiza tu evaluación sin duplicar reacciones.")));
    // Every option shows its text against the sheet: enough pixels far from the sheet's ground.
    const QImage picture = sheet->grab().toImage();
    // The ground is sampled near the left edge at half height, where the sheet must be bare. An
    // option or a label moved over that point would make every count below compare with the wrong
    // grey.
    const int ground = qGray(picture.pixel(6, picture.height() / 2));
    QStringList options;
    for (QPushButton* option : sheet->findChildren<QPushButton*>()) {
      options << option->text();
      const QImage face = option->grab().toImage();
      // A pixel counts as ink when its grey differs from the ground by more than 60, whether
      // lighter or darker, so one rule serves both themes. On a ground of 30, text of grey 230
      // counts and text of grey 80 does not, which is how text too faint to read is caught.
      int ink = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) ink += std::abs(qGray(face.pixel(x, y)) - ground) > 60;
      EXPECT_GT(ink, 30) << option->text().toStdString() << (dark ? " dark" : " light");
    }
    EXPECT_TRUE(options.contains(QStringLiteral("\u2764\uFE0F  Me encanta")));
    // The count covers every push button in the sheet, so any button added there, even one that is
    // not a reaction, changes it.
    EXPECT_EQ(options.size(), 6);
    delete screen;
    screen = nullptr;
  }
}

TEST_F(WorkspaceScreenTest, TheBoardNamesTaskStatesAndOnlyItsButtonsSend) {
  openScreen();
  screen->controller()->openBoard(QStringLiteral("tasks"));
  settle();
  QStringList lines;
  for (QLabel* label : screen->findChild<QWidget*>(QStringLiteral("ixa_team_subview_hq"))->findChildren<QLabel*>()) lines << label->text();
  // The lines join who has the task and its state, with "Equipo" standing in when nobody is
  // assigned: task 1 is done, task 2 is Renato's and needs input, and task 3, which is "working",
  // reads "Por hacer".
  for (const QString& line : {QStringLiteral("Equipo · Listo"), QStringLiteral("Renato · Por confirmar"), QStringLiteral("Equipo · Por hacer")})
    EXPECT_TRUE(lines.contains(line)) << line.toStdString();

  for (const char* tab : {"tasks", "memory"}) {
    screen->controller()->openBoard(QString::fromLatin1(tab));
    settle();
    // Looked up anew for each tab, as opening another one may replace the field. Both tabs live
    // under the same named view.
    auto* field = screen->findChild<QWidget*>(QStringLiteral("ixa_team_subview_hq"))->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Llamar a Rolando"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
  }
  // Both drafts are read after Return was pressed in each field and after the other tab was
  // opened. They still hold the typed words, so neither the key nor the change of tab used them
  // up.
  EXPECT_EQ(screen->controller()->taskTitleDraft, QStringLiteral("Llamar a Rolando"));
  EXPECT_EQ(screen->controller()->noteDraft, QStringLiteral("Llamar a Rolando"));
}

namespace {

// How often each widget is styled from its making until stop(). A widget's count goes with it: a
// widget made later where a freed one was is a new widget, not that one styled again.
struct StyleCount : QObject {
  // A filter on the application sees the events of its widgets before they do, so the counter must
  // be made before the widgets it is to count. What was styled earlier is not in its numbers.
  StyleCount() { qApp->installEventFilter(this); }
  void stop() { qApp->removeEventFilter(this); }
  // It returns false in every case, so the event goes on to its widget and counting does not
  // change how the page is styled.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::StyleChange) return false;
    // The connection is made on the first count alone, or each further style change would add one
    // more. With the counter as its context it ends with the counter, so widgets that outlive the
    // counter do not call into it.
    if (!perWidget.contains(watched))
      connect(watched, &QObject::destroyed, this, [this](QObject* gone) { perWidget.remove(gone); });
    ++perWidget[watched];
    return false;
  }
  QHash<QObject*, int> perWidget;
};

}  // namespace

// The showcase overview with its messages replaced by `count` alike ones, with ids from 1 up. Two
// channels of the same text differ only at the end: channel(201, t) is channel(200, t) plus
// message 201, which is what lets the refresh tests say exactly which bubbles may change.
Json channel(int count, const std::string& text) {
  Json overview = showcaseOverview();
  overview["messages"] = Json::array();
  for (int id = 1; id <= count; ++id)
    overview["messages"].push_back({{"id", id}, {"sender_name", "Zoila Campos"}, {"time", "09:10"}, {"message_text", text}});
  return overview;
}

TEST_F(WorkspaceScreenTest, ALongChannelBuildsTheBubblesInViewAndOlderOnesOnTheWayUp) {
  // Declared before the timelines, so it is destroyed after them; they read the chat through it.
  // No screen or server takes part here.
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  controller.adoptOverview(channel(500, "Revisamos el arqueo de la caja 2."));
  TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
  timeline.resize(900, 700);
  timeline.show();
  settle();
  EXPECT_EQ(timeline.findChildren<TeamMessageBubble*>().size(), TeamChatTimeline::kBatch);
  // A scroll bar tells of a change only when its value really changes. Going to the end first
  // makes the step to 0 a change, wherever the view stood before.
  timeline.verticalScrollBar()->setValue(timeline.verticalScrollBar()->maximum());
  timeline.verticalScrollBar()->setValue(0);
  settle();
  // Reaching the top once adds one batch and no more. The bubbles put in above must push the
  // position down by their height: a view left at 0 would still be at the top and ask for the next
  // batch.
  EXPECT_EQ(timeline.findChildren<TeamMessageBubble*>().size(), 2 * TeamChatTimeline::kBatch);
  EXPECT_GT(timeline.verticalScrollBar()->value(), TeamChatTimeline::kBuildMargin) << "the reader stays where they were";

  // A view taller than a batch fills itself, or the older messages could not be reached.
  TeamChatTimeline tall(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false), 0);
  // 8000 pixels are more than one batch of these one-line messages fills. Nothing scrolls here, so
  // the further batches have to come from the timeline itself.
  tall.resize(900, 40 * 200);
  tall.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return tall.findChildren<TeamMessageBubble*>().size() > TeamChatTimeline::kBatch; },
                              kHangBoundMs));
}

// Opening a chat styles each part of its bubbles by its own look and once where it lands: a part
// built away from the page and moved into it is styled again with each move, with all under it.
TEST_F(WorkspaceScreenTest, OpeningAChatStylesEachPartOfItsBubblesOnceInPlace) {
  const Json chat = channel(200, "Revisamos el arqueo de la caja 2.");
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(chat));
  TeamWorkspaceOptions options;
  options.initialOverview = chat;
  // Made before the screen, so that the styling during construction is counted as well.
  StyleCount counted;
  screen = new TeamWorkspaceScreen(std::move(options), {});
  screen->resize(900, 800);
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  settle();
  counted.stop();
  const QList<TeamMessageBubble*> bubbles = screen->findChildren<TeamMessageBubble*>();
  ASSERT_FALSE(bubbles.isEmpty());
  for (TeamMessageBubble* bubble : bubbles) {
    // The bubble may be styled once at most, and a part inside it twice: once by its own look and
    // once on landing in the page. A part never styled counts as 0. The check above for an empty
    // list matters, as these loops would pass with no bubbles at all.
    EXPECT_LE(counted.perWidget.value(bubble), 1);
    for (QWidget* part : bubble->findChildren<QWidget*>())
      EXPECT_LE(counted.perWidget.value(part), 2) << part->metaObject()->className() << " " << part->objectName().toStdString();
  }
}

// The drawer likewise: each of its cards (the group tiles among them) and what they hold is styled
// by its own look and once where it lands, also when the page refreshes while it is open and the
// drawer is filled again with new cards.
TEST_F(WorkspaceScreenTest, OpeningTheDrawerStylesEachCardOnceInPlace) {
  for (const bool refreshedWhileOpen : {true, false}) {
    SCOPED_TRACE(refreshedWhileOpen ? "refreshed while open" : "opened");
    // Frees the first round's screen before the second opens its own; in the first round the
    // pointer is null. The last screen is left to TearDown.
    delete screen;
    openScreen();
    // Made after the page has opened, so that only the drawer and the refreshes are counted.
    StyleCount counted;
    screen->setDrawerOpen(true);
    settle();
    // Each refresh frees the drawer's widgets; new ones are often made where they were.
    for (int refresh = 0; refreshedWhileOpen && refresh < 3; ++refresh) {
      // The signal is emitted directly, which refreshes the page without a request and with the
      // same content: cards styled too often here are due to the refilling alone.
      emit screen->controller()->changed();
      settle();
    }
    counted.stop();
    const auto* drawer = screen->findChild<QWidget*>(QStringLiteral("teamOptionsDrawer"));
    ASSERT_NE(drawer, nullptr);
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("ixa_team_drawer_group_more_3")), nullptr);
    QList<QFrame*> cards;
    // The cards have no common name, so they are told by being plain QFrames that take keyboard
    // focus. Comparing the meta-object exactly matters because QLabel and the scroll areas derive
    // from QFrame too. If cards became a subclass this would find none, which the count after it
    // catches.
    for (QFrame* frame : drawer->findChildren<QFrame*>())
      if (frame->focusPolicy() == Qt::StrongFocus && frame->metaObject() == &QFrame::staticMetaObject) cards.append(frame);
    ASSERT_GT(cards.size(), 3);
    for (QFrame* card : cards) {
      EXPECT_LE(counted.perWidget.value(card), 1) << card->objectName().toStdString();
      for (QWidget* part : card->findChildren<QWidget*>())
        EXPECT_LE(counted.perWidget.value(part), 2) << part->metaObject()->className() << " " << part->objectName().toStdString();
    }
  }
}

// A company of thousands of groups: the page reads the groups of the pills it builds, not every
// group at every rebuild.
TEST_F(WorkspaceScreenTest, APageOfThousandsOfGroupsReadsOnlyThePillsItBuilds) {
  Json company = showcaseOverview();
  // With the three groups of the showcase this makes 5000.
  for (int id = 4; id <= 5000; ++id) company["groups"].push_back({{"id", id}, {"name", "Sucursal " + std::to_string(id)}});
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(company));
  TeamWorkspaceOptions options;
  options.initialOverview = company;
  TeamWorkspaceHooks hooks;
  int read = 0;
  // Adds to the tally and, through the comma, returns 0, so no group has anything unread. The
  // number of calls stands for the number of groups the page looked at.
  hooks.unreadForGroup = [&read](qint64) { return ++read, 0; };
  screen = new TeamWorkspaceScreen(std::move(options), std::move(hooks));
  screen->resize(900, 800);
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  settle();
  // Leaving the chat and coming back makes the page build its views again. The limit below covers
  // opening, loading and both changes together, so reading all 5000 groups even once would break
  // it.
  screen->controller()->setView(QStringLiteral("hq"));
  screen->controller()->setView(QStringLiteral("chat"));
  settle();
  EXPECT_LT(read, 200);
}

// A teammate or persona without a role is named alone, wherever a name stands with its role: the
// chat's senders and the drawer's personas.
TEST_F(WorkspaceScreenTest, ANameWithABlankRoleShowsNoEmptyParentheses) {
  // Both kinds of blank are tried, an empty role and one of two spaces, since a check for
  // emptiness alone would let the second through as "Marta (  )". The first persona loses its role
  // as well, for the drawer.
  Json company = showcaseOverview();
  company["messages"].push_back({{"id", 20}, {"sender_type", "user"}, {"sender_name", "Luis"}, {"sender_role", ""},
                                 {"created_at", "09:20"}, {"message_text", "Listo el arqueo"}});
  company["messages"].push_back({{"id", 21}, {"sender_type", "user"}, {"sender_name", "Marta"}, {"sender_role", "  "},
                                 {"created_at", "09:21"}, {"message_text", "Voy"}});
  company["ixa_personas"][0]["role"] = "";
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(company));
  TeamWorkspaceOptions options;
  options.initialOverview = company;
  screen = new TeamWorkspaceScreen(std::move(options), TeamWorkspaceHooks{});
  screen->resize(900, 1400);
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  settle();
  screen->setDrawerOpen(true);
  settle();
  QStringList names;
  for (const QLabel* label : screen->findChildren<QLabel*>()) {
    // Labels that are hidden within the page are passed over; what counts is what would be seen if
    // the page is shown.
    if (!label->isVisibleTo(screen)) continue;
    const QString text = label->text().trimmed();
    if (text == QStringLiteral("Luis") || text == QStringLiteral("Marta")) names << text;
    // Matches "()" as well as brackets with nothing but spaces between them, on every visible
    // label and not just on those of the two senders.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\(\\s*\\)")))) << text.toStdString();
  }
  names.sort();
  // Each name must stand alone in exactly one label. A name with brackets after it would not be
  // collected, and one shown twice would make the list longer. Sorting removes any dependence on
  // the order of the labels.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Luis"), QStringLiteral("Marta")}));
}

// A long chat refreshed: the overview shown before, which the bubbles held to the last, is freed off
// the window's thread, as freeing tens of thousands of messages would hold the window.
// Whatever replaces the chat shown (a refresh, one with the options drawer open, another group, the
// other theme), nothing on the page keeps the overview it showed, and that overview is freed on a
// worker: a chat of tens of thousands of messages freed on the window's thread holds it.
TEST_F(WorkspaceScreenTest, TheChatShownBeforeIsLetGoAndFreedOnAWorkerWhateverReplacesIt) {
  enum class Then { refresh, refreshUnderTheDrawer, otherGroup, otherTheme };
  for (const Then then : {Then::refresh, Then::refreshUnderTheDrawer, Then::otherGroup, Then::otherTheme}) {
    SCOPED_TRACE(int(then));
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(channel(40, "Revisamos el arqueo.")));
    TeamWorkspaceOptions options;
    options.initialOverview = channel(40, "Revisamos el arqueo.");
    screen = new TeamWorkspaceScreen(std::move(options), {});
    screen->resize(900, 700);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
    settle();
    if (then == Then::refreshUnderTheDrawer) screen->setDrawerOpen(true);
    settle();
    // A weak pointer watches the overview without keeping it alive, and the shared pointer it is
    // made from is gone at the end of the line. Holding a shared one here would make the last
    // check fail by itself.
    const std::weak_ptr<const Json> before = screen->controller()->sharedOverview();
    Json next = channel(41, "Revisamos el arqueo.");
    // The reply has to name the group being switched to, or the page would be told that group 2 is
    // still the active one.
    if (then == Then::otherGroup) next["active_group_id"] = 1;
    answerTeam(QStringLiteral("team_overview"), FakeReply::json(next));
    switch (then) {
      case Then::refresh:
      case Then::refreshUnderTheDrawer:
        QCoro::waitFor(screen->controller()->pollQuietly());
        break;
      case Then::otherGroup:
        screen->controller()->switchToGroup(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
        break;
      case Then::otherTheme:
        // The theme alone rebuilds the page but fetches nothing. The poll after it brings the new
        // overview, and with that the bubbles built for either theme must let the old one go.
        service().setDarkMode(true);
        settle();
        QCoro::waitFor(screen->controller()->pollQuietly());
        break;
    }
    settle();
    // get_deleter returns null unless the shared pointer was made with exactly this deleter type,
    // so this proves that the overview now held will be given to a worker when its time comes.
    EXPECT_NE(std::get_deleter<WorkerFreed::Deleter<Json>>(screen->controller()->sharedOverview()), nullptr);
    // Waits for the pool's tasks to finish, so that none of them still holds or frees an overview
    // when the pointer is checked or when the next round begins.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(before.expired());
    delete screen;
    screen = nullptr;
    service().setDarkMode(false);
  }
}

TEST_F(WorkspaceScreenTest, ARefreshSeenFromTheEndBuildsOneBatchHoweverFarTheReaderWentBack) {
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(channel(500, "Revisamos el arqueo de la caja 2.")));
  TeamWorkspaceOptions options;
  options.initialOverview = channel(500, "Revisamos el arqueo de la caja 2.");
  screen = new TeamWorkspaceScreen(std::move(options), {});
  screen->resize(900, 800);
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  // Looks the timeline up at each use, because a refresh may put another one in its place and a
  // kept pointer would then dangle.
  const auto timeline = [&] { return screen->findChild<TeamChatTimeline*>(); };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each try goes back to the top, as the batch added by the one before has moved the view
        // away from it. This repeats until at least four batches stand.
        timeline()->verticalScrollBar()->setValue(0);
        return timeline()->builtCount() >= 4 * TeamChatTimeline::kBatch;
      },
      kHangBoundMs));
  settle();
  // Being at the end when the refresh comes is the condition under test: the reader sees the
  // newest messages, so the older batches need not be built again.
  timeline()->verticalScrollBar()->setValue(timeline()->verticalScrollBar()->maximum());
  settle();

  answerTeam(QStringLiteral("team_overview"), FakeReply::json(channel(501, "Revisamos el arqueo de la caja 2.")));
  QCoro::waitFor(screen->controller()->pollQuietly());
  settle();
  EXPECT_EQ(timeline()->builtCount(), TeamChatTimeline::kBatch);
  // The widgets are counted besides the timeline's own number, so bubbles it no longer counts but
  // still keeps would be noticed.
  EXPECT_EQ(timeline()->findChildren<TeamMessageBubble*>().size(), TeamChatTimeline::kBatch);
}

TEST_F(WorkspaceScreenTest, ARefreshBuildsABubbleOnlyForAMessageThatIsNewOrChanged) {
  const Json before = channel(200, "Revisamos el arqueo de la caja 2.");
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(before));
  TeamWorkspaceOptions options;
  options.initialOverview = before;
  screen = new TeamWorkspaceScreen(std::move(options), {});
  screen->resize(900, 800);
  screen->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isLoading(); }, kHangBoundMs));
  // The maximum must be above 0: before the layout has run, value and maximum are both 0 and would
  // pass for the end.
  const auto atEnd = [&] {
    const QScrollBar* bar = screen->findChild<TeamChatTimeline*>()->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
  };
  ASSERT_TRUE(QTest::qWaitFor(atEnd, kHangBoundMs));
  settle();
  const auto shown = [&] { return screen->findChild<TeamChatTimeline*>()->findChildren<TeamMessageBubble*>(); };
  // A QPointer turns null when its bubble is freed. With plain pointers, a new bubble made at a
  // freed one's address would be taken for the old one and not be counted.
  QList<QPointer<TeamMessageBubble>> kept;
  for (TeamMessageBubble* bubble : shown()) kept.append(bubble);
  // Bubbles on screen that were not there before.
  const auto built = [&] {
    qsizetype count = 0;
    // The comparison is with the bubbles noted at the start, and that list is not renewed. The
    // counts therefore add up over the steps: 0 after the same chat, 1 after the new message, 2
    // after the edit.
    for (TeamMessageBubble* bubble : shown()) count += !kept.contains(QPointer<TeamMessageBubble>(bubble));
    return count;
  };

  // The same chat fetched again (the active group's pill tapped) changes no bubble.
  QCoro::waitFor(screen->controller()->fetchOverview(2));
  settle();
  EXPECT_EQ(built(), 0);

  Json after = channel(201, "Revisamos el arqueo de la caja 2.");
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(after));
  QCoro::waitFor(screen->controller()->pollQuietly());
  settle();
  EXPECT_TRUE(QTest::qWaitFor(atEnd, kHangBoundMs)) << "the newest message comes into view";
  EXPECT_EQ(built(), 1) << "only the new message";
  // The number stays at one batch although a message was added, so the oldest bubble made room for
  // the new one.
  EXPECT_EQ(shown().size(), TeamChatTimeline::kBatch);

  // Index 195 is the message with id 196, near enough to the end to have a bubble. The changed
  // overview is handed straight to the controller, with no request in between.
  after["messages"][195]["message_text"] = "Corregido: caja 3.";
  screen->controller()->adoptOverview(after);
  settle();
  EXPECT_EQ(built(), 2) << "and the edited one";
  const QList<QLabel*> texts = screen->findChild<TeamChatTimeline*>()->findChildren<QLabel*>(QStringLiteral("teamBubbleText"));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* text) { return text->text() == QStringLiteral("Corregido: caja 3."); }));
}

TEST_F(WorkspaceScreenTest, OpeningOrSwitchingAGroupShowsItsNewestMessage) {
  // Long enough that the newest messages alone fill the view.
  std::string longText;
  // Twelve times 36 characters make 432 for each message, which wraps over several lines.
  for (int words = 0; words < 12; ++words) longText += "Revisamos el arqueo de la caja dos. ";
  Json group2 = channel(80, longText);
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(group2));
  // True when the timeline shown belongs to the given group and stands at its end. Checking the
  // group keeps the timeline of the group just left from passing. The last 4 pixels are allowed
  // for: with a maximum of 1000, 996 passes and 995 does not.
  const auto newestOf = [&](qint64 groupId) {
    auto* timeline = screen->findChild<TeamChatTimeline*>();
    if (!timeline || timeline->property("groupId") != QVariant(groupId)) return false;
    const QScrollBar* bar = timeline->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() >= bar->maximum() - 4;
  };
  // The screen starts from the showcase messages while the server answers with the 80 long ones,
  // so the view must also follow to the end when the load replaces the chat.
  openScreen();
  EXPECT_TRUE(QTest::qWaitFor([&] { return newestOf(2); }, kHangBoundMs));

  Json group1 = group2;
  // Set before the switch, so that the answer to it names group 1; newestOf(1) waits for a
  // timeline of that group.
  group1["active_group_id"] = 1;
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(group1));
  screen->controller()->switchToGroup(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return newestOf(1); }, kHangBoundMs));

  // Back from the board with "← Chat".
  screen->controller()->openBoard(QStringLiteral("tasks"));
  settle();
  auto* back = screen->findChild<QPushButton*>(QStringLiteral("teamBackToChat"));
  ASSERT_NE(back, nullptr);
  back->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return newestOf(1); }, kHangBoundMs));
}

// The brightest grey in `area` of the page as drawn.
int brightestIn(QWidget* page, QWidget* area) {
  // The page is drawn whole, not the area alone, so see-through parts of a scroll bar have the
  // colour that lies behind them. Widget coordinates are used as pixel positions, which holds at a
  // device pixel ratio of 1, and the area must lie inside the page.
  const QImage picture = page->grab().toImage();
  const QRect rect(area->mapTo(page, QPoint(0, 0)), area->size());
  int brightest = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) brightest = std::max(brightest, qGray(picture.pixel(x, y)));
  return brightest;
}

TEST_F(WorkspaceScreenTest, ADrawerGroupsUnreadCountIsABadgeNotABarTheRowsHeight) {
  TeamWorkspaceHooks hooks;
  // One group has an unread message and the others none, so the badge looked for is that of group
  // 3.
  hooks.unreadForGroup = [](qint64 groupId) { return groupId == 3 ? 1 : 0; };
  openScreen(std::move(hooks));
  screen->setDrawerOpen(true);
  settle();
  auto* badge = screen->findChild<QLabel*>(QStringLiteral("teamDrawerUnread_3"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), "1");
  // A label stretched by its layout would be taller than its size hint, and that is the bar the
  // test guards against. The centres may differ by 1 pixel, since halving an odd height rounds.
  EXPECT_LE(badge->height(), badge->sizeHint().height());
  const QWidget* row = badge->parentWidget();
  EXPECT_NEAR(badge->geometry().center().y(), row->rect().center().y(), 1);
}

TEST_F(WorkspaceScreenTest, DarkScrollBarsStayDark) {
  service().setDarkMode(true);
  // Forty messages in a page 520 pixels high are more than fit, so the chat has a scroll bar to
  // look at. The check that it is visible keeps a hidden bar from passing unmeasured.
  answerTeam(QStringLiteral("team_overview"), FakeReply::json(channel(40, "Revisamos el arqueo de la caja dos.")));
  openScreen();
  screen->resize(900, 520);
  settle();
  auto* timeline = screen->findChild<TeamChatTimeline*>();
  ASSERT_NE(timeline, nullptr);
  ASSERT_TRUE(timeline->verticalScrollBar()->isVisible());
  // The brightest pixel decides, on a scale up to 255: a groove, handle or edge left in the light
  // style goes over 160 even if the rest of the bar is dark.
  EXPECT_LT(brightestIn(screen, timeline->verticalScrollBar()), 160);

  screen->setDrawerOpen(true);
  settle();
  // The drawer's bar is known by what it is not: vertical, visible and not the chat's. If several
  // fit, the last one found is taken.
  QScrollBar* drawerBar = nullptr;
  for (QScrollBar* bar : screen->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical && bar->isVisible() && bar != timeline->verticalScrollBar()) drawerBar = bar;
  ASSERT_NE(drawerBar, nullptr);
  EXPECT_LT(brightestIn(screen, drawerBar), 160);
}

TEST_F(WorkspaceScreenTest, ANoticeTakesItsOwnRowAboveTheComposerAndAClickWhereItsCloseWasDoesNothing) {
  openScreen();
  screen->resize(900, 700);
  settle();
  emit screen->controller()->noticeRequested({QStringLiteral("Sin conexión: no se guardó el cambio"), TeamNotice::refusal()});
  settle();
  auto* notice = screen->findChild<QWidget*>(QStringLiteral("teamNotice"));
  auto* close = screen->findChild<QPushButton*>(QStringLiteral("teamNoticeClose"));
  auto* field = screen->findChild<QLineEdit*>(QStringLiteral("teamComposerField"));
  auto* send = screen->findChild<QPushButton*>(QStringLiteral("teamComposerSend"));
  ASSERT_TRUE(notice && close && field && send);
  // Brings widgets with different parents into the page's coordinates, as their own geometries
  // cannot be compared with each other.
  const auto onScreen = [&](QWidget* widget) { return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size()); };
  EXPECT_FALSE(onScreen(notice).intersects(onScreen(field)));
  EXPECT_FALSE(onScreen(notice).intersects(onScreen(send)));
  EXPECT_LE(onScreen(notice).bottom(), onScreen(field).top());

  // Noted while the button is still shown; the question is what a click at this spot would hit
  // after the notice has gone.
  const QPoint closeAt = onScreen(close).center();
  // The fixture's timers are moved on by a notice's default duration, so the test does not sit
  // through it.
  timers->advance(TeamNotice().durationMs);
  settle();
  // childAt gives the deepest widget at the point, which can be a label inside a button, so the
  // parents are walked as well. Null means that no button would get the click.
  const auto buttonAt = [&](QPoint at) {
    for (QWidget* widget = screen->childAt(at); widget; widget = widget->parentWidget())
      if (qobject_cast<QAbstractButton*>(widget)) return widget;
    return static_cast<QWidget*>(nullptr);
  };
  EXPECT_EQ(buttonAt(closeAt), nullptr) << "the notice timed out: its close is gone and nothing took its place";
  // The button can still be asked because the emptied notice is hidden and not yet freed. It goes
  // in two steps: its content first, with the row keeping its place so that nothing slides under
  // the pointer, and the row itself after kEmptiedMs.
  EXPECT_FALSE(close->isVisible());

  timers->advance(TeamNoticeBar::kEmptiedMs);
  settle();
  // The event runs in settle() leave deferred deletes waiting, so they are delivered here by hand;
  // until then findChild would still find the notice.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("teamNotice")), nullptr);
}

TEST_F(WorkspaceScreenTest, TypingGoesOnWhileTheConnectionDrops) {
  openScreen();
  // Without an active window QApplication has no focus widget, and the keys below would have
  // nowhere to go.
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
  auto* field = screen->findChild<QLineEdit*>(QStringLiteral("teamComposerField"));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  // The keys go to whatever has the focus, as a person's would. Sent to the field directly, they
  // would arrive even if the rebuild had taken the focus away.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hola equ"));

  // The server goes away: the view is fetched again from the local store, rebuilt, and a notice shows.
  serverDown();
  QCoro::waitFor(screen->controller()->fetchOverview(2));
  emit screen->controller()->noticeRequested({QStringLiteral("Sin conexión: no se guardó el cambio"), TeamNotice::refusal()});
  settle();
  // The very same field must have survived, not a new one with its text copied, since the cursor
  // and the focus belong to the widget. ASSERT stops here because typing into a null focus widget
  // would crash.
  ASSERT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(field->text(), QStringLiteral("Hola equ"));

  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ipo"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isSending(); }, kHangBoundMs));
  settle();
  // The half typed before the drop and the half typed after it arrive as one message, among those
  // held locally since the server is down. The emptied field then keeps the focus for the next
  // one.
  EXPECT_EQ(agent().localTeamMessages.last()["message_text"], "Hola equipo");
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(WorkspaceScreenTest, AHugeMessageIsLaidOutUpToALengthWithTheRestATapAway) {
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  controller.adoptOverview(channel(1, std::string(100'000, 'x')));
  TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
  auto* text = timeline.findChild<QLabel*>(QStringLiteral("teamBubbleText"));
  ASSERT_NE(text, nullptr);
  // The label gets exactly the allowed length out of 100000 characters, so laying it out does not
  // depend on how long the message is.
  EXPECT_EQ(text->text().size(), TeamWorkspaceController::kShownTextLength);
  auto* more = timeline.findChild<QPushButton*>(QStringLiteral("teamBubbleMore"));
  ASSERT_NE(more, nullptr);
  more->click();
  // One tap makes the length four times as large for message 1, instead of showing the whole text
  // at once. The controller keeps it by message id.
  EXPECT_EQ(controller.shownTextLength(1), 4 * TeamWorkspaceController::kShownTextLength);
}

TEST_F(WorkspaceScreenTest, TheRestOfAMessageIsCountedInWords) {
  // One character over the limit and two over it: the smallest cases that tell the singular from
  // the plural.
  for (const auto& [rest, said] : {std::pair{1, "Mostrar más (1 carácter más)"}, std::pair{2, "Mostrar más (2 caracteres más)"}}) {
    TeamWorkspaceController controller{TeamWorkspaceOptions{}};
    controller.adoptOverview(channel(1, std::string(TeamWorkspaceController::kShownTextLength + rest, 'x')));
    TeamChatTimeline timeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
    auto* more = timeline.findChild<QPushButton*>(QStringLiteral("teamBubbleMore"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QString::fromUtf8(said));
  }
}

// The chat of an overview, shown in a timeline of its own.
struct ShownChat {
  // The timeline is built from the chat the controller holds.
  explicit ShownChat(const Json& overview) {
    // The chat must be in the controller before the timeline is made, as the timeline is built
    // from it at once.
    controller.adoptOverview(overview);
    view = std::make_unique<TeamChatTimeline>(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(false));
    view->resize(900, 600);
    view->show();
  }
  // Gives one bubble, or null if there is none, so it suits the chats of a single message that are
  // used below.
  QWidget* bubble() const { return view->findChild<QWidget*>(QStringLiteral("teamBubble")); }
  // Members are destroyed in reverse order: standing before the view, the controller outlives the
  // timeline that reads from it.
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  std::unique_ptr<TeamChatTimeline> view;
};

// A label shown whole in its bubble: as wide as the bubble lets it be, and as tall as its lines.
void expectWrappedInside(const QLabel* label, const QWidget* bubble) {
  // Three things together mean that nothing is cut: the right edge lies within the bubble, the
  // widest piece that cannot be broken fits the width, and the height is enough for all the lines
  // at that width.
  EXPECT_LE(label->mapTo(bubble, QPoint(label->width(), 0)).x(), bubble->width());
  EXPECT_LE(label->minimumSizeHint().width(), label->width());
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

// A word wider than the bubble breaks inside it: every letter of it is shown, none cut at the edge.
TEST_F(WorkspaceScreenTest, AWordWiderThanTheBubbleBreaksInsideIt) {
  // 83 letters without a space or hyphen, so breaking between words cannot make it fit. W is among
  // the widest letters, which keeps the word too wide in most fonts.
  const std::string word = "Transferencia" + std::string(70, 'W');
  ShownChat chat(channel(1, "pago " + word + " listo"));
  // The sizes are final only once the window has been exposed and laid out; measured earlier, they
  // would be those of an unshown widget.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chat.view.get()));
  settle();
  auto* text = chat.view->findChild<QLabel*>(QStringLiteral("teamBubbleText"));
  ASSERT_TRUE(text && chat.bubble());
  expectWrappedInside(text, chat.bubble());
  // At least three lines: a label that ran on sideways or cut the word would stay lower than this.
  EXPECT_GE(text->height(), 3 * text->fontMetrics().height());
}

// Why a message may not have arrived is read whole in its bubble, on as many lines as it takes.
TEST_F(WorkspaceScreenTest, TheReasonAMessageMayNotHaveArrivedIsShownWhole) {
  const QString reason = QStringLiteral(
      "No sé si llegó: aún no lo encuentro en el chat del grupo, pero pudo llegar después. No lo envié de nuevo; "
      "revisa el chat del grupo antes de enviarlo otra vez.");
  Json overview = channel(1, "Ya llegó el pedido");
  // A reference into the overview, so the marks set on it are in the chat shown. They must be set
  // before ShownChat is made, which builds its bubble from them.
  Json& message = overview["messages"][0];
  message[TeamOutbox::kLocalOnly] = true;
  message[TeamOutbox::kNotSent] = reason.toStdString();
  message[TeamOutbox::kMayHaveArrived] = true;
  ShownChat chat(overview);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(chat.view.get()));
  settle();
  ASSERT_NE(chat.bubble(), nullptr);
  const QLabel* shown = nullptr;
  // Looked for by what it contains, since the label may put other words around the reason. The
  // label must hold it in one piece for this to match.
  for (const QLabel* label : chat.bubble()->findChildren<QLabel*>())
    if (label->text().contains(reason)) shown = label;
  ASSERT_NE(shown, nullptr);
  expectWrappedInside(shown, chat.bubble());
}

TEST_F(WorkspaceScreenTest, AConfirmingPreviewDisablesOnlyItsOwnButtons) {
  openScreen();
  // The delay of 200 ms keeps the confirmation under way while the buttons are counted. An
  // immediate answer could arrive within settle() and enable or replace them first.
  backend.on(kBusiness, QStringLiteral("team_confirm_preview"),
             FakeReply::json({{"ok", true}, {"message", "Emitida"}}).withDelay(200));
  QPushButton* confirm = nullptr;
  for (QPushButton* button : screen->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("✔ Confirmar y emitir (2 cr.)")) confirm = button;
  ASSERT_NE(confirm, nullptr);

  confirm->click();
  settle();
  int disabled = 0;
  // Buttons disabled for other reasons are left out by their text. The confirming one is matched
  // by its beginning, so it counts even if the words after it change while it waits. Two is the
  // pair on the one card.
  for (QPushButton* button : screen->findChildren<QPushButton*>())
    if (!button->isEnabled() && (button->text().startsWith(QStringLiteral("✔ Confirmar")) || button->text() == QStringLiteral("Cancelar")))
      ++disabled;
  EXPECT_EQ(disabled, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller()->isConfirmingAny(); }, kHangBoundMs));
  // One click sends one request; a second would mean the voucher was confirmed twice.
  EXPECT_EQ(teamRequests(QStringLiteral("team_confirm_preview")).size(), 1);
}

namespace {

// The workspace belongs to the session it was opened in: a refusal or a sign-out closes it, so
// nothing of the company stays over the login screen and nothing can be written as nobody.
TEST_F(WorkspaceScreenTest, TheWorkspaceClosesWhenItsSessionEnds) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "signed out");
    // The first round ends the session, so the second needs a new one before it can open the
    // workspace.
    if (!service().isAuthenticated()) signInAtShop();
    openScreen();
    // Turns null when the screen is freed, which is how its closing is noticed; `screen` itself
    // would keep the old address.
    QPointer<TeamWorkspaceScreen> open(screen);
    if (refused) {
      // The refusal is reported for the session in force now, the one the workspace was opened in.
      SessionRefusal::instance().report(SessionEpoch::current());
    } else {
      QCoro::waitFor(service().logout());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, kHangBoundMs));
    // The workspace has freed itself by now, so the pointer is cleared, or TearDown would delete
    // it again. If the wait fails, the test ends before this and TearDown still frees the open
    // screen.
    screen = nullptr;
  }
}

}  // namespace
