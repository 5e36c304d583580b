// The main screen walked widget by widget in both layouts, after replies a server may legally send:
// a hostile text in every field of every kind of card, a table of many rows, a chart of 100,000
// points; then the operations forms over them, and the floating overlay. No label, button, picker
// or list may hold more than its box shows.
#include "main_screen_fixture.h"

#include "support/shown_bounds.h"
#include "widgets/overlay/ixa_floating_desktop_overlay.h"
#include "widgets/panel/dynamic_environment_cards.h"
#include "widgets/panel/response_area_controller.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

using ShownBounds::boundedIn;

// QString holds UTF-16 and toStdString writes UTF-8, the encoding JSON text travels in, so the
// card builders can mix these with plain std::string values.
std::string utf8(const QString& text) { return text.toStdString(); }

// One field after another takes the next hostile text, so every card holds all of them.
class HostileFields {
 public:
  // The count keeps rising and the remainder wraps it: with n texts, call n + 1 gives the first
  // one again. The list must not be empty, or the remainder would divide by zero.
  std::string next() { return utf8(_texts[_at++ % _texts.size()]); }

 private:
  QStringList _texts = ShownBounds::hostileTexts();
  qsizetype _at = 0;
};

// One row of the table the tests walk. prefillsForms has a default, so a row may leave it out; a
// row that sets it is skipped by the first test and walked by the operations forms test.
struct ReplyCase {
  const char* name;
  // The view the panel builds for the card, by the start of its object name.
  const char* view;
  // A builder rather than a ready Json, so the large tables are made only when their case runs,
  // and each run draws its texts from the HostileFields it is handed.
  std::function<Json(HostileFields&)> card;
  // The card fills a form's fields the user edits (a customer, a product, an email).
  bool prefillsForms = false;
};

// Takes twelve texts, three for each of four items. Values inside braces are evaluated left to
// right, so label, value and trend get consecutive texts in that order.
Json figures(HostileFields& text) {
  Json items = Json::array();
  for (int at = 0; at < 4; ++at) items.push_back({{"label", text.next()}, {"value", text.next()}, {"trend", text.next()}});
  return items;
}

// Takes eight texts, a name and a unit code for each of four lines; quantity and price stay
// numbers.
Json saleLines(HostileFields& text) {
  Json lines = Json::array();
  for (int at = 0; at < 4; ++at) lines.push_back({{"name", text.next()}, {"quantity", 1}, {"price", 10}, {"unit_code", text.next()}});
  return lines;
}

// Built once, on the first call. Tests also pick rows by position: 3 is the table of 20 columns, 5
// the receipt, 6 the sale preview and 7 the verified customer, so a row put in before these shifts
// what they walk.
const std::vector<ReplyCase>& replyCases() {
  static const std::vector<ReplyCase> cases = {
      {"metric", "(live|conv)_card_",
       [](HostileFields& text) -> Json { return {{"type", "kpi"}, {"title", text.next()}, {"subtitle", text.next()}, {"items", figures(text)}}; }},
      {"table of many rows", "live_card_",
       [](HostileFields& text) -> Json {
         Json rows = Json::array();
         // The first eight rows take two texts each; from row 8 on the cells are short, as "Fila
         // 8" and "ok", so the row count is what weighs there.
         for (int row = 0; row < 5000; ++row)
           rows.push_back({{"what", row < 8 ? text.next() : "Fila " + std::to_string(row)}, {"amount", row}, {"note", row < 8 ? text.next() : "ok"}});
         return {{"type", "table"}, {"title", text.next()},
                 {"columns", Json::array({{{"key", "what"}, {"label", "Detalle"}}, {{"key", "amount"}, {"label", "Monto"}, {"format", "money"}},
                                          {{"key", "note"}, {"label", "Nota"}}})},
                 {"rows", rows}};
       }},
      {"table of hostile columns", "live_card_",
       [](HostileFields& text) -> Json {
         Json rows = Json::array();
         // The rows are built before the braces below, so the cells take the first eight texts,
         // the title the ninth and the three column labels the next ones.
         for (int row = 0; row < 4; ++row) rows.push_back({{"what", text.next()}, {"amount", row}, {"note", text.next()}});
         return {{"type", "table"}, {"title", text.next()},
                 {"columns", Json::array({{{"key", "what"}, {"label", text.next()}}, {{"key", "amount"}, {"label", text.next()}, {"format", "money"}},
                                          {{"key", "note"}, {"label", text.next()}}})},
                 {"rows", rows}};
       }},
      {"table of 20 columns of long words titled by 200,000 letters each", "live_card_",
       [](HostileFields& text) -> Json {
         Json columns = Json::array();
         // The keys run from c0 to c19 and must match the ones written into each row below. Labels
         // repeat one lower-case letter, a to t, with no space to wrap at.
         for (int column = 0; column < 20; ++column)
           columns.push_back({{"key", "c" + std::to_string(column)}, {"label", std::string(200000, char('a' + column))}});
         Json rows = Json::array();
         for (int row = 0; row < 5; ++row) {
           Json cells = Json::object();
           // Upper-case A to T, so a cell's text can be told from its column's label: column 2 is
           // titled with c and filled with C.
           for (int column = 0; column < 20; ++column) cells["c" + std::to_string(column)] = std::string(20000, char('A' + column));
           rows.push_back(cells);
         }
         return {{"type", "table"}, {"title", text.next()}, {"columns", columns}, {"rows", rows}};
       }},
      {"chart of 100,000 points", "live_card_",
       [](HostileFields& text) -> Json {
         Json points = Json::array();
         // Eight labels are hostile and the rest short. The values climb from 0 to 96 and start
         // over, so point 97 is 0 again.
         for (int at = 0; at < 100000; ++at) points.push_back({{"label", at < 8 ? text.next() : "P" + std::to_string(at)}, {"value", at % 97}});
         return {{"type", "chart"}, {"title", text.next()}, {"subtitle", text.next()}, {"kind", "line"}, {"points", points}};
       }},
      {"receipt", "voucher_card_",
       [](HostileFields& text) -> Json {
         Json fields = Json::array();
         for (int at = 0; at < 4; ++at) fields.push_back({{"label", text.next()}, {"value", text.next()}});
         return {{"type", "document"}, {"title", text.next()}, {"total", 40}, {"fields", fields},
                 {"voucher", {{"document_number", text.next()}, {"customer_name", text.next()}, {"customer_doc", text.next()},
                              {"customer_email", text.next()}, {"share_text", text.next()}, {"items", saleLines(text)}}}};
       },
       true},
      {"sale preview", "sale_prev_card_",
       [](HostileFields& text) -> Json {
         return {{"type", "kpi"}, {"title", text.next()}, {"items", figures(text)},
                 {"customer_data", {{"status", "preview"}, {"sale_prev_id", 141}, {"name", text.next()}, {"document", text.next()},
                                    {"address", text.next()}, {"total", 40}, {"email_enabled", true}, {"sender_email", text.next()},
                                    {"items", saleLines(text)}}}};
       }},
      {"verified customer", "cust_ok_card_",
       [](HostileFields& text) -> Json {
         return {{"type", "kpi"}, {"title", text.next()}, {"items", figures(text)},
                 {"customer_data", {{"status", "ok"}, {"name", text.next()}, {"document", text.next()}, {"address", text.next()},
                                    {"email", text.next()}, {"phone", text.next()}}}};
       },
       true},
      {"customer to register", "cust_reg_card_",
       [](HostileFields& text) -> Json {
         // This card, the sale preview and the verified customer all have type kpi; the status in
         // customer_data differs, and here not_found is expected to bring up a cust_reg_card_
         // view.
         return {{"type", "kpi"}, {"title", text.next()}, {"items", figures(text)},
                 {"customer_data", {{"status", "not_found"}, {"document", text.next()}, {"name", text.next()}}}};
       }},
  };
  return cases;
}

class EveryScreenBoundTest : public InstantPanelScreenTest {
 protected:
  // processEvents alone can leave deleteLater objects alive, and a replaced widget would still be
  // found by the walk, so deferred deletions are sent explicitly. The passes repeat because
  // handling one event or deletion may post others, such as a new layout.
  static void settle() {
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The screen after a turn answered with the hostile `card` and a reply written in every hostile text.
  void answeredWith(const ReplyCase& reply) {
    // A new one per reply, so a given card holds the same texts at both widths and whichever cards
    // came before it.
    HostileFields text;
    const Json answer = {{"status", "ok"},
                         {"reply", utf8(ShownBounds::hostileTexts().join(QLatin1Char(' ')))},
                         {"cards", Json::array({reply.card(text)})}};
    backend.on(kAgent, QStringLiteral("agent_chat"), FakeReply::json(answer));
    QCoro::waitFor(screen->state()->_sendMessage(QStringLiteral("Muéstrame el detalle")));
    // A failed ASSERT returns from the enclosing function, which is why this helper has to return
    // void.
    ASSERT_TRUE(waitIdleTurn(screen->state()));
    services->finishSpeech();
    // The view is a pattern, not a literal: "(live|conv)_card_" becomes "^(live|conv)_card_". The
    // parentheses matter, since without them the anchor would bind to the first alternative only.
    const QRegularExpression view(QStringLiteral("^") + QLatin1String(reply.view));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Searched anew at each poll, because the view may be created only after the turn ends.
          // One visible match is enough.
          const QList<QWidget*> views = screen->findChildren<QWidget*>(view);
          return std::any_of(views.begin(), views.end(), [](const QWidget* shown) { return shown->isVisible(); });
        },
        kHangBoundMs))
        << reply.view;
    settle();
  }
};

}  // namespace

TEST_F(EveryScreenBoundTest, EveryCardOfAHostileReplyShowsWhatItsBoxesHoldInBothLayouts) {
  for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
    showScreen(size.width(), size.height());
    for (const ReplyCase& reply : replyCases()) {
      SCOPED_TRACE(std::string(reply.name) + " at " + std::to_string(size.width()));
      // The receipt and the verified customer are left to
      // TheOperationsFormsShowWhatTheirBoxesHold, which walks them before and during its forms.
      if (reply.prefillsForms) continue;
      answeredWith(reply);
      // EXPECT rather than ASSERT, so one card out of bounds does not hide the result of the cards
      // after it.
      EXPECT_TRUE(boundedIn(screen.get()));
    }
  }
}

// The open panel over a table too wide for it, on each of its tabs: the list keeps to the panel,
// which never scrolls sideways.
TEST_F(EveryScreenBoundTest, TheResponsePanelKeepsAWideTableInsideItOnEveryTab) {
  for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
    showScreen(size.width(), size.height());
    // Row 3, the 20 columns with labels of 200,000 letters and cells of 20,000.
    answeredWith(replyCases().at(3));
    for (const char* tab : {"table", "summary"}) {
      SCOPED_TRACE(std::string(tab) + " at " + std::to_string(size.width()));
      auto* pill = screen->findChild<QAbstractButton*>(QStringLiteral("viewTab_") + QLatin1String(tab));
      ASSERT_NE(pill, nullptr);
      pill->click();
      settle();
      EXPECT_TRUE(boundedIn(screen.get()));
    }
  }
}

// The cards that fill the forms' fields, and the operations forms opened over a hostile sale
// preview and a hostile customer, on every tab.
TEST_F(EveryScreenBoundTest, TheOperationsFormsShowWhatTheirBoxesHold) {
  for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
    showScreen(size.width(), size.height());
    // The braces hold copies of the three rows that live as long as the loop, so the reference
    // stays valid.
    for (const ReplyCase& reply : {replyCases().at(5), replyCases().at(6), replyCases().at(7)}) {
      SCOPED_TRACE(std::string(reply.name) + " at " + std::to_string(size.width()));
      answeredWith(reply);
      EXPECT_TRUE(boundedIn(screen.get()));
      auto* area = screen->findChild<DynamicEnvironmentCards*>();
      ASSERT_NE(area, nullptr);
      for (const char* form : {"voucher", "customer", "open_cash"}) {
        SCOPED_TRACE(std::string(form) + " after " + reply.name + " at " + std::to_string(size.width()));
        area->controller().openManualComposer(QString::fromLatin1(form));
        settle();
        EXPECT_TRUE(boundedIn(screen.get()));
        // Closed and settled before the next form opens, so each walk sees one form over the card
        // and not the leftovers of the one before.
        area->controller().closePopup();
        settle();
      }
      // These two are tabs of the "actions" form, so the name goes in the second argument, unlike
      // the forms above, which are opened by their own name.
      for (const char* tab : {"payment", "close_cash"}) {
        SCOPED_TRACE(std::string(tab) + " after " + reply.name + " at " + std::to_string(size.width()));
        area->controller().openManualComposer(QStringLiteral("actions"), QString::fromLatin1(tab));
        settle();
        EXPECT_TRUE(boundedIn(screen.get()));
        area->controller().closePopup();
        settle();
      }
    }
  }
}

// The floating bubble over a conversation written in each hostile text.
TEST_F(EveryScreenBoundTest, TheFloatingOverlayShowsWhatItsBoxesHold) {
  for (const QString& text : ShownBounds::hostileTexts()) {
    ChatMessage asked;
    asked.id = QStringLiteral("1");
    asked.text = text;
    ChatMessage answer;
    answer.id = QStringLiteral("2");
    answer.sender = MessageSender::ixa;
    answer.text = text;
    answer.spokenText = text;
    InsightCardModel card;
    card.id = QStringLiteral("live_1");
    card.title = text;
    card.items.append(CardItem{text, text, text});
    // The card has to be in the answer before config.messages copies it below; a later change to
    // answer would not reach the overlay.
    answer.cards.append(card);
    IxaFloatingDesktopOverlay::Config config;
    config.messages = {asked, answer};
    config.statusText = text;
    // Made anew for each text and destroyed at the end of the pass, so nothing from one text is
    // left in the next walk.
    IxaFloatingDesktopOverlay overlay(config);
    overlay.resize(300, 340);
    overlay.show();
    settle();
    EXPECT_TRUE(boundedIn(&overlay));
  }
}

// An item view's header sections and cells are its model's data, not child widgets: the walk reads
// them, the cells only as far as they are in sight.
TEST(ShownBoundsWalk, ReadsAnItemViewsHeaderSectionsAndTheCellsInSight) {
  const QString word(200000, QLatin1Char('w'));
  QTableWidget table(500, 2);
  table.resize(400, 300);
  table.setHorizontalHeaderLabels({word, QStringLiteral("Monto")});
  // Row 0 is in sight, so its long word must be reported. The table takes ownership of the items
  // it is given.
  table.setItem(0, 1, new QTableWidgetItem(word));
  // The last of 500 rows, far below a table 300 pixels high: the same word here must not be
  // reported.
  table.setItem(499, 0, new QTableWidgetItem(word));
  table.show();
  QCoreApplication::processEvents();
  const QStringList faults = ShownBounds::faultsIn(&table);
  // Counts the faults whose text contains the phrase, so the checks below depend on the wording
  // faultsIn gives them.
  const auto named = [&](const QString& what) {
    return std::count_if(faults.begin(), faults.end(), [&](const QString& fault) { return fault.contains(what); });
  };
  EXPECT_EQ(named(QStringLiteral(" section holds 200000 units")), 1) << faults.join(QLatin1Char('\n')).toStdString();
  // Exactly one: none would mean the cell in row 0 was not read, and two that the walk also read
  // row 499.
  EXPECT_EQ(named(QStringLiteral(" cell holds 200000 units")), 1) << faults.join(QLatin1Char('\n')).toStdString();
}
