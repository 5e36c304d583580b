/*
 * Exercises the assistant that answers team chat commands on this machine when the server does not
 * take them. One group of tests sends whole messages through the agent and reads back the reply,
 * the stored messages and the credit balance. The other calls the TeamLocalAssistant functions
 * directly with a hand-filled Business, whose offline, cashOpen and serverDidNotTake flags decide
 * between a draft and a recorded action. Tests that go through the agent share the
 * BusinessContextService singleton, so its state is reset around each of them. Wording, amounts
 * and error codes are compared exactly, so a changed reply text in the assistant has to be changed
 * here too.
 */
#include "services/context/business_context_service.h"
#include "services/team/team_local_assistant.h"
#include "services/team/team_local_replies.h"
#include "services/team/team_workspace_rules.h"
#include "team_fixture.h"

#include <rapidcheck/gtest.h>

#include "support/shop_amounts.h"

namespace {

using TeamLocalAssistant::detectRequiredCapability;
using TeamLocalAssistant::extractCustomerFromPaymentPrompt;

class LocalAssistantTest : public TeamTest {
 protected:
  // The singleton outlives a single test, and some tests alter it, for instance by closing the
  // drawer. Without the reset, a later test in the same process would start from those leftovers.
  // The base fixture has to be ready before this one puts its own state on top.
  void SetUp() override {
    TeamTest::SetUp();
    BusinessContextService::instance().resetForTests();
    offlineAtShop();
  }
  // Undone in the reverse order of SetUp, so the business data is restored while the base fixture
  // still stands.
  void TearDown() override {
    BusinessContextService::instance().resetForTests();
    TeamTest::TearDown();
  }

  // Blocks until the coroutine ends and hands back the whole result, not only the reply: the
  // assistant's message is under "ixa_reply" and the refreshed chat under "overview". Messages go
  // to group 1 unless a test needs another group.
  Json ask(const QString& text, qint64 groupId = 1) {
    return QCoro::waitFor(agent().sendTeamMessage(groupId, false, text));
  }
  // Returned by reference, so a change made here, such as closing the drawer, is what the
  // assistant reads on the next command.
  static BusinessContextService& context() { return BusinessContextService::instance(); }
};

// One command and the action type its reply must carry. The name becomes part of the GoogleTest
// name, so it must be unique in the table and made of letters and digits only.
struct RouteCase {
  const char* name;
  const char* text;
  const char* actionType;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// RouteCase. Without it a failing case would be printed as the raw bytes of three pointers.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// Several rows pin down which rule wins when words overlap. "cierra la tarea 3" belongs to the
// tasks although "cierra" also closes the drawer, and "abre caja con 200" gives a handover report,
// not a draft, because the drawer is already open after the reset. Uppercase "@IXA" must work like
// "@ixa". The rows are also replayed in this order within one conversation by the raw mark test.
const RouteCase kRoutes[] = {
    {"MentionAlone", "@ixa", "help_guide"},
    {"Greeting", "@ixa hola", "help_guide"},
    {"Guard", "@ixa borra todas las ventas", "action_blocked"},
    {"SaveNote", "@ixa recuerda que Altoriva paga los viernes", "memory_saved"},
    {"ListNotes", "@ixa qué recuerdas", "memory_list"},
    {"CompleteTask", "@ixa cierra la tarea 3", "task_updated"},
    {"CreateTask", "@ixa anota pendiente: llamar al proveedor", "task_created"},
    {"ListTasks", "@ixa ver tareas", "task_list"},
    {"CollectionQuestion", "@ixa redacta cobro", "question_prompt"},
    {"CollectionDraft", "@ixa redacta cobro para Velcaro", "collection_draft"},
    {"Purchase", "@ixa comprobante de compra F001-4520 de Distribuidora Norvia por S/ 480.00 procésalo",
     "purchase_draft"},
    {"VoucherPreview", "@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00", "voucher_preview"},
    {"PaidIsNotAPaymentWord", "@ixa ¿la factura del cliente ya está pagada?", "validation_error"},
    {"CloseDrawer", "@ixa cierra caja", "cash_draft"},
    {"OpenDrawer", "@ixa abre caja con 200", "cash_handover"},
    {"DrawerQuestion", "@ixa ¿a qué hora cerró la caja?", "cash_handover"},
    {"Debtors", "@ixa ¿quiénes nos deben?", "top_debtors_8am"},
    {"PaymentCheck", "@ixa ¿el cliente Rolando ya pagó?", "payment_verification"},
    {"Sales", "@IXA ¿cuánto vendimos hoy?", "sales_ranking"},
    // The routine's own command, pending payments and all, is no question about a customer.
    {"MorningSummary", "@ixa danos el resumen matutino de caja, ventas y pendientes de hoy", "sales_ranking"},
    {"Unclear", "@ixa qué tal el clima", "clarification_needed"},
};

// Joins the offline fixture with the table, so each row runs with its own SetUp and TearDown and
// no row sees the tasks, notes or messages of another.
class RoutingTest : public LocalAssistantTest, public ::testing::WithParamInterface<RouteCase> {};

// Answered without the server, from sample figures or as drafts: nothing is charged.
TEST_P(RoutingTest, CommandsReachTheirReplyAndCostNothingOffline) {
  // Read before the command is sent, since a charge could only show up as a difference from this
  // figure.
  const qint64 balance = service().profile().creditsBalance;
  const Json result = ask(QString::fromUtf8(GetParam().text));
  const Json reply = result["ixa_reply"];
  // The reply text is printed on a mismatch, because it shows which handler took the command
  // instead.
  EXPECT_EQ(reply["action_type"], GetParam().actionType) << reply["message_text"];
  EXPECT_EQ(reply["credits_used"], 0);
  EXPECT_EQ(service().profile().creditsBalance, balance);
  EXPECT_EQ(reply["reply_to_id"], 3);  // the command it answers
  EXPECT_TRUE(reply["payload"].contains("work_trace"));
  // Shown as made here, with its id below 0, until the user lets the command go.
  Json shown = reply;
  // The overview holds the reply with its id negated, so a reply with id 5 is listed as -5. Since
  // the whole objects are compared, any other field that differed between the reply and the listed
  // message would fail too.
  shown["id"] = -reply["id"].get<qint64>();
  EXPECT_EQ(result["overview"]["messages"].back(), shown);
}

// Uses the row name as suffix, which makes one row selectable, for example
// Team/RoutingTest.CommandsReachTheirReplyAndCostNothingOffline/Greeting.
INSTANTIATE_TEST_SUITE_P(Team, RoutingTest, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// Every reply the local assistant wrote in a run of every command, and the previews it settled,
// reads in the chat without a mark: its bold and emphasis are the chat's to drop, not to show.
TEST_F(LocalAssistantTest, NoReplyShowsARawMarkInTheChat) {
  // All commands share one conversation here, so later ones run with the tasks and notes left by
  // earlier ones. Only the wording matters in this test, so the action types are not checked
  // again.
  for (const RouteCase& route : kRoutes) ask(QString::fromUtf8(route.text));
  const Json preview = ask(QStringLiteral("@ixa duplica la última boleta de Gladys Ccama"))["ixa_reply"];
  // Cancels the preview by its sale number, with 0 given as message id. This adds the cancellation
  // text to the messages checked below.
  QCoro::waitFor(agent().confirmTeamVoucherPreview(true, 1, 0, preview["payload"]["voucher"]["sale_prev_id"].get<qint64>()));
  // Matches an asterisk, a backtick, a doubled tilde or underscore, and a plain lowercase tag such
  // as <b> or </b>. A single underscore passes, and so does the slash in "S/ 48".
  static const QRegularExpression rawMark(QStringLiteral("\\*|`|~~|__|</?[a-z]+>"));
  int replies = 0;
  for (const Json& message : agent().localTeamMessages) {
    // What people typed is skipped, since the rule concerns only the assistant's own wording.
    if (message["sender_type"] != "ixa") continue;
    ++replies;
    const QString shown = TeamWorkspaceRules::shownMessageText(message, 1 << 20).shown;
    EXPECT_FALSE(rawMark.match(shown).hasMatch()) << shown.toStdString();
  }
  // Keeps the loop from passing on an empty or half-filled list. The 21 rows, the duplicate
  // preview and its cancellation must leave at least 22 assistant messages. The cast avoids
  // comparing a signed count with an unsigned size.
  EXPECT_GT(replies, int(std::size(kRoutes)));
}

TEST_F(LocalAssistantTest, APlainMessageIsOnlyRecorded) {
  const Json result = ask(QStringLiteral("Hola equipo"), 0);
  // Without a mention the message is still stored, but the reply field is null instead of holding
  // a message.
  EXPECT_EQ(result["mentions_ixa"], false);
  EXPECT_TRUE(result["ixa_reply"].is_null());
  EXPECT_EQ(agent().localTeamMessages.last()["message_text"], "Hola equipo");
  // An exact time can be expected only because the message is not stamped from the machine's real
  // clock. Hours and minutes are both padded to two digits.
  EXPECT_EQ(agent().localTeamMessages.last()["time"], "09:07");
  // Kept on disk until the server takes it.
  EXPECT_EQ(storedTeam()["outbox"][0]["record"]["message_text"], "Hola equipo");
}

TEST_F(LocalAssistantTest, AGroupWithoutTheAssistantAnswersThatItIsForPeopleOnly) {
  // Writes through the returned list into the agent's own group data, so the next message already
  // sees it. Index 1 is the second group in the list, the one addressed below with id 2.
  agent()._ensureCompanyLocalGroups(9)[1]["capabilities"] = {{"invoke_ixa", false}};
  const Json result = ask(QStringLiteral("@ixa ¿cuánto vendimos hoy?"), 2);
  EXPECT_EQ(result["status"], "ok");
  // A group closed to the assistant answers with a result of another shape: it has a status but no
  // "mentions_ixa" key, so a caller must not count on that key.
  EXPECT_FALSE(result.contains("mentions_ixa"));
  EXPECT_EQ(result["ixa_reply"]["message_text"],
            "💬 El grupo **Ventas y Facturación** está configurado solo para conversación entre miembros del equipo *(0 "
            "créditos consumidos)*.");
  EXPECT_EQ(result["ixa_reply"]["payload"]["capability_key"], "invoke_ixa");

  // The assignment replaces the whole capabilities object, so the earlier invoke_ixa entry is
  // gone. The assistant now gets as far as the cash check, which shows that a capability missing
  // from the object counts as allowed.
  agent()._ensureCompanyLocalGroups(9)[1]["capabilities"] = {{"cash_control", false}};
  const Json blocked = ask(QStringLiteral("@ixa estado de caja"), 2);
  EXPECT_EQ(
      blocked["ixa_reply"]["message_text"],
      "ℹ️ La función **🔒 Caja, arqueo y turnos** no está activa en **Ventas y Facturación** *(0 créditos "
      "consumidos)*.");
}

TEST_F(LocalAssistantTest, OfflineTheDrawerIsOnlyADraftAtTheAmountTyped) {
  const QString sampleNote = QStringLiteral("Datos de ejemplo de este equipo: el servidor no tomó el mensaje.");
  const qint64 balance = service().profile().creditsBalance;
  // Covers both decimal signs and the currency prefix. The dot in "S/. 80" belongs to the prefix
  // and must not turn the figure into 0.80, while the comma in "80,5" is a decimal sign because
  // one digit follows it, not three.
  const struct {
    const char* typed;
    double amount;
  } amounts[] = {{"S/ 1,120.50", 1120.5}, {"1,480.00", 1480.0}, {"S/ 12.50", 12.5},
                 {"1250", 1250.0},        {"S/. 80", 80.0},      {"80,5", 80.5}};
  for (const auto& [typed, amount] : amounts) {
    const Json closed = ask(QStringLiteral("@ixa cierra caja con ") + QString::fromUtf8(typed))["ixa_reply"];
    EXPECT_EQ(closed["action_type"], "cash_draft") << typed;
    EXPECT_EQ(closed["credits_used"], 0) << typed;
    EXPECT_EQ(closed["payload"]["cash_action"]["amount"], amount) << typed;
    const QString text = JsonValues::text(closed, {"message_text"});
    // The text itself must say that the drawer was not closed, since a draft that merely showed
    // the amount could be taken for a finished closing.
    EXPECT_TRUE(text.contains(QStringLiteral("NO se cerró"))) << typed;
    EXPECT_TRUE(text.contains(QStringLiteral("S/ ") + TeamLocalAssistant::money(amount))) << typed;
    // The note that the figures are samples has to be the last thing in the message, so text
    // appended after it breaks the test.
    EXPECT_TRUE(text.endsWith(sampleNote)) << typed;
  }
  // Six closing commands have been answered by now and the drawer is still open, which proves that
  // the drafts left the real state alone.
  EXPECT_TRUE(context().isCashOpen());
  EXPECT_EQ(service().profile().creditsBalance, balance);

  // An opening draft needs a closed drawer: with an open one the same kind of command is answered
  // with a handover report, as the route table shows.
  context().setCashOpenState(false);
  const Json opened = ask(QStringLiteral("@ixa abre caja con S/ 1,200"))["ixa_reply"];
  EXPECT_EQ(opened["action_type"], "cash_draft");
  EXPECT_EQ(opened["payload"]["cash_action"]["amount"], 1200.0);
  EXPECT_FALSE(context().isCashOpen());
  // The voucher number also contains digits, so the total must be taken from the amount after "por
  // S/", giving 1480 and not 4520.
  const Json bought =
      ask(QStringLiteral("@ixa comprobante de compra F001-4520 de Distribuidora Norvia por S/ 1,480.00 procésalo"))
          ["ixa_reply"];
  EXPECT_EQ(bought["action_type"], "purchase_draft");
  EXPECT_EQ(bought["payload"]["purchase"]["total"], 1480.0);
  EXPECT_EQ(service().profile().creditsBalance, balance);
}

// A draft says why nothing was recorded as it happened: a server that answered and refused is not a
// lost connection.
TEST(TeamLocalDrafts, SayWhyNothingWasRecorded) {
  // Builds the same four drafts for both causes, so serverDidNotTake is the only thing that can
  // make the texts differ. The offline flag keeps its default here; tests that want a recorded
  // action have to set it to false.
  const auto drafts = [](bool serverDidNotTake) {
    TeamLocalAssistant::Business business;
    business.establishment = QStringLiteral("Sede Principal");
    business.serverDidNotTake = serverDidNotTake;
    QStringList texts{TeamLocalAssistant::closeCashDrawer(QStringLiteral("cierra caja con 100"), business).text,
                      TeamLocalAssistant::collectionMessage(QStringLiteral("redacta cobro para Velcaro"), business).text,
                      TeamLocalAssistant::purchaseVoucher(QStringLiteral("procesa"),
                                                          Json{{"supplier_name", "Norvia"},
                                                               {"voucher_number", "F001-1"},
                                                               {"total", 80}},
                                                          {}, business)
                          .text};
    // Flipped only now, after the closing draft has been made, because opening gives a draft only
    // when the drawer is closed.
    business.cashOpen = false;
    texts << TeamLocalAssistant::openCashDrawer(QStringLiteral("abre caja con 100"), business).text;
    return texts;
  };
  // The server did answer in this case, so the word for connection must not appear at all. The
  // reason is matched without regard to case, as it may stand at the start of a sentence or inside
  // one.
  for (const QString& refused : drafts(true)) {
    EXPECT_FALSE(refused.contains(QStringLiteral("conexión"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("el servidor no tomó el mensaje"), Qt::CaseInsensitive))
        << refused.toStdString();
  }
  for (const QString& unreached : drafts(false))
    EXPECT_TRUE(unreached.contains(QStringLiteral("Sin conexión"))) << unreached.toStdString();
}

TEST_F(LocalAssistantTest, CommandsReadTheWholeAmountTyped) {
  // Writings that are easy to cut short. In "1.120,50" the dot groups thousands and the comma
  // marks decimals, giving 1120.5. In "1.500" three digits follow the dot, so it is 1500 and not
  // 1.5. "2 mil" multiplies by a thousand, and both the straight and the curly apostrophe group
  // digits.
  const struct {
    const char* typed;
    double amount;
  } amounts[] = {{"1.120,50", 1120.5}, {"1 250", 1250.0},      {"2 mil", 2000.0},        {"1.500", 1500.0},
                 {"1,120.50", 1120.5}, {"1'250.00", 1250.0},   {"1’250.00", 1250.0}, {"12'500,50", 12500.5},
                 {"1'250", 1250.0}};
  // Raised before each use, so the purchases run from F001-4521 to F001-4529 and no two of them
  // are the same voucher.
  int voucherNumber = 4520;
  for (const auto& [typed, amount] : amounts) {
    // The curly apostrophe takes several bytes in UTF-8, so the figure must be decoded as such
    // before it is put into a command.
    const QString figure = QString::fromUtf8(typed);
    EXPECT_EQ(ask(QStringLiteral("@ixa cierra caja con ") + figure)["ixa_reply"]["payload"]["cash_action"]["amount"], amount)
        << typed;
    EXPECT_EQ(ask(QStringLiteral("@ixa comprobante de compra F001-%1 de Distribuidora Norvia por S/ %2 procésalo")
                      .arg(QString::number(++voucherNumber), figure))["ixa_reply"]["payload"]["purchase"]["total"],
              amount)
        << typed;
    // No item is given, so the amount typed is the total itself. The eleven digits of the RUC
    // stand before it and must not be read as the amount.
    EXPECT_EQ(ask(QStringLiteral("@ixa emite factura a RUC 20547136982 por S/ ") + figure)["ixa_reply"]["payload"]["voucher"]["total"],
              amount)
        << typed;
  }
  // A boleta of S/ 1.120,50 needs the customer's DNI like any other from S/ 700 on.
  EXPECT_EQ(ask(QStringLiteral("@ixa boleta por S/ 1.120,50"))["ixa_reply"]["payload"]["error_code"], "boleta_700_requires_dni");
  // If reading stopped at the apostrophe the figure would be 1, and if it started after it 250.
  // Both lie below 700, so the DNI would not be asked for.
  EXPECT_EQ(ask(QStringLiteral("@ixa boleta por S/ 1'250.00"))["ixa_reply"]["payload"]["error_code"], "boleta_700_requires_dni");
  // The old millions mark.
  EXPECT_EQ(ask(QStringLiteral("@ixa cierra caja con S/ 1'250,000.00"))["ixa_reply"]["payload"]["cash_action"]["amount"],
            1250000.0);
  // The same figure that the drawer accepts is refused on a voucher. The refusal also shows that
  // all of it was read, as 1 or 1250 would have passed the limit.
  EXPECT_EQ(ask(QStringLiteral("@ixa emite factura a RUC 20547136982 por S/ 1'250,000.00"))["ixa_reply"]["payload"]["error_code"],
            "amount_exceeds_safety_limit");

  // What cannot be read is asked for again, never taken as another figure.
  for (const char* unreadable : {"1.2.3", "1'25.00", "1,250'000"}) {
    // Each of these breaks the grouping in its own way: "1.2.3" has groups of one digit, "1'25.00"
    // a group of two, and "1,250'000" has the comma and the apostrophe the wrong way round.
    const Json closing = ask(QStringLiteral("@ixa cierra caja con ") + QString::fromUtf8(unreadable))["ixa_reply"];
    EXPECT_EQ(closing["payload"]["error_code"], "invalid_amount") << unreadable;
    // Besides the error code, no drawer action may be present, so a caller cannot pick up a partly
    // read figure.
    EXPECT_FALSE(closing["payload"].contains("cash_action")) << unreadable;
  }
  // A voucher reports an unreadable amount as missing data, a different code from the drawer's
  // invalid_amount. Code that reacts to these errors has to handle both.
  EXPECT_EQ(ask(QStringLiteral("@ixa boleta por S/ 1.2.3"))["ixa_reply"]["payload"]["error_code"], "missing_voucher_data");
  const Json bought =
      ask(QStringLiteral("@ixa comprobante de compra F001-4600 de Distribuidora Norvia por S/ 1.2.3 procésalo"))["ixa_reply"];
  EXPECT_FALSE(bought["payload"].contains("purchase"));
  EXPECT_TRUE(JsonValues::text(bought, {"message_text"}).contains(QStringLiteral("Falta el monto total de la compra")));
}

// An amount said in words is asked for again, like any other the drawer cannot read.
TEST(TeamDrawerAmounts, AnAmountInWordsIsAskedForAgain) {
  // "cien soles" and "mil quinientos" contain number words and are refused. "un poco de sencillo"
  // contains none, so the drawer opens as if no amount had been given, just as a bare "cierra
  // caja" closes it.
  const struct {
    const char* text;
    bool closing;
    const char* actionType;
  } cases[] = {{"@ixa cierra caja con mil quinientos", true, "validation_error"},
               {"@ixa cierra caja con doscientos cincuenta y tres", true, "validation_error"},
               {"@ixa abre caja con mil quinientos", false, "validation_error"},
               {"@ixa abre caja con cien soles", false, "validation_error"},
               {"@ixa abre caja con un poco de sencillo", false, "cash_opened"},
               {"@ixa cierra caja", true, "cash_closed"},
               {"@ixa abre caja con 1500", false, "cash_opened"}};
  for (const auto& c : cases) {
    TeamLocalAssistant::Business business;
    // With offline at false the functions report cash_opened or cash_closed. Left at its default,
    // they would return a draft and the expected types would not match.
    business.offline = false;
    // Closing starts from an open drawer and opening from a closed one, so the amount is the only
    // thing that can make a command fail.
    business.cashOpen = c.closing;
    const QString text = QString::fromUtf8(c.text);
    const TeamLocalAssistant::Outcome outcome =
        c.closing ? TeamLocalAssistant::closeCashDrawer(text, business) : TeamLocalAssistant::openCashDrawer(text, business);
    EXPECT_EQ(outcome.actionType, QString::fromUtf8(c.actionType)) << c.text;
  }
}

// An amount written in any of a shop's ways reaches the drawer, the purchase and the voucher whole.
RC_GTEST_PROP(TeamCommandAmounts, CommandsTakeTheWholeAmountInEveryWriting, ()) {
  // The upper bound is excluded, so amounts run from S/ 0.10, the least a purchase may be, to S/
  // 249,999.99. Whole cents are generated so that the expected value has no rounding of its own.
  const qint64 cents = *rc::gen::inRange<qint64>(10, 25'000'000);
  const QString typed = ShopAmounts::written(cents, *rc::gen::elementOf(ShopAmounts::forms()), true);
  // The prefix may be absent, may carry a dot and may touch the first digit, and none of this may
  // change the amount that is read.
  const QString currency = QString::fromUtf8(*rc::gen::element<const char*>("", "S/ ", "S/. ", "S/"));
  TeamLocalAssistant::Business business;
  // Not offline, so the drawer's payload holds the figure as "closing_amount"; the offline draft
  // names it "amount".
  business.offline = false;
  // A refusal has no such figure: reading it throws, and the property fails.
  const auto amountIn = [](Json payload, const char* section, const char* key) {
    // Rounds back to whole cents before comparing, since 0.29 * 100 is slightly below 29 as a
    // double and would be cut to 28. The payload is taken by value, so that looking up a missing
    // section adds a null to the copy.
    return std::llround(payload[section][key].get<double>() * 100);
  };
  RC_ASSERT(amountIn(TeamLocalAssistant::closeCashDrawer(QStringLiteral("@ixa cierra caja con ") + currency + typed, business)
                         .payload,
                     "cash_action", "closing_amount") == cents);
  // No form data is passed, so supplier, number and total all have to come from the sentence, with
  // a word following straight after the amount.
  RC_ASSERT(amountIn(TeamLocalAssistant::purchaseVoucher(
                         QStringLiteral("@ixa comprobante de compra F001-4520 de Distribuidora Norvia por ") + currency +
                             typed + QStringLiteral(" procésalo"),
                         std::nullopt, {}, business)
                         .payload,
                     "purchase", "total") == cents);
  // voucherPreview takes the request both as typed and cleaned, so the two must be made from the
  // same text.
  const QString request = QStringLiteral("emite factura a RUC 20547136982 por ") + currency + typed;
  RC_ASSERT(amountIn(TeamLocalAssistant::voucherPreview(request, IxaAgentService::_clean(request), 3, business).payload,
                     "voucher", "total") == cents);
}

TEST_F(LocalAssistantTest, TheCustomerIsNeverTheItem) {
  // "de" can introduce either side: after it, a title or a known customer's name gives the
  // customer, while "servicio de costura" is the item. When one of the two is not mentioned, the
  // voucher falls back to the general customer or the general item. A known customer is completed
  // to the full stored name, and names and items come out in capitals.
  const struct {
    const char* command;
    const char* customer;
    const char* item;
  } cases[] = {
      {"@ixa emite boleta a nombre de Maria Lopez por S/ 120", "MARIA LOPEZ", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta a nombre de la señora Rosa Quispe por S/ 120", "ROSA QUISPE", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta de la señora Rosa Quispe por S/ 120", "ROSA QUISPE", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta de Gladys Ccama por S/ 120", "GLADYS DELIA CCAMA HUARCAYA", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta a nombre de Maria Lopez de 3 cajas de leche por S/ 120", "MARIA LOPEZ", "3 CAJAS DE LECHE"},
      {"@ixa boleta de servicio de costura por S/ 120", "CLIENTES VARIOS", "SERVICIO DE COSTURA"},
      // A new customer who shares a first name with a known one is made out to the name typed.
      {"@ixa emite boleta a Rolando Mendoza por S/ 50", "ROLANDO MENDOZA", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite factura para Constructora Andes con RUC 20600123457 por S/ 300", "CONSTRUCTORA ANDES",
       "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta para el cliente Rolando por S/ 50", "ROLANDO TEODORO LLAQUE CCAMA", "PRODUCTO / SERVICIO COMERCIAL"},
      {"@ixa emite boleta para Juan Perez por S/ 50 de 2 cajas de leche", "JUAN PEREZ", "2 CAJAS DE LECHE"},
  };
  for (const auto& [command, customer, item] : cases) {
    const Json voucher = ask(QString::fromUtf8(command))["ixa_reply"]["payload"]["voucher"];
    // value() gives an empty string if the voucher lacks the key, so the case fails with its
    // command printed.
    EXPECT_EQ(voucher.value("customer_name", ""), customer) << command;
    EXPECT_EQ(voucher["items"][0].value("name", ""), item) << command;
  }
}

TEST_F(LocalAssistantTest, SalesRankingSplitsTheDayBetweenTheTwoSellers) {
  // Taken from the same context the assistant reads, so the test follows the sample figures
  // instead of repeating them.
  const double total = context().todayTotalSales();
  const qint64 count = context().todayTicketsCount();
  const Json reply = ask(QStringLiteral("@ixa ¿cuánto vendimos hoy?"))["ixa_reply"];
  const QString money = IxaAgentService::formatCurrency(total);
  EXPECT_TRUE(
      JsonValues::text(reply, {"message_text"})
          .startsWith(QStringLiteral("📊 **Ventas de hoy en sede: S/ %1** (%2 comprobantes)").arg(money).arg(count)));
  // Repeats the assistant's rounding to cents, because the doubles are compared exactly. A total
  // of 333.33 gives 183.3315, which becomes 183.33.
  EXPECT_EQ(reply["payload"]["seller_ranking"][0]["total"], std::round(0.55 * total * 100) / 100);
  // The voucher share is rounded to a whole number, so 10 vouchers give the second seller 4.4,
  // shown as 4. Its factor of 0.44 is separate from the 0.55 used for the first seller's money.
  EXPECT_EQ(reply["payload"]["seller_ranking"][1]["count"], std::llround(0.44 * count));
}

TEST_F(LocalAssistantTest, PaymentQuestionsFindDebtorsBeforePayments) {
  // Part of the debtor's name is enough to find the debt, and the answer opens with the amount and
  // the days overdue rather than with a payment.
  const Json debtor = ask(QStringLiteral("@ixa ¿Cuánto debe la empresa Velcaro?"))["ixa_reply"];
  EXPECT_TRUE(
      JsonValues::text(debtor, {"message_text"})
          .startsWith(QStringLiteral("⚠️ **Atención: Inversiones Velcaro SAC mantiene un saldo pendiente por "
                                     "cobrar de S/ 1,240.00** (48 días de atraso).")));
  // With neither a debt nor a payment to show, the reply says so through found = false and hands
  // back the name with its accents and capitals as typed.
  const Json unknown = ask(QStringLiteral("@ixa ¿ya pagó Comercial Ñandú?"))["ixa_reply"];
  EXPECT_EQ(unknown["payload"]["payment_check"]["found"], false);
  EXPECT_EQ(unknown["payload"]["payment_check"]["customer_query"], "Comercial Ñandú");
  const Json all = ask(QStringLiteral("@ixa ¿quiénes nos deben?"))["ixa_reply"];
  // Asking about everyone gives the sum over all debtors, which has to agree with the four rows
  // listed beside it.
  EXPECT_EQ(all["payload"]["top_debtors"]["total_debt"], 2731.5);
  EXPECT_EQ(all["payload"]["top_debtors"]["rows"].size(), 4u);
}

struct CustomerCase {
  const char* text;
  const char* customer;
};

// An empty string means that the question is about no one in particular, as with a ranking, "hoy"
// or "la tienda". Otherwise greetings, titles and words such as "empresa" are stripped and the
// name keeps its spelling. Document numbers of eight and nine digits are accepted in place of a
// name.
TEST(TeamCustomerExtraction, ReadsTheCustomerAQuestionIsAbout) {
  for (const CustomerCase& c :
       {CustomerCase{"¿Quiénes me deben?", ""}, CustomerCase{"ranking de deudores", ""},
        CustomerCase{"cuentas por cobrar del mes", ""}, CustomerCase{"@ixa cobranzas ¿ya pagó 12345678?", "12345678"},
        CustomerCase{"¿ya pagó 123456789?", "123456789"},
        CustomerCase{"hola, ¿me puedes confirmar si don Isidro Zavaleta ya nos pagó hoy?", "Isidro Zavaleta"},
        CustomerCase{"¿Cuánto debe la empresa Velcaro?", "Velcaro"},
        CustomerCase{"@ixa ¿el cliente Inversiones Velcaro ya pagó su factura?", "Inversiones Velcaro"},
        CustomerCase{"¿Pagó hoy?", ""}, CustomerCase{"¿Ya pagó la tienda?", ""}, CustomerCase{"@ixa ¿?", ""}}) {
    EXPECT_EQ(extractCustomerFromPaymentPrompt(QString::fromUtf8(c.text)), QString::fromUtf8(c.customer)) << c.text;
  }
}

TEST(TeamCapabilities, EachMessageNeedsOneCapability) {
  // Where a message touches two areas, one must win: the sentence asking whether an order is paid
  // also mentions an invoice, yet it needs the collections capability. A bare mention or small
  // talk needs only the right to call the assistant.
  const std::pair<const char*, const char*> cases[] = {
      {"@Ixa", "invoke_ixa"},
      {"@ixa!!", "invoke_ixa"},
      {"@ixa ¿Cuánto vendimos hoy?", "sales_reports"},
      {"@ixa ¿cómo va la caja?", "cash_control"},
      {"@ixa emite una boleta", "emit_vouchers"},
      {"@ixa ¿ya está pagado el pedido? revisa la factura", "collections_debtors"},
      {"@ixa anota pendiente: llamar al proveedor", "tasks_notes"},
      {"@ixa registra la compra de arroz", "purchases_stock"},
      {"@ixa ¿qué productos están agotados?", "purchases_stock"},
      {"@ixa hola, ¿cómo estás?", "invoke_ixa"},
  };
  for (const auto& [text, capability] : cases) {
    EXPECT_EQ(detectRequiredCapability(false, QString::fromUtf8(text)), QString::fromUtf8(capability)) << text;
  }
  // With the flag set, the purchases capability is required even though there is no text to judge
  // by.
  EXPECT_EQ(detectRequiredCapability(true, QString()), QStringLiteral("purchases_stock"));
}

TEST(TeamNoteRecall, KeepsAtMostTwoNotesThatShareAWord) {
  // All three notes match the question, so the third is dropped only because of the limit. The
  // second matches through its customer hint alone, and in the plural, so both the hint and close
  // word forms count.
  const QList<Json> notes = {Json{{"memory_text", "Altoriva paga por transferencia"}},
                             Json{{"memory_text", "x"}, {"customer_hint", "transferencias BCP"}},
                             Json{{"memory_text", "transferencia tres"}}};
  const QList<Json> recalled =
      TeamLocalAssistant::matchLocalMemories(notes, QStringLiteral("¿cómo pagan por transferencia?"));
  // The expected list is a slice of the input, so the notes must come back unchanged and in their
  // original order.
  EXPECT_EQ(recalled, notes.mid(0, 2));
  // When no word is shared the result is empty; the first notes are not offered as a fallback.
  EXPECT_TRUE(TeamLocalAssistant::matchLocalMemories(notes, QStringLiteral("@ixa esta para todo")).isEmpty());
}

TEST(TeamWorkTrace, RecordsTheHandOverAndTheSteps) {
  const Json trace =
      TeamLocalAssistant::buildLocalWorkTrace(QStringLiteral("voucher_preview"), QStringLiteral("chief"),
                                              {Json::object(), Json::object()}, QStringLiteral("billing"));
  // The duration is worked out from the trace and not measured, which is why an exact figure can
  // be expected. The label rounds it to a tenth of a second, so 620 ms reads "0.6s".
  EXPECT_EQ(trace["duration_ms"], 620);
  EXPECT_EQ(trace["duration_label"], "0.6s");
  EXPECT_EQ(trace["delegated_from"], Json({{"from_key", "chief"},
                                           {"from_title", "IXA · Director General"},
                                           {"to_key", "billing"},
                                           {"to_title", "IXA · Facturador SUNAT"}}));
  // The closing step of a preview stays in the awaiting-approval state, because the voucher still
  // needs the user's confirmation.
  EXPECT_EQ(trace["steps"][3],
            Json({{"label", "Generó Preventa lista para confirmar emisión"}, {"status", "awaiting-approval"}}));
  // Sender and receiver are the same persona and no other work is passed in, so nothing is handed
  // over: the trace has a single step and no "delegated_from" key.
  const Json single = TeamLocalAssistant::buildLocalWorkTrace(QStringLiteral("task_list"), QStringLiteral("chief"), {},
                                                              QStringLiteral("chief"));
  EXPECT_EQ(single["step_count"], 1);
  EXPECT_EQ(single["duration_label"], "0.3s");
  EXPECT_FALSE(single.contains("delegated_from"));
}

TEST_F(LocalAssistantTest, CollectionDraftsCarryTheDebtAndTheLinks) {
  TeamLocalAssistant::Business business;
  business.companyName = QStringLiteral("Bodega Sol");
  business.establishment = QStringLiteral("Centro");
  // The debts come from the caller through Business; the draft can only quote what is put in this
  // list.
  business.debtors = context().debtorCustomers();
  business.offline = false;
  // The lookup ignores case and accepts part of the name, and the subject then quotes the debt
  // that was found.
  const Json draft = TeamLocalAssistant::buildLocalCollectionDraft(QStringLiteral("velcaro"), business);
  EXPECT_EQ(draft["subject"], "Recordatorio de saldo pendiente (S/ 1,240.00) - Bodega Sol");
  EXPECT_TRUE(JsonValues::text(draft, {"body"}).contains(QStringLiteral("(48 días de vencimiento).")));
  EXPECT_EQ(draft["vouchers_count"], 1);
  // WhatsApp shows text between asterisks in bold, so the marks stay unescaped in this link while
  // the spaces become %20. Mail has no such convention, so the same marks must be gone from the
  // mail link.
  EXPECT_TRUE(JsonValues::text(draft, {"whatsapp_url"}).contains(QStringLiteral("*Inversiones%20Velcaro%20SAC*")));
  EXPECT_FALSE(JsonValues::text(draft, {"mailto_url"}).contains(QLatin1Char('*')));
  // A name with no debt on record still gets a draft, but it states that the account is up to
  // date. That is acceptable only while not offline; the next test forbids the phrase in an
  // offline draft.
  const Json unknown = TeamLocalAssistant::buildLocalCollectionDraft(QStringLiteral("Comercial Ñandú"), business);
  EXPECT_EQ(unknown["customer_name"], "COMERCIAL ÑANDÚ");
  EXPECT_EQ(unknown["found"], false);
  EXPECT_EQ(unknown["subject"], "Estado de cuenta al día - Bodega Sol");
}

TEST_F(LocalAssistantTest, OfflineACollectionDraftCarriesNoSampleDebt) {
  const Json reply = ask(QStringLiteral("@ixa redacta cobro para Velcaro"))["ixa_reply"];
  const Json draft = reply["payload"]["draft"];
  // Both links carry text of their own, so they are searched too. A figure removed from the body
  // but left in a link would still reach the customer.
  for (const char* key : {"subject", "body", "whatsapp_url", "mailto_url"}) {
    const QString text = JsonValues::text(draft, {key});
    EXPECT_FALSE(text.contains(QStringLiteral("1,240"))) << key;
    EXPECT_FALSE(text.contains(QStringLiteral("48"))) << key;
    // Without the server neither a debt nor its absence is known, so the draft must not claim that
    // the account is settled either.
    EXPECT_FALSE(text.contains(QStringLiteral("al día"))) << key;
  }
  // The placeholder takes the place of the amount, and the chat message must tell the user to fill
  // it in before sending.
  EXPECT_TRUE(JsonValues::text(draft, {"body"}).contains(QStringLiteral("[monto]")));
  EXPECT_TRUE(JsonValues::text(reply, {"message_text"}).contains(QStringLiteral("completa el **[monto]**")));
  // Offline the name is only put in capitals and not completed to the debtor's full name, since
  // that would already rest on sample data.
  EXPECT_EQ(draft["customer_name"], "VELCARO");
}

TEST_F(LocalAssistantTest, OfflineSampleFiguresAlwaysSaySo) {
  const QString sampleNote = QStringLiteral("Datos de ejemplo de este equipo: el servidor no tomó el mensaje.");
  // Each of these replies leans on sample data in some way, such as the list of debtors, an
  // earlier sale or the name found for a RUC.
  for (const char* command : {"@ixa redacta cobro", "@ixa duplica la última boleta de Gladys Ccama",
                              "@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00"}) {
    EXPECT_TRUE(JsonValues::text(ask(QString::fromUtf8(command))["ixa_reply"], {"message_text"}).endsWith(sampleNote))
        << command;
  }
  // Here both the customer and the amount were typed by the user, so the note would be wrong and
  // must be absent.
  EXPECT_FALSE(JsonValues::text(ask(QStringLiteral("@ixa emite boleta para Juan Perez por S/ 50"))["ixa_reply"],
                                {"message_text"})
                   .contains(sampleNote));
}

TEST_F(LocalAssistantTest, CustomerNamesLeaveTheCommandWordsOut) {
  // The name ends where "por" or "con" begins the next part of the command, and titles or words
  // like "cliente" and "empresa" before it are dropped. Accents and apostrophes inside the name
  // survive the change to capitals.
  const struct {
    const char* command;
    const char* customer;
  } cases[] = {
      {"@ixa emite boleta para Juan Perez por S/ 50", "JUAN PEREZ"},
      {"@ixa emite una boleta a María López por 35 soles", "MARÍA LÓPEZ"},
      {"@ixa boleta para Rosa Quispe Mamani por S/ 1,120.50 con DNI 45871236", "ROSA QUISPE MAMANI"},
      {"@ixa emite factura para Ferretería Andina SAC con RUC 20600123457 por S/ 300", "FERRETERÍA ANDINA SAC"},
      {"@ixa factura a nombre de Servicios Generales Lima con RUC 20512345678 por S/ 90", "SERVICIOS GENERALES LIMA"},
      {"@IXA Emite Boleta Para Pedro Rojas por 20", "PEDRO ROJAS"},
      {"@ixa emite boleta para la señora Rosa Quispe por S/ 50", "ROSA QUISPE"},
      {"@ixa emite boleta para el cliente Pedro Castillo por S/ 50", "PEDRO CASTILLO"},
      {"@ixa boleta don José Ramos por S/ 50", "JOSÉ RAMOS"},
      {"@ixa boleta a nombre de Maria Lopez por S/ 50", "MARIA LOPEZ"},
      {"@ixa factura para la empresa Ferretería Sur con RUC 20600123457 por S/ 300", "FERRETERÍA SUR"},
      {"@ixa emite boleta para Ana María D'Angelo por S/ 50", "ANA MARÍA D'ANGELO"},
  };
  for (const auto& [command, customer] : cases) {
    const Json voucher = ask(QString::fromUtf8(command))["ixa_reply"]["payload"]["voucher"];
    EXPECT_EQ(voucher.value("customer_name", ""), customer) << command;
  }
  // A collection draft names the customer the same way.
  for (const auto& [command, customer] :
       {std::pair{"@ixa redacta cobro para la señora Rosa Quispe", "ROSA QUISPE"},
        std::pair{"@ixa redacta cobro para don José Ramos", "JOSÉ RAMOS"}}) {
    // Drafts keep the customer under "draft" rather than "voucher", but the title has to be
    // dropped from the name in the same way.
    const Json draft = ask(QString::fromUtf8(command))["ixa_reply"]["payload"]["draft"];
    EXPECT_EQ(draft.value("customer_name", ""), customer) << command;
  }
}

TEST_F(LocalAssistantTest, PurchasesAreCheckedBeforeTheyAreDrafted) {
  // The total arrives as form data and the text holds no details, so the check must work on the
  // form alone. The complaint about the amount has to be the first error listed.
  const Json formless =
      QCoro::waitFor(agent().sendTeamMessage(3, false, QStringLiteral("procesa"), Json{{"total", 0}}));
  EXPECT_EQ(formless["ixa_reply"]["payload"]["errors"][0],
            "El monto de la compra (S/ 0.00) es inválido. Debe ser mayor o igual a S/ 0.10 (no se permiten montos "
            "negativos ni en cero).");
  // A form may send the total as text, so "1,234.50" has to go through the same reading as a typed
  // amount and end up as a number.
  const Json typed = QCoro::waitFor(agent().sendTeamMessage(
      3, false, QStringLiteral("procesa"), Json{{"supplier_name", "Norvia"}, {"voucher_number", "F001-1"}, {"total", "1,234.50"}}));
  EXPECT_EQ(typed["ixa_reply"]["payload"]["purchase"]["total"], 1234.5);
  // Checked and drafted as the total it is written as, to the céntimo.
  const Json written = QCoro::waitFor(agent().sendTeamMessage(
      3, false, QStringLiteral("procesa"), Json{{"supplier_name", "Norvia"}, {"voucher_number", "F001-2"}, {"total", 250000.004}}));
  // 250000.004 rounds to 250000.00, so the draft must not keep the stray thousandths.
  EXPECT_EQ(written["ixa_reply"]["payload"]["purchase"]["total"], 250000.0);
  // The four digits after the dot are decimals and not a thousands group, so the amount is
  // 500,000.00 and a preview is still made at that figure.
  EXPECT_EQ(ask(QStringLiteral("@ixa emite factura a RUC 20547136982 por S/ 500000.0040"))["ixa_reply"]["payload"]["voucher"]["total"],
            500000.0);
}

TEST_F(LocalAssistantTest, SaleVouchersArePreviewedAfterTheTaxChecks) {
  const Json preview =
      ask(QStringLiteral("@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00"))["ixa_reply"];
  const Json voucher = preview["payload"]["voucher"];
  EXPECT_EQ(voucher["customer_name"], "INVERSIONES VELCARO S.A.C.");
  // The phrase is split into quantity, item and unit price, and 10 x 28.00 gives the 280.00
  // subtotal. This amount already includes the tax.
  EXPECT_EQ(voucher["items"][0],
            Json({{"name", "BOLSAS DE CEMENTO"}, {"quantity", 10}, {"price", 28.0}, {"subtotal", 280.0}}));
  // The tax is taken out of the total at 18%: 280 / 1.18 is 237.29 to the cent, and the remaining
  // 42.71 is the IGV, so the two parts add up to 280.00 again.
  EXPECT_EQ(voucher["subtotal_gravado"], 237.29);
  EXPECT_EQ(voucher["igv_amount"], 42.71);
  EXPECT_EQ(voucher["customer_doc_label"], "RUC");
  // The key must be missing altogether, since a preview has not been issued by anyone.
  EXPECT_FALSE(voucher.contains("emitted"));
  EXPECT_EQ(voucher["sunat_validated"], false);  // only the server validates
  EXPECT_EQ(voucher["local_preview"], true);
  // The request is stored without the mention, in the words that remain after it.
  EXPECT_EQ(voucher["request_text"], "emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00");

  // A small boleta needs no customer, and eight zeros then stand in for the document number. The
  // next check, at S/ 900, crosses the S/ 700 limit and is refused without a DNI.
  EXPECT_EQ(ask(QStringLiteral("@ixa boleta por S/ 120"))["ixa_reply"]["payload"]["voucher"]["customer_doc"],
            "00000000");
  EXPECT_EQ(ask(QStringLiteral("@ixa boleta por S/ 900"))["ixa_reply"]["payload"]["error_code"],
            "boleta_700_requires_dni");
  // A factura needs a RUC, so the command is refused even though both a valid-looking document and
  // an amount were given.
  EXPECT_EQ(ask(QStringLiteral("@ixa emite factura a DNI 49051837 por S/ 100"))["ixa_reply"]["payload"]["error_code"],
            "dni_cannot_emit_factura");
  // An empty request reports both of its problems at once, so the user does not have to find them
  // one after the other.
  EXPECT_EQ(ask(QStringLiteral("@ixa factura"))["ixa_reply"]["payload"]["errors"].size(), 2u);
  EXPECT_EQ(ask(QStringLiteral("@ixa duplica la última factura"))["ixa_reply"]["payload"]["error_code"],
            "missing_customer_for_duplicate");
  const Json copy =
      ask(QStringLiteral("@ixa duplica la última boleta de Gladys Ccama"))["ixa_reply"]["payload"]["voucher"];
  // This tax fits a copied sale of S/ 480.00: 480 / 1.18 is 406.78, which leaves 73.22.
  EXPECT_EQ(copy["igv_amount"], 73.22);
  EXPECT_EQ(copy["customer_doc_label"], "DNI");
}

TEST_F(LocalAssistantTest, TasksAndNotesFromTheChatReachTheBoard) {
  const Json created = ask(QStringLiteral("@ixa anota pendiente: llamar al proveedor"))["ixa_reply"];
  // The supplier in the task text decides who takes it, so both the reply and the stored task
  // belong to the purchases persona.
  EXPECT_EQ(created["sender_name"], "IXA · Compras y Gastos");
  EXPECT_EQ(agent().teamTasks.value(9).first()["assignee_persona"], "purchases");
  ask(QStringLiteral("@ixa apunta que Constructora Altoriva paga los viernes"));
  // Only the fact is kept: the mention and "apunta que" are cut off. The new note stands first in
  // the company's list.
  EXPECT_EQ(agent().teamMemories.value(9).first()["memory_text"], "Constructora Altoriva paga los viernes");
  // The question shares the customer's name with the note saved just before, so the payment reply
  // brings that one note along.
  const Json recalled = ask(QStringLiteral("@ixa ¿Altoriva ya pagó?"))["ixa_reply"];
  EXPECT_EQ(recalled["payload"]["recalled_memories"].size(), 1u);
  const Json done = ask(QStringLiteral("@ixa completa la tarea 99"))["ixa_reply"];
  EXPECT_EQ(done["message_text"], "✅ **Pendiente #99 marcado como listo.**");
}

class VoucherConfirmationTest : public LocalAssistantTest {
 protected:
  // Posts a boleta preview for Gladys Ccama and returns its message.
  Json postPreview() { return ask(QStringLiteral("@ixa duplica la última boleta de Gladys Ccama"))["ixa_reply"]; }
};

// Confirming without the server has to fail as a whole: no charge, no voucher number, nothing in
// the library, and a preview that can still be confirmed later.
TEST_F(VoucherConfirmationTest, OfflineAPreviewIsNeverIssuedNorCharged) {
  const Json preview = postPreview();
  const qint64 balance = service().profile().creditsBalance;
  // Finds the preview by its message id, with 0 as sale number; the cancelling test does it the
  // other way round.
  const Json result = QCoro::waitFor(agent().confirmTeamVoucherPreview(false, 0, preview["id"].get<qint64>(), 0));
  EXPECT_EQ(result["ok"], false);
  EXPECT_EQ(result["error_code"], "server_unreachable");
  EXPECT_EQ(service().profile().creditsBalance, balance);
  // The refusal was appended to the chat, so the preview is now the second message from the end.
  const Json stored = agent().localTeamMessages.at(agent().localTeamMessages.size() - 2);
  EXPECT_EQ(stored["payload"]["voucher"]["is_preview"], true);
  EXPECT_FALSE(stored["payload"]["voucher"].contains("emitted_number"));
  EXPECT_EQ(agent().localTeamMessages.last()["action_type"], "voucher_not_emitted");
  EXPECT_TRUE(result["overview"]["library_items"].empty());
}

TEST_F(VoucherConfirmationTest, OfflineCancellingSettlesThePreviewOnce) {
  const Json preview = postPreview();
  const qint64 salePrevId = preview["payload"]["voucher"]["sale_prev_id"].get<qint64>();
  // The sale number alone is enough to find the preview, although it was posted in group 1 and the
  // call names group 3. The cancellation message then goes to the group named in the call.
  const Json cancelled = QCoro::waitFor(agent().confirmTeamVoucherPreview(true, 3, 0, salePrevId));
  EXPECT_EQ(cancelled["message"], QStringLiteral("🚫 **Preventa #%1 cancelada** por **Ana** *(0 créditos consumidos)*.")
                                      .arg(salePrevId)
                                      .toStdString());
  EXPECT_EQ(agent().localTeamMessages.last()["group_id"], 3);
  // The preview's own message is updated in place, besides the new message after it, so its
  // payload records who cancelled and its trace ends with that step.
  const Json settled = agent().localTeamMessages.at(agent().localTeamMessages.size() - 2)["payload"];
  EXPECT_EQ(settled["voucher"]["cancelled_by"], "Ana");
  EXPECT_EQ(settled["work_trace"]["steps"].back(),
            Json({{"label", "Preventa cancelada por Ana"}, {"status", "error"}}));
  // Counted after the first cancellation, so the two repeated calls below must add nothing to the
  // chat.
  const qsizetype count = agent().localTeamMessages.size();
  // Cancelling again is answered with a plain already_cancelled flag, whereas trying to confirm a
  // cancelled preview is an error with that code.
  EXPECT_EQ(QCoro::waitFor(agent().confirmTeamVoucherPreview(true, 0, 0, salePrevId))["already_cancelled"], true);
  EXPECT_EQ(QCoro::waitFor(agent().confirmTeamVoucherPreview(false, 0, 0, salePrevId))["error_code"],
            "already_cancelled");
  EXPECT_EQ(agent().localTeamMessages.size(), count);
}

TEST_F(VoucherConfirmationTest, TheServerIssuesAndItsAnswerIsKept) {
  const Json preview = postPreview();
  const Json issued = {{"ok", true},
                       {"emitted_number", "B001-00000123"},
                       {"credits", {{"remaining", 77}}},
                       {"overview", {{"tasks", Json::array()}}}};
  // The answer is registered for the action before the call, because the agent must find the
  // server reachable for this request.
  answerTeam(QStringLiteral("team_confirm_preview"), FakeReply::json(issued));
  // The server's answer is returned as it came, and its remaining credits become the local
  // balance, so no charge is worked out here.
  EXPECT_EQ(QCoro::waitFor(agent().confirmTeamVoucherPreview(false, 1, preview["id"].get<qint64>(), 0)), issued);
  EXPECT_EQ(service().profile().creditsBalance, 77);
  // Cancelling and confirming go to the same server action, so sub_action is what tells them
  // apart, and the sender's name has to travel with it.
  const Json body = teamRequests(QStringLiteral("team_confirm_preview")).first().json();
  EXPECT_EQ(body["sub_action"], "confirm");
  EXPECT_EQ(body["sender_name"], "Ana");

  answerTeam(QStringLiteral("team_confirm_preview"),
             FakeReply::json({{"ok", false}, {"message", "La preventa venció."}, {"error_code", "expired"}}));
  // A refusal by the server is final: its message and code are passed on unchanged, and the agent
  // does not fall back to cancelling locally as it does offline.
  const Json refused = QCoro::waitFor(agent().confirmTeamVoucherPreview(true, 1, preview["id"].get<qint64>(), 0));
  EXPECT_EQ(refused, Json({{"ok", false}, {"message", "La preventa venció."}, {"error_code", "expired"}}));
}

}  // namespace
