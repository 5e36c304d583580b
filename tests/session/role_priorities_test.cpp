/*
 * Checks how question categories are scored for a user and which payment accounts apply to the
 * current establishment. A score is a sum: a base for role and category, 14 per recorded use, 18
 * per counted spoken question, and 12 for some categories in service firms. Most tests call
 * RolePriorities directly on profiles built from the default one; the last goes through the
 * signed-in service and expects results that follow the same rules.
 */
#include "services/session/role_priorities.h"
#include "services/session/usage_statistics.h"
#include "signed_in_profile.h"

namespace {

// The role goes in through the stored JSON form, so it is read the way a saved profile is. The
// default category and name are ones that earn no service firm bonus, which keeps the other tests
// on plain role bases.
UserProfile profileFor(const QString& role, const QString& category = QStringLiteral("Bodega"),
                       const QString& name = QStringLiteral("Minimarket Sol")) {
  Json stored = UserProfile::defaultProfile().toJson();
  stored["role"] = JsonValues::fromQString(role);
  UserProfile profile = UserProfile::fromJson(stored);
  CompanyInfo company = profile.company;
  company.category = category;
  company.name = name;
  return profile.copyWith({.company = company});
}

Json entry(const char* situation, Json count, bool isVoice) {
  Json out{{"text", std::string("q ") + situation}, {"situation", situation}, {"isVoice", isVoice}};
  // A null count leaves the member out, so a test can tell a missing count from a count of 0.
  if (!count.is_null()) out["count"] = count;
  return out;
}

}  // namespace

TEST(RolePriorities, RoleBasesForAFewRoles) {
  struct Case {
    const char* role;
    const char* category;
    qint64 score;
  };
  // Categories ignore case and outer spaces: "caja" and "CAJA " both give 42. Longer role titles
  // still match, as "Vendedora de piso" and "Contador General" show, and the same category depends
  // heavily on the role: rentabilidad is 10 for a Cajero but 42 for a Contador General.
  const Case cases[] = {
      {"Cajero", "caja", 42},
      {"Cajero", "CAJA ", 42},
      {"Cajero", "rentabilidad", 10},
      {"Vendedora de piso", "customer", 26},
      {"Counter", "stock", 20},
      {"Atencion al cliente", "open_cash", 40},
      // The stored role keeps its accent, so it does not read as "atencion".
      {"Atención al cliente", "ventas", 40},
      {"Contador General", "rentabilidad", 42},
      {"Jefa de Finanzas", "caja", 26},
      {"Contador General", "stock", 10},
      {"Administrador", "ventas_pulso", 40},
      {"Administrador", "egresos", 17},
      {"Administrador", "identity", 12},
  };
  // With no usage recorded, the score is the role base alone.
  const UsageStatistics none;
  for (const Case& c : cases) {
    EXPECT_EQ(RolePriorities::scoreForCategory(QString::fromUtf8(c.category), none, profileFor(QString::fromUtf8(c.role))),
              c.score)
        << c.role << " / " << c.category;
  }
}

// Each spoken entry counts on its own and is capped at 5, so counts 3 and 9 give 3 * 18 + 5 * 18 =
// 144. The typed entry and the one for caja add nothing. With 7 uses at 14 and the base of 40 the
// total is 98 + 144 + 40 = 282.
TEST(RolePriorities, UsageAndSpokenQuestionsAddToTheBase) {
  UsageStatistics usage;
  usage.categoryUsage.insert(QStringLiteral("ventas"), 7);
  usage.voiceQueries = {entry("ventas", 3, true), entry("ventas", 9, true), entry("ventas", 4, false),
                        entry("caja", 2, true)};
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("ventas"), usage, profileFor(QStringLiteral("Administrador"))),
            7 * 14 + 3 * 18 + 5 * 18 + 40);

  struct Case {
    Json count;
    qint64 voicePart;
  };
  // The count is clamped to 1 through 5: 12 becomes 5 (90), while a missing count and 0 both
  // become 1 (18). 2.7 is cut to 2 (36), and a number held as text is read as a number, so "4"
  // gives 72.
  const Case cases[] = {{12, 90}, {Json(), 18}, {0, 18}, {2.7, 36}, {"4", 72}};
  for (const Case& c : cases) {
    UsageStatistics one;
    one.voiceQueries = {entry("yape", c.count, true)};
    EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("yape"), one, profileFor(QStringLiteral("Cajero"))),
              32 + c.voicePart)
        << c.count.dump();
  }
}

// The 12 is added to the role base only for certain categories: comprobantes rises from 34 to 46
// for this firm, but ventas stays at 40.
TEST(RolePriorities, ServiceFirmsLiftDocumentsAndCustomers) {
  const UsageStatistics none;
  const UserProfile tailor = profileFor(QStringLiteral("Administrador"), QStringLiteral("Costura y Confección"));
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("comprobantes"), none, tailor), 34 + 12);
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("clientes_vip"), none, tailor), 25 + 12);
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("ventas"), none, tailor), 40);
  // The firm's name counts as well as its category.
  const UserProfile consultancy =
      profileFor(QStringLiteral("Cajero"), QStringLiteral("Comercio"), QStringLiteral("Andes Consultores"));
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("voucher"), none, consultancy), 36 + 12);
  // The counterpart without the bonus: an ordinary shop leaves the Cajero base of 36 unchanged.
  EXPECT_EQ(RolePriorities::scoreForCategory(QStringLiteral("comprobantes"), none, profileFor(QStringLiteral("Cajero"))), 36);
}

namespace {

// The brace depth matters. yape_accounts and banks are lists of objects, with "bad" as a stray
// entry, while plin_accounts has one level less and so becomes a single object.
const Json kCentroMethods{{"yape_accounts", {{{"phone", "987654321"}, {"holder", "Ana"}}, "bad"}},
                          {"plin_accounts", {{"phone", "912345678"}}},
                          {"banks", {{{"bank", "BCP"}, {"account", "191-123"}}}}};
const Json kSurMethods{{"yape_accounts", {{{"phone", "955000111"}}}}, {"banks", Json::array()}};

// Norte is listed but gets no id, so it can never have payment methods of its own. The methods are
// keyed by establishment id, 7 for Centro and 8 for Sur.
CompanyInfo company(qint64 id, const OrderedMap<qint64, Json>& methods) {
  CompanyInfo info;
  info.id = id;
  info.name = QStringLiteral("Bodega Sol");
  info.establishments = {QStringLiteral("Centro"), QStringLiteral("Sur"), QStringLiteral("Norte")};
  info.establishmentIds.insert(QStringLiteral("Centro"), 7);
  info.establishmentIds.insert(QStringLiteral("Sur"), 8);
  info.establishmentPaymentMethods = methods;
  return info;
}

// The current company is not added to the available ones; a caller that wants it there has to list
// it.
UserProfile at(const CompanyInfo& current, const QString& establishment, QList<CompanyInfo> available) {
  return UserProfile::defaultProfile().copyWith(
      {.company = current, .currentEstablishment = establishment, .availableCompanies = available});
}

}  // namespace

TEST(RolePriorities, PaymentAccountsOfTheCurrentEstablishment) {
  const CompanyInfo both = company(9, {{7, kCentroMethods}, {8, kSurMethods}});
  struct Case {
    const char* name;
    UserProfile profile;
    Json expected;
  };
  // The lookup goes from the establishment's own entry to the first one stored in the company,
  // then to an available company with the same id. Company 4 also has an entry under 8, but its id
  // is not 9, so it is passed over, and when it is the only one available the result is an empty
  // object.
  const Case cases[] = {
      {"own methods", at(both, QStringLiteral("Sur"), {both}), kSurMethods},
      {"own methods by trimmed name", at(both, QStringLiteral(" centro "), {both}), kCentroMethods},
      {"no methods of its own: the first stored", at(both, QStringLiteral("Norte"), {both}), kCentroMethods},
      {"none in the company: a same-id company of the account",
       at(company(9, {}), QStringLiteral("Sur"), {company(4, {{8, kCentroMethods}}), both}), kSurMethods},
      {"none anywhere", at(company(9, {}), QStringLiteral("Sur"), {company(4, {{8, kCentroMethods}})}), Json::object()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RolePriorities::currentPaymentMethods(c.profile), c.expected) << c.name;
  }
}

TEST(RolePriorities, AccountListsKeepOnlyObjects) {
  EXPECT_EQ(RolePriorities::accounts(kCentroMethods, "yape_accounts"),
            (QList<Json>{Json{{"phone", "987654321"}, {"holder", "Ana"}}}));
  // A member that is an object instead of a list gives nothing.
  EXPECT_TRUE(RolePriorities::accounts(kCentroMethods, "plin_accounts").isEmpty());
  EXPECT_EQ(RolePriorities::accounts(kCentroMethods, "banks").size(), 1);
  // A missing member gives an empty list, just like one of the wrong type.
  EXPECT_TRUE(RolePriorities::accounts(Json::object(), "banks").isEmpty());
}

using PaymentAccountsServiceTest = SignedInProfileTest;

TEST_F(PaymentAccountsServiceTest, GettersReadTheSignedInEstablishment) {
  // Before anyone signs in the getters already answer, with an empty object and empty lists.
  EXPECT_EQ(service().currentEstablishmentPaymentMethods(), Json::object());
  EXPECT_TRUE(service().currentYapeAccounts().isEmpty());
  signIn(shop(kCentroMethods));
  EXPECT_EQ(service().currentEstablishmentPaymentMethods(), kCentroMethods);
  EXPECT_EQ(service().currentYapeAccounts().size(), 1);
  EXPECT_TRUE(service().currentPlinAccounts().isEmpty());
  EXPECT_EQ(service().currentBankAccounts().first()["bank"], "BCP");
  EXPECT_EQ(service().getPriorityScoreForCategory(QStringLiteral(" Ventas ")), 40);
  // The two calls together add 3 uses of ventas but count as one spoken question: 3 * 14 + 18 + 40
  // = 100. The plain base of 40 therefore has to be checked before them.
  service().recordUserQueryUsage(true, QStringLiteral("¿Cómo van las ventas?"), QStringLiteral("ventas"));
  service().recordAnsweredQuestion(true, QStringLiteral("¿Cómo van las ventas?"), QStringLiteral("ventas"), true);
  EXPECT_EQ(service().getPriorityScoreForCategory(QStringLiteral("ventas")), 3 * 14 + 18 + 40);
}
