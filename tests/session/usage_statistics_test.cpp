/*
 * Exercises the counts of asked topics, the short list of frequent questions and the suggestions
 * drawn from it. Tests on a plain UsageStatistics object use hand-picked times; the
 * UsageServiceTest ones go through the profile service, which stores the figures per user and must
 * show them again after a restart, but not to another user. Asking takes two steps, counting the
 * topic and then keeping the question, and these can end differently: an order raises its topic
 * yet stays out of the list.
 */
#include "services/session/usage_statistics.h"
#include "signed_in_profile.h"

namespace {

// A question asked and then answered plainly; false when it was not counted.
bool record(UsageStatistics& stats, bool isVoice, const QString& text, const QString& situation, qint64 nowMs) {
  // keepQuestion runs even when the topic was refused, so the tests also show that it turns down
  // such texts by itself.
  const bool counted = stats.countTopic(isVoice, text, situation);
  stats.keepQuestion(isVoice, text, situation, nowMs);
  return counted;
}

QStringList textsOf(const QList<Json>& entries) {
  QStringList texts;
  for (const Json& entry : entries) texts.append(JsonValues::toQString(entry["text"]));
  return texts;
}

}  // namespace

// The limit is 130: that length is counted and kept, 131 is neither, and a text of spaces is
// treated as no question at all.
TEST(UsageStatistics, QuestionLengthLimitCountsUtf16Units) {
  UsageStatistics stats;
  EXPECT_TRUE(record(stats, false, QString(130, QLatin1Char('a')), QStringLiteral("ventas"), 1));
  EXPECT_FALSE(record(stats, false, QString(131, QLatin1Char('b')), QStringLiteral("caja"), 2));
  EXPECT_FALSE(record(stats, true, QStringLiteral("   "), QStringLiteral("caja"), 3));
  EXPECT_EQ(stats.countOf(QStringLiteral("ventas")), 1);
  EXPECT_EQ(stats.countOf(QStringLiteral("caja")), 0);
  EXPECT_EQ(stats.voiceQueries.size(), 1);
}

TEST(UsageStatistics, TopicCountsWeighVoiceThree) {
  UsageStatistics stats;
  record(stats, false, QStringLiteral("a"), QStringLiteral(" Ventas "), 1);
  record(stats, true, QStringLiteral("b"), QStringLiteral("ventas"), 2);
  record(stats, false, QStringLiteral("c"), QStringLiteral("  "), 3);
  // One typed question adds 1 and one spoken adds 3, giving 4; " Ventas " is trimmed and
  // lower-cased to the same key.
  EXPECT_EQ(stats.countOf(QStringLiteral("ventas")), 4);
  EXPECT_EQ(stats.countOf(QStringLiteral("general")), 1);
  EXPECT_EQ(stats.voiceQueries.at(0)["situation"], "ventas");
}

TEST(UsageStatistics, SameQuestionTypedThenSpokenIsOneEntry) {
  UsageStatistics stats;
  record(stats, false, QStringLiteral("¿Cuánto hay en caja?"), QStringLiteral("caja"), 100);
  record(stats, true, QStringLiteral("  cuánto   hay en caja "), QStringLiteral("caja"), 200);
  ASSERT_EQ(stats.voiceQueries.size(), 1);
  // The two match despite case, question marks and spacing. The merged entry takes the later time
  // and the later wording, trimmed at the ends but with its inner spaces, and is marked as spoken.
  EXPECT_EQ(stats.voiceQueries.first(),
            (Json{{"text", "cuánto   hay en caja"}, {"situation", "caja"}, {"count", 2}, {"isVoice", true}, {"lastAt", 200}}));
  EXPECT_EQ(stats.countOf(QStringLiteral("caja")), 4);
}

TEST(UsageStatistics, FrequentListOrderAndTies) {
  UsageStatistics stats;
  for (int i = 0; i < 5; ++i) record(stats, false, QStringLiteral("typed five"), QStringLiteral("ventas"), 10 + i);
  for (int i = 0; i < 3; ++i) record(stats, true, QStringLiteral("spoken three"), QStringLiteral("caja"), 20 + i);
  // Weight 2 each: a spoken one asked once and a typed one asked twice; the later asking goes first.
  record(stats, true, QStringLiteral("spoken once"), QStringLiteral("yape"), 40);
  record(stats, false, QStringLiteral("typed twice"), QStringLiteral("plin"), 30);
  record(stats, false, QStringLiteral("typed twice"), QStringLiteral("plin"), 50);
  record(stats, false, QStringLiteral("typed once, old"), QStringLiteral("stock"), 5);
  record(stats, false, QStringLiteral("typed once, new"), QStringLiteral("stock"), 60);
  // An entry weighs its count, doubled when spoken: "spoken three" has 3 x 2 = 6 and goes before
  // "typed five" with 5. This is not the factor of three used for topics. The two entries of
  // weight 1 are ordered by time as well, 60 before 5.
  EXPECT_EQ(textsOf(stats.voiceQueries), QStringList({"spoken three", "typed five", "typed twice", "spoken once",
                                                       "typed once, new", "typed once, old"}));
}

TEST(UsageStatistics, FullListTakesNewSpokenQuestionsOnly) {
  UsageStatistics stats;
  for (int i = 0; i < 12; ++i) {
    record(stats, false, QStringLiteral("q%1").arg(i), QStringLiteral("ventas"), 100 + i);
    // Asks q1 to q11 twice, weight 2, and q0 once, weight 1, which makes q0 last and the one to
    // lose its place.
    if (i > 0) record(stats, false, QStringLiteral("q%1").arg(i), QStringLiteral("ventas"), 200 + i);
  }
  const QList<Json> before = stats.voiceQueries;
  ASSERT_EQ(before.size(), 12);
  EXPECT_EQ(before.last()["text"], "q0");

  // True because the topic was counted; the list of 12 is full and a new typed question does not
  // displace anything, not even q0 with the same weight.
  EXPECT_TRUE(record(stats, false, QStringLiteral("new typed"), QStringLiteral("stock"), 300));
  EXPECT_EQ(stats.voiceQueries, before);
  EXPECT_EQ(stats.countOf(QStringLiteral("stock")), 1);

  record(stats, true, QStringLiteral("new spoken"), QStringLiteral("stock"), 400);
  ASSERT_EQ(stats.voiceQueries.size(), 12);
  // Its weight of 1 x 2 only equals that of q1 to q11, but its time of 400 is later than theirs,
  // at most 211.
  EXPECT_EQ(stats.voiceQueries.first()["text"], "new spoken");
  EXPECT_FALSE(textsOf(stats.voiceQueries).contains(QStringLiteral("q0")));
  EXPECT_EQ(stats.voiceQueries.last()["text"], "q1");
}

TEST(UsageStatistics, TopQuestionsPreferSpokenThenAnyThenStarters) {
  UsageStatistics stats;
  const QList<Json> cashier = stats.topQuestions(QStringLiteral("Cajero"));
  EXPECT_EQ(textsOf(cashier), QStringList({"¿Cuánto hay en caja ahora?", "¿Cuánto cobré por Yape hoy?",
                                            "¿Cuáles son todos los pagos del día de hoy?"}));
  EXPECT_EQ(cashier.at(1), (Json{{"text", "¿Cuánto cobré por Yape hoy?"}, {"situation", "yape"}, {"count", 1},
                                 {"isVoice", true}, {"isStarter", true}}));
  EXPECT_EQ(textsOf(stats.topQuestions(QStringLiteral("VENDEDORA"))), textsOf(cashier));
  const QList<Json> other = stats.topQuestions(QStringLiteral("Administrador"));
  EXPECT_EQ(textsOf(other), QStringList({"¿Cuál es el desglose por métodos de pago hoy?",
                                          "¿Cómo van las ventas de hoy?", "¿Cuánto hay en caja ahora?"}));
  EXPECT_EQ(other.at(0)["situation"], "metodos_pago");

  for (int i = 0; i < 7; ++i) record(stats, false, QStringLiteral("typed %1").arg(i), {}, i);
  EXPECT_EQ(stats.topQuestions(QStringLiteral("Cajero")).size(), 5);

  for (int i = 0; i < 7; ++i) record(stats, true, QStringLiteral("spoken %1").arg(i), {}, 10 + i);
  const QList<Json> spoken = stats.topQuestions(QStringLiteral("Cajero"));
  // The list of 12 now holds the seven spoken questions and five typed ones, the other two having
  // been pushed out. Only spoken ones are offered, six at most, and the typed ones are not mixed
  // in.
  ASSERT_EQ(spoken.size(), 6);
  for (const Json& entry : spoken) EXPECT_EQ(entry["isVoice"], true);
}

// The summary names at most the two largest topics, leaving out general and identity. In the first
// case general has 9 and is passed over, so ventas with 7 and caja with 3 are named; with no topic
// left the neutral text stands.
TEST(UsageStatistics, PrimaryUsageSummary) {
  struct Case {
    QList<std::pair<const char*, qint64>> counts;
    QString expected;
  };
  const Case cases[] = {
      {{{"ventas", 7}, {"general", 9}, {"caja", 3}},
       QStringLiteral("Perfil Administrador · Uso principal: Ventas y Control de Caja")},
      {{{"general", 4}, {"identity", 2}}, QStringLiteral("Perfil Administrador · Ordenado para tu negocio")},
      {{}, QStringLiteral("Perfil Administrador · Ordenado para tu negocio")},
      {{{"proyeccion", 2}, {"identity", 5}}, QStringLiteral("Perfil Administrador · Uso principal: Proyección IA")},
      // Equal counts keep the order the topics first appeared in.
      {{{"stock", 3}, {"yape", 3}, {"metodos_pago", 3}},
       QStringLiteral("Perfil Administrador · Uso principal: Inventario y Pagos Yape")},
  };
  for (const Case& c : cases) {
    UsageStatistics stats;
    // Written straight into the counts, since recording would only add 1 or 3 at a time. Insertion
    // order matters for the last case: a container sorted by key would put metodos_pago ahead of
    // stock.
    for (const auto& [key, count] : c.counts) stats.categoryUsage.insert(QString::fromUtf8(key), count);
    EXPECT_EQ(stats.primaryUsageSummary(QStringLiteral("Administrador")), c.expected);
  }
}

TEST(UsageStatistics, StoredFormRoundTripAndRepair) {
  UsageStatistics stats;
  record(stats, true, QStringLiteral("¿Cómo van las ventas?"), QStringLiteral("ventas"), 77);
  const UsageStatistics read = UsageStatistics::fromStoredText(QString::fromUtf8(JsonValues::dumpUtf8(stats.toJson())));
  EXPECT_EQ(read.toJson(), stats.toJson());
  // Compares the exact text, so a renamed or reordered key fails here even if writing and reading
  // still agree with each other.
  EXPECT_EQ(stats.toJson().dump(),
            R"({"categories":{"ventas":3},"voice_queries":[{"text":"¿Cómo van las ventas?","situation":"ventas","count":1,"isVoice":true,"lastAt":77}]})");

  const UsageStatistics damaged = UsageStatistics::fromStoredText(
      QStringLiteral(R"({"categories":{"ventas":"4","caja":2.5,"stock":"x"},"voice_queries":[1,{"text":"a"},"b"]})"));
  // Repair is value by value: the string "4" is read as 4 and 2.5 counts as 0, while their keys
  // stay, which is why the size is 3.
  EXPECT_EQ(damaged.countOf(QStringLiteral("ventas")), 4);
  EXPECT_EQ(damaged.countOf(QStringLiteral("caja")), 0);
  EXPECT_EQ(damaged.categoryUsage.size(), 3);
  // Entries that are not objects are dropped; an object with missing members is kept as it stands,
  // without defaults filled in.
  EXPECT_EQ(damaged.voiceQueries, (QList<Json>{Json{{"text", "a"}}}));

  // Text that does not parse, a root that is no object and members of the wrong kind each give
  // empty statistics rather than an error.
  for (const char* text : {"not json", "[1,2]", R"({"categories":[1],"voice_queries":{}})"}) {
    const UsageStatistics empty = UsageStatistics::fromStoredText(QString::fromUtf8(text));
    EXPECT_TRUE(empty.categoryUsage.isEmpty() && empty.voiceQueries.isEmpty()) << text;
  }
}

TEST(UsageStatistics, DamagedEntryCountsWeighAsWholeNumbers) {
  UsageStatistics stats;
  stats.voiceQueries = {Json{{"text", "a"}, {"count", 2.9}, {"isVoice", true}},
                        Json{{"text", "b"}, {"count", "5"}},
                        Json{{"text", "c"}}};
  // Weights: a 4, b 5, c 1 (count missing); recording "c" again makes it count 2.
  record(stats, false, QStringLiteral("c"), {}, 10);
  // The 2.9 is cut to 2 and doubled as spoken, giving 4, below the 5 read from the string; c, at 2
  // by now, stays last.
  EXPECT_EQ(textsOf(stats.voiceQueries), QStringList({"b", "a", "c"}));
  EXPECT_EQ(stats.voiceQueries.last()["count"], 2);
  // A fractional count does not carry over: asking "a" again restarts it at 2.
  record(stats, false, QStringLiteral("a"), {}, 11);
  EXPECT_EQ(stats.voiceQueries.at(1)["count"], 2);
}

using UsageServiceTest = SignedInProfileTest;

TEST_F(UsageServiceTest, RecordingStoresAndNotifiesAndInitReadsItBack) {
  signIn(shop());
  QSignalSpy changed(&service(), &ProfileService::changed);
  // The service has the same two steps as record above: the topic when the question is asked, the
  // question itself once it is answered.
  service().recordUserQueryUsage(true, QStringLiteral("¿Cuánto vendí hoy?"), QStringLiteral("ventas"));
  service().recordAnsweredQuestion(true, QStringLiteral("¿Cuánto vendí hoy?"), QStringLiteral("ventas"), true);
  service().recordUserQueryUsage(false, QString(131, QLatin1Char('x')), QStringLiteral("caja"));
  service().recordAnsweredQuestion(false, QString(131, QLatin1Char('x')), QStringLiteral("caja"), true);
  // Four calls give two signals: the 131-character text is turned down both times and has nothing
  // to announce.
  EXPECT_EQ(changed.size(), 2);
  const std::optional<QString> stored = store->getString(ProfileService::usageStatsKey());
  ASSERT_TRUE(stored);
  const QString expectedStart = QString::fromUtf8(R"({"users":{")");
  EXPECT_TRUE(stored->startsWith(expectedStart)) << stored->toStdString();
  EXPECT_TRUE(stored->contains(QString::fromUtf8(R"({"categories":{"ventas":3},"voice_queries":[{"text":"¿Cuánto vendí hoy?")")));
  // The user is named by a key, not by his name or address.
  EXPECT_FALSE(stored->contains(service().profile().userName));
  EXPECT_EQ(service().profilePrimaryUsageSummary(), QStringLiteral("Perfil Administrador · Uso principal: Ventas"));

  service().resetForTests();
  EXPECT_EQ(service().frequentVoiceQueries().size(), 0);
  signIn(shop());
  ASSERT_EQ(service().frequentVoiceQueries().size(), 1);
  EXPECT_EQ(service().topVoiceQuestions().first()["text"], "¿Cuánto vendí hoy?");
}

TEST_F(UsageServiceTest, EachSignedInUserSeesOnlyHisOwnQuestions) {
  signIn(shop());
  service().recordUserQueryUsage(true, QStringLiteral("stock de arroz"), QStringLiteral("stock"));
  service().recordAnsweredQuestion(true, QStringLiteral("stock de arroz"), QStringLiteral("stock"), true);
  // A copy taken before the logout, needed to bring the same user back further down.
  const UserProfile ana = service().profile();

  QCoro::waitFor(service().logout());
  EXPECT_TRUE(service().frequentVoiceQueries().isEmpty());
  // Logout hides the questions but keeps them stored for the user's return.
  EXPECT_TRUE(store->contains(ProfileService::usageStatsKey()));

  switchSession(otherUser());
  EXPECT_TRUE(service().frequentVoiceQueries().isEmpty());
  EXPECT_TRUE(service().topVoiceQuestions().first()["isStarter"] == true);
  EXPECT_EQ(service().profilePrimaryUsageSummary(), QStringLiteral("Perfil Administrador · Ordenado para tu negocio"));
  service().recordUserQueryUsage(true, QStringLiteral("ventas de hoy"), QStringLiteral("ventas"));
  service().recordAnsweredQuestion(true, QStringLiteral("ventas de hoy"), QStringLiteral("ventas"), true);

  switchSession(ana);
  EXPECT_EQ(textsOf(service().frequentVoiceQueries()), QStringList{"stock de arroz"});
  EXPECT_EQ(service().profilePrimaryUsageSummary(), QStringLiteral("Perfil Administrador · Uso principal: Inventario"));
}

// Questions recorded on this computer before they were kept per user belong to nobody known.
TEST_F(UsageServiceTest, QuestionsKeptForEveryoneAreShownToNobody) {
  // This form has categories at the top instead of under users. It has to be in the store before
  // signIn, whose init reads it.
  store->setString(ProfileService::usageStatsKey(),
                   QStringLiteral(R"({"categories":{"caja":4},"voice_queries":[{"text":"abre la caja","count":4,"isVoice":true}]})"));
  signIn(shop());
  EXPECT_TRUE(service().frequentVoiceQueries().isEmpty());
}

// Asking again is harmless; doing again is not. An order's topic still counts, so the forms it
// belongs to come first; the question itself leaves the list once a turn of it acted.
TEST(UsageStatistics, AQuestionThatActedLeavesTheFrequentQuestions) {
  UsageStatistics stats;
  record(stats, true, QStringLiteral("¿Cuánto hay en caja ahora?"), QStringLiteral("caja"), 1);
  // Words the order reader does not take for an order are kept until a turn of them acts.
  record(stats, true, QStringLiteral("Cuadra mi turno con 50"), QStringLiteral("caja"), 2);
  // Found by the same loose matching as repeated questions, ignoring case and outer spaces; the
  // second call finds nothing left.
  EXPECT_TRUE(stats.forgetQuestion(QStringLiteral("  cuadra mi turno con 50 ")));
  EXPECT_FALSE(stats.forgetQuestion(QStringLiteral("Cuadra mi turno con 50")));
  // Those it takes for an order are never kept, whatever their answer showed.
  record(stats, true, QStringLiteral("Cobra S/ 50 a Ana"), QStringLiteral("cobros"), 3);
  EXPECT_EQ(textsOf(stats.voiceQueries), QStringList{QString::fromUtf8("¿Cuánto hay en caja ahora?")});
  EXPECT_EQ(stats.countOf(QStringLiteral("cobros")), 3);

  // An old list that holds one keeps it from sight.
  const UsageStatistics stored = UsageStatistics::fromStoredText(QString::fromUtf8(
      R"({"voice_queries":[{"text":"Registra un pago de S/ 1120.50 de Ana Soto con Efectivo","count":3,"isVoice":true},
                           {"text":"¿Cuánto vendí?","count":1,"isVoice":true}]})"));
  // By weight the payment order would lead with 3 x 2 = 6 against 2, so only the filter keeps it
  // out. The single remaining question is enough to replace the starters.
  EXPECT_EQ(textsOf(stored.topQuestions(QStringLiteral("Administrador"))), QStringList{QString::fromUtf8("¿Cuánto vendí?")});
}

// The order reader words a lost answer and keeps orders out of the frequent questions; it decides
// nothing of how often a text is sent.
TEST(UsageStatistics, OrdersAreToldFromQuestionsHoweverWorded) {
  // Some rows look alike and differ: "si, confírmalo" confirms while "Si vendo 3 cajas" sets a
  // condition, "Cobra" is an order while "Cobranzas" is a noun, and "¿puedes cerrar la caja?" asks
  // for an action while "¿Quién abre la caja mañana?" asks about one. Orders must also be
  // recognised behind a greeting, with attached pronouns, with an accented capital and with the
  // spelling "kaja".
  const struct {
    const char* text;
    bool acts;
  } cases[] = {
      {"Oye Ixa, registra un pago de S/ 50 de Ana Soto", true},
      {"@ixa abre mi caja con S/ 200", true},
      {"Vende 3 cajas de leche a Ana Soto", true},
      {"Cobra S/ 50 a Ana Soto", true},
      {"Sí, emítelo", true},
      {"si, confírmalo", true},
      {"Registra a Ana Soto como cliente, DNI 44556677", true},
      {"Ejecutar cuadre y cierre de caja del turno actual", true},
      {"Generar orden de compra y reposición automática para el stock crítico", true},
      {"ábreme la caja con 100", true},
      {"Ábreme la caja con 50", true},
      {"abre la kaja con 100", true},
      {"emíteme una boleta por 3 gaseosas", true},
      {"anula la última factura", true},
      {"Buenos días Ixa, abre la caja con 100", true},
      {"¿puedes cerrar la caja?", true},
      {"Dale, confirmo", true},
      {"Saca 20 soles de la caja para el almuerzo", true},
      {"¿Quién abre la caja mañana?", false},
      {"¿Cuánto saqué de la caja ayer?", false},
      {"¿Cuánto vendí hoy?", false},
      {"Ixa, ¿cuánto cobré hoy?", false},
      {"Cobranzas pendientes de la semana", false},
      {"Oye Ixa, como van los deudores", false},
      {"Si vendo 3 cajas, ¿cuánto gano?", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UsageStatistics::isActingCommand(QString::fromUtf8(c.text)), c.acts) << c.text;
}
