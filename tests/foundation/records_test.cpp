/*
 * Pins how the plain records (profile, company, chat message, insight card, mascot data) are read,
 * written, copied and looked up. Most tests feed small JSON texts to a reader, then compare single
 * fields, the written form or a flattened map whose order counts. No state passes between tests,
 * as each builds its own records, often by copyWith from the default profile. Many expected values
 * are fallbacks for missing or badly typed input, so changing a default or loosening a parse rule
 * shows up here.
 */
#include "models/chat_message.h"
#include "models/mascot_records.h"
#include "models/user_profile.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return Json::parse(text); }

// Lists the keys in the order the object iterates them, so comparing the result with a fixed list
// checks the order as well as the presence of each key.
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (const auto& [key, value] : object.items()) keys.append(QString::fromStdString(key));
  return keys;
}

// Flattens the id map into pairs in iteration order, so one comparison covers names, ids and their
// order, including whether a replaced entry kept its place.
QList<std::pair<QString, qint64>> idsOf(const CompanyInfo& company) {
  return {company.establishmentIds.begin(), company.establishmentIds.end()};
}

using Ids = QList<std::pair<QString, qint64>>;

}  // namespace

// Comparing the written forms covers the stored fields at once, but would still pass if a default
// changed on both sides. The literal values below catch that case.
TEST(UserProfileRecord, EmptyStoredObjectReadsAsTheDefaultProfile) {
  const UserProfile read = UserProfile::fromJson(Json::object());
  EXPECT_EQ(read.toJson(), UserProfile::defaultProfile().toJson());
  // A missing company gives the built-in one with id 0. That differs from a company object that is
  // present but lacks an id, which reads as 1 in StoredFormReader.
  EXPECT_EQ(read.company.id, 0);
  EXPECT_EQ(read.company.name, QStringLiteral("Korvalis"));
  EXPECT_EQ(read.company.category, QStringLiteral("Gestión Comercial & POS"));
  EXPECT_EQ(read.currentEstablishment, QStringLiteral("Sede Principal"));
  EXPECT_FALSE(read.token.has_value());
  EXPECT_EQ(read.availableCompanies.size(), 1);
  EXPECT_EQ(read.creditsBalance, 1950);
  EXPECT_EQ(read.creditsUsedToday, 50);
  EXPECT_EQ(read.creditsPlanTotal, 2000);
  EXPECT_EQ(read.creditsUsedMonth, 50);
  EXPECT_EQ(read.lastCreditCost, 0);
}

TEST(UserProfileRecord, StoredFormKeepsEveryFieldAndItsKeyOrder) {
  // The payment methods are listed as 9 then 7, against both numeric order and the order of the
  // establishments, so a writer that sorted its keys would be noticed.
  CompanyInfo company{
      .id = 42,
      .name = QStringLiteral("Comercial Andina"),
      .ruc = QStringLiteral("20123456789"),
      .category = QStringLiteral("Retail"),
      .address = QStringLiteral("Av. Sol 1"),
      .establishments = {QStringLiteral("Centro"), QStringLiteral("Norte")},
      .establishmentIds = {{QStringLiteral("Centro"), 7}, {QStringLiteral("Norte"), 9}},
      .establishmentPaymentMethods = {{9, parse(R"({"yape_accounts":[{"phone":"999"}]})")},
                                      {7, parse(R"({"banks":[]})")}},
  };
  const UserProfile profile = UserProfile::defaultProfile().copyWith({
      .userName = QStringLiteral("Teresa Ugaz"),
      .company = company,
      .currentEstablishment = QStringLiteral("Norte"),
      .token = QStringLiteral(""),
      .availableCompanies = QList<CompanyInfo>{company, CompanyInfo::defaultCompany()},
      .creditsBalance = 10,
      .creditsUsedToday = 2,
      .creditsPlanTotal = 3,
      .creditsUsedMonth = 4,
      .lastCreditCost = 5,
      .lastCreditLabel = QStringLiteral("Consulta ✨"),
      .creditsHistory = QList<Json>{parse(R"({"cost":1,"label":"x"})")},
  });

  const Json stored = profile.toJson();
  EXPECT_EQ(keysOf(stored),
            QStringList({"userName", "email", "role", "company", "currentEstablishment", "currentEstablishmentId",
                         "token", "isDemo", "availableCompanies", "creditsBalance", "creditsUsedToday",
                         "creditsPlanTotal", "creditsUsedMonth", "lastCreditCost", "lastCreditLabel",
                         "creditsHistory"}));
  EXPECT_EQ(keysOf(stored["company"]), QStringList({"id", "name", "ruc", "category", "address", "establishments",
                                                    "establishmentIds", "establishmentPaymentMethods"}));
  // This key is not among the fields set above. It is derived on writing by looking up the current
  // establishment's name: "Norte" is mapped to 9 in establishmentIds.
  EXPECT_EQ(stored["currentEstablishmentId"], 9);
  // Payment-method ids go out as decimal texts in the map's own order.
  EXPECT_EQ(keysOf(stored["company"]["establishmentPaymentMethods"]), QStringList({"9", "7"}));

  // Going through dump and parse checks the real text form, where the integer payment-method keys
  // have become strings and must turn back into integers for find(9) to succeed.
  const UserProfile read = UserProfile::fromJson(Json::parse(stored.dump()));
  EXPECT_EQ(read.toJson(), stored);
  EXPECT_EQ(read.token, std::optional<QString>(QString("")));
  // The second company was written with an explicit id of 0, which has to survive and not be
  // replaced by the 1 used for a missing id.
  EXPECT_EQ(read.availableCompanies.at(1).id, 0);
  // An ASSERT and not an EXPECT, because the next line dereferences the result of the same lookup.
  ASSERT_NE(read.company.establishmentPaymentMethods.find(9), nullptr);
  EXPECT_EQ((*read.company.establishmentPaymentMethods.find(9))["yape_accounts"][0]["phone"], "999");
}

TEST(UserProfileRecord, StoredValuesGoThroughTheirTextForm) {
  // A whole number is accepted as a number or as text, with outer spaces and a sign allowed: " -7
  // " gives -7 and "+3" gives 3. Anything else falls back to the default balance of 1950. That
  // includes 12.0, since its text form holds a decimal point even though its value is whole.
  const struct { const char* stored; qint64 balance; } cases[] = {
      {R"(120)", 120},   {R"("120")", 120},  {R"(" -7 ")", -7},  {R"("+3")", 3},      {R"(12.5)", 1950},
      {R"(12.0)", 1950}, {R"("12a")", 1950}, {R"("")", 1950},    {R"(null)", 1950},   {R"(true)", 1950},
  };
  for (const auto& c : cases) {
    Json object = Json::object();
    object["creditsBalance"] = parse(c.stored);
    EXPECT_EQ(UserProfile::fromJson(object).creditsBalance, c.balance) << c.stored;
  }
  // Numbers are taken as text for the name and token, yet the text "true" does not switch isDemo
  // on. In the history only objects survive, in their order, so 2 and "x" are dropped without
  // failing the read.
  const UserProfile read = UserProfile::fromJson(
      parse(R"({"userName":12,"token":7,"isDemo":"true","creditsHistory":[{"a":1},2,"x",{"b":2}]})"));
  EXPECT_EQ(read.userName, QStringLiteral("12"));
  EXPECT_EQ(read.token, std::optional<QString>(QStringLiteral("7")));
  EXPECT_FALSE(read.isDemo);
  EXPECT_EQ(read.creditsHistory, QList<Json>({parse(R"({"a":1})"), parse(R"({"b":2})")}));
  // A history of the wrong type reads as empty, while a wrongly typed availableCompanies throws,
  // as the next test shows.
  EXPECT_TRUE(UserProfile::fromJson(parse(R"({"creditsHistory":{"a":1}})")).creditsHistory.isEmpty());
}

TEST(UserProfileRecord, WrongListOrObjectTypesFailTheRead) {
  // One bad element is enough to reject the whole company list: [{},1] fails although its first
  // entry is readable. The last case has a list where the profile object itself should be.
  const char* failing[] = {
      R"({"availableCompanies":{}})", R"({"availableCompanies":"x"})", R"({"availableCompanies":[{},1]})",
      R"({"company":"Tienda"})",     R"({"company":[]})",             R"([])",
  };
  for (const char* stored : failing) EXPECT_THROW(UserProfile::fromJson(parse(stored)), JsonShapeError) << stored;
  // Null counts as absent, not as a wrong type, so both fields take their fallbacks.
  EXPECT_NO_THROW(UserProfile::fromJson(parse(R"({"availableCompanies":null,"company":null})")));
}

TEST(UserProfileRecord, CompanyAndAvailableCompaniesFallBackOnEachOther) {
  // The first listed company becomes the current one. It has no establishments of its own, so its
  // name and id also serve as its single establishment, which is why the current establishment is
  // "A" with id 3.
  const UserProfile onlyList = UserProfile::fromJson(parse(R"({"availableCompanies":[{"name":"A","id":3},{"name":"B"}]})"));
  EXPECT_EQ(onlyList.company.name, QStringLiteral("A"));
  EXPECT_EQ(onlyList.currentEstablishment, QStringLiteral("A"));
  EXPECT_EQ(onlyList.currentEstablishmentId(), 3);
  EXPECT_EQ(onlyList.availableCompanies.size(), 2);

  const UserProfile onlyCompany = UserProfile::fromJson(parse(R"({"company":{"name":"C","id":8},"currentEstablishment":"Otra"})"));
  ASSERT_EQ(onlyCompany.availableCompanies.size(), 1);
  EXPECT_EQ(onlyCompany.availableCompanies.first().id, 8);
  // An establishment the company does not know stays as stored.
  EXPECT_EQ(onlyCompany.currentEstablishment, QStringLiteral("Otra"));
  // The unknown name is kept, but its id lookup gives 0, so 0 has to be read as "no id found"
  // here.
  EXPECT_EQ(onlyCompany.currentEstablishmentId(), 0);
}

TEST(UserProfileRecord, CopyWithKeepsWhatIsNotGiven) {
  const UserProfile signedIn = UserProfile::defaultProfile().copyWith({.token = QStringLiteral("tok")});
  // In copyWith an empty optional means "not given", so passing std::nullopt keeps the old token
  // and cannot be used to clear it.
  EXPECT_EQ(signedIn.copyWith({.token = std::nullopt}).token, std::optional<QString>(QStringLiteral("tok")));
  EXPECT_EQ(signedIn.copyWith().toJson(), signedIn.toJson());
  // Zero is a given value, unlike an empty optional: the balance goes from 1950 to 0 while the
  // fields left out keep theirs.
  const UserProfile charged = signedIn.copyWith({.creditsBalance = 0, .lastCreditLabel = QStringLiteral("Excel")});
  EXPECT_EQ(charged.creditsBalance, 0);
  EXPECT_EQ(charged.lastCreditLabel, QStringLiteral("Excel"));
  EXPECT_EQ(charged.creditsUsedToday, 50);
  EXPECT_EQ(charged.token, signedIn.token);
}

TEST(UserProfileRecord, FriendlyUserName) {
  // At most one leading title is removed, then the first remaining word is used with its
  // punctuation stripped and only its first letter in upper case. So "Dr. Ing. Ramiro" gives
  // "Ing", not "Ramiro". A title standing alone is kept as the name ("Sr." gives "Sr"), but one
  // followed only by punctuation leaves nothing and gives "Amigo". A no-break space separates
  // words like a plain one.
  const struct { const char* name; const char* friendly; } cases[] = {
      {"   ", "Amigo"},          {",.;:", "Amigo"},         {"", "Amigo"},
      {"admin", "Administrador"}, {" ADMINISTRADOR ", "Administrador"},
      {"Sra. teresa ugaz", "Teresa"}, {"ING. RAMIRO", "Ramiro"}, {"Sr.", "Sr"},
      {"Dr. Ing. Ramiro", "Ing"}, {"doña\u00a0rosa", "Rosa"},  {"maría josé", "María"},
      {"..juan,; pérez", "Juan"}, {"LIC", "Lic"},            {"Don ,", "Amigo"},
  };
  for (const auto& c : cases) {
    const UserProfile profile = UserProfile::defaultProfile().copyWith({.userName = QString::fromUtf8(c.name)});
    EXPECT_EQ(profile.friendlyUserName(), QString::fromUtf8(c.friendly)) << c.name;
  }
}

TEST(CompanyRecord, StoredFormReader) {
  const CompanyInfo noId = CompanyInfo::fromJson(parse(R"({"name":"X","establishments":["A"]})"));
  EXPECT_EQ(noId.id, 1);
  EXPECT_EQ(noId.category, QStringLiteral("Comercial"));
  EXPECT_EQ(CompanyInfo::fromJson(CompanyInfo::defaultCompany().toJson()).id, 0);
  EXPECT_EQ(CompanyInfo::fromJson(Json::object()).name, QStringLiteral("Mi Negocio"));

  // The older single-establishment form: "name" and "id" serve company and establishment.
  const CompanyInfo single = CompanyInfo::fromJson(parse(R"({"name":"Tienda","id":5,"payment_methods":{"banks":[]}})"));
  EXPECT_EQ(single.name, QStringLiteral("Tienda"));
  EXPECT_EQ(single.id, 5);
  EXPECT_EQ(single.establishments, QStringList({"Tienda"}));
  EXPECT_EQ(idsOf(single), Ids({{"Tienda", 5}}));
  EXPECT_EQ(single.paymentMethodsForEstablishment(QStringLiteral("Tienda")), parse(R"({"banks":[]})"));

  // Each map mixes usable and unusable entries. "2" is read as 2, while "x" and 2.5 are not whole
  // numbers and are dropped. The establishments mix texts, objects and other types to show how
  // each gets a name.
  const CompanyInfo mixed = CompanyInfo::fromJson(parse(R"({
      "establishmentIds": {"B": 1, "Z": "2", "bad": "x", "half": 2.5},
      "establishmentPaymentMethods": {"2": {"k": 1}, "x": {"k": 2}, "3": [1]},
      "establishments": ["A", {"trade_name": "B", "id": "4", "payment_methods": {"k": 4}}, {"id": 0}, 7, {}, []]})"));
  // Entries without a name are numbered by their position counted from 1, so the third and fifth
  // become "Sede 3" and "Sede 5". Values that are neither text nor object appear as their JSON
  // text, such as "7" and "[]".
  EXPECT_EQ(mixed.establishments, QStringList({"A", "B", "Sede 3", "7", "Sede 5", "[]"}));
  // B replaces its stored id in place; ids of 0 or less are not kept.
  EXPECT_EQ(idsOf(mixed), Ids({{"B", 4}, {"Z", 2}}));
  // The two entries are 2 from the stored map and 4 from B's own payment_methods. Key "x" is not a
  // number and key 3 holds a list instead of an object.
  EXPECT_EQ(mixed.establishmentPaymentMethods.size(), 2);
  EXPECT_EQ(mixed.paymentMethodsForEstablishment(QStringLiteral("B")), parse(R"({"k":4})"));

  EXPECT_EQ(CompanyInfo::fromJson(parse(R"({"establishments":[]})")).establishments, QStringList({"Sede Principal"}));
}

TEST(CompanyRecord, PlatformReader) {
  // company_id wins over id, so the result is 12 and not 99. Plain establishment names get their
  // position as id (1, 2), whereas the stored-form reader leaves such names without an id.
  const CompanyInfo plain = CompanyInfo::fromKorvalisEstablishment(
      parse(R"({"company_id":"12","id":99,"company_name":"Bodega","establishments":["Centro","Norte"]})"));
  EXPECT_EQ(plain.id, 12);
  EXPECT_EQ(plain.name, QStringLiteral("Bodega"));
  EXPECT_EQ(plain.category, QStringLiteral("Comercio"));
  EXPECT_EQ(idsOf(plain), Ids({{"Centro", 1}, {"Norte", 2}}));

  // "Sur" comes first without an id and so gets position 1, then the fourth entry sets it to 9.
  // The name stays twice in the establishments list but has one place in the id map.
  const CompanyInfo objects = CompanyInfo::fromKorvalisEstablishment(parse(R"({"establishments":[
      {"trade_name":"Sur"}, {"id":"0","address":null}, {"name":"Este","id":-3,"address":"Jr. Uno","payment_methods":{"k":1}},
      {"name":"Sur","id":"9","address":"Jr. Dos"}]})"));
  EXPECT_EQ(objects.name, QStringLiteral("Mi Empresa"));
  EXPECT_EQ(objects.id, 1);
  EXPECT_EQ(objects.establishments, QStringList({"Sur", "Sede 2", "Este", "Sur"}));
  // A repeated name keeps the later id; ids of 0 and below are kept.
  EXPECT_EQ(idsOf(objects), Ids({{"Sur", 9}, {"Sede 2", 0}, {"Este", -3}}));
  // The company takes the first address it finds: the first entry has none, the second has null,
  // so the third supplies it and the fourth is ignored.
  EXPECT_EQ(objects.address, QStringLiteral("Jr. Uno"));
  EXPECT_NE(objects.establishmentPaymentMethods.find(-3), nullptr);

  // Here trade_name names only the establishment. The company still gets its default name, unlike
  // the single form of the stored reader, where one name serves both.
  const CompanyInfo single = CompanyInfo::fromKorvalisEstablishment(parse(R"({"trade_name":"Kiosko","establishments":[]})"));
  EXPECT_EQ(single.name, QStringLiteral("Mi Empresa"));
  EXPECT_EQ(idsOf(single), Ids({{"Kiosko", 1}}));
}

TEST(CompanyRecord, IdForEstablishment) {
  // "Centro" and "centro " are separate keys with different ids, so the cases can tell an exact
  // match from one that ignores case and outer spaces. "Sur" and "Norte" are listed without an id
  // on purpose.
  const auto company = [](const char* name) {
    return CompanyInfo{
        .id = 1,
        .name = QString::fromUtf8(name),
        .establishments = {QStringLiteral("Centro"), QStringLiteral(" Sur "), QStringLiteral("Norte")},
        .establishmentIds = {{QStringLiteral("Centro"), 11}, {QStringLiteral("centro "), 12}},
    };
  };
  // An exact key wins: "centro " gives 12. Otherwise the match ignores case and outer spaces and
  // takes the first hit, so "  CENTRO " gives 11. A listed name without an id normally gives 0,
  // but for one particular company name it gives its position in the list: "sur" matches " Sur "
  // in second place and gives 2.
  const struct { const char* company; const char* establishment; qint64 id; } cases[] = {
      {"Otra", "Centro", 11},   {"Otra", "centro ", 12}, {"Otra", "  CENTRO ", 11}, {"Otra", "Sur", 0},
      {"Otra", "Nada", 0},      {"La Comercial Korvalis SAC", "sur", 2}, {"La Comercial Korvalis SAC", "Norte", 3},
      {"La Comercial Korvalis SAC", "Oeste", 0}, {"comercial korvalis", "Norte", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(company(c.company).idForEstablishment(QString::fromUtf8(c.establishment)), c.id)
        << c.company << " / " << c.establishment;
  }
}

TEST(CompanyRecord, PaymentMethodsForEstablishment) {
  CompanyInfo company{
      .establishmentIds = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}},
      .establishmentPaymentMethods = {{2, parse(R"({"m":"b"})")}, {5, parse(R"({"m":"e"})")}},
  };
  EXPECT_EQ(company.paymentMethodsForEstablishment(QStringLiteral("B")), parse(R"({"m":"b"})"));
  // "A" has id 1, which has no payment methods, and "Z" below has no id at all. Both get the first
  // entry of the map, so a caller cannot tell this fallback from a real match.
  EXPECT_EQ(company.paymentMethodsForEstablishment(QStringLiteral("A")), parse(R"({"m":"b"})"));
  EXPECT_EQ(company.paymentMethodsForEstablishment(QStringLiteral("Z")), parse(R"({"m":"b"})"));
  EXPECT_EQ(CompanyInfo::defaultCompany().paymentMethodsForEstablishment(QStringLiteral("Sede Principal")), Json::object());
}

TEST(ConversationRecords, MessageDefaultsAndVoiceText) {
  const ChatMessage plain{.id = QStringLiteral("1"), .sender = MessageSender::ixa, .text = QStringLiteral("Hola")};
  EXPECT_TRUE(plain.cards.isEmpty());
  EXPECT_FALSE(plain.isVoice);
  EXPECT_FALSE(plain.spokenText.has_value());
  EXPECT_FALSE(plain.decisionMeta.has_value());

  // Blank spoken text counts as missing and the written text is used instead. Trimming serves only
  // for that check: " Buenas " is returned with its spaces.
  const struct { std::optional<QString> spoken; const char* voice; } cases[] = {
      {std::nullopt, "Hola"}, {QStringLiteral("   "), "Hola"}, {QStringLiteral(" Buenas "), " Buenas "},
  };
  for (const auto& c : cases) {
    ChatMessage message = plain;
    message.spokenText = c.spoken;
    EXPECT_EQ(message.voiceText(), QString::fromUtf8(c.voice));
  }
}

TEST(ConversationRecords, CardCopyWithKeepsWhatIsNotGiven) {
  const InsightCardModel card{
      .id = QStringLiteral("[#0a1b2]"),
      .title = QStringLiteral("Ventas"),
      .subtitle = QStringLiteral("Hoy"),
      .type = CardType::chart,
      .items = {CardItem{.label = QStringLiteral("Total"), .value = QStringLiteral("S/ 10.00"), .isPositive = true}},
      .chartPoints = QList<double>{1.5, 2},
      .chartLabels = QStringList{"a", "b"},
      .decisionMeta = AiDecisionMetadata{QStringLiteral("ventas")},
  };
  // As with the profile, an empty optional leaves the subtitle as it was. The fields not named
  // here, among them the chart data and items, must come through unchanged.
  const InsightCardModel styled = card.copyWith({.subtitle = std::nullopt, .chartKind = QStringLiteral("line")});
  EXPECT_EQ(styled.subtitle, card.subtitle);
  EXPECT_EQ(styled.chartPoints, card.chartPoints);
  EXPECT_EQ(styled.chartLabels, card.chartLabels);
  EXPECT_EQ(styled.chartKind, std::optional<QString>(QStringLiteral("line")));
  EXPECT_EQ(styled.type, CardType::chart);
  EXPECT_EQ(styled.decisionMeta->situation, QStringLiteral("ventas"));
  EXPECT_EQ(styled.items.first().isPositive, std::optional<bool>(true));
  EXPECT_FALSE(styled.items.first().trend.has_value());
}

TEST(MascotRecords, StateNamesFollowTheFixedOrder) {
  EXPECT_EQ(mascotStateName(MascotState::idle), QStringLiteral("idle"));
  EXPECT_EQ(mascotStateName(MascotState::scan360), QStringLiteral("scan360"));
  EXPECT_EQ(mascotStateName(MascotState::fiestaspatrias), QStringLiteral("fiestaspatrias"));
  // Fixes the numeric value as well as the name, so inserting or moving a state ahead of this one
  // fails here.
  EXPECT_EQ(static_cast<int>(MascotState::greeting), 36);
  EXPECT_EQ(mascotStateName(MascotState::shock), QStringLiteral("shock"));
  // The cast relies on the states being numbered from 0 without gaps. The round trip also fails if
  // two states share a name, since the lookup can return only one of them.
  for (int i = 0; i < kMascotStateCount; ++i) {
    const auto state = static_cast<MascotState>(i);
    EXPECT_EQ(mascotStateFromName(mascotStateName(state)), state);
  }
  EXPECT_EQ(mascotStateFromName(QStringLiteral("Idle")), std::nullopt);
  EXPECT_EQ(mascotStateFromName(QStringLiteral("dancing")), std::nullopt);
}

TEST(MascotRecords, TeamAlertFromIxa) {
  // Case is ignored but spaces are not trimmed, so "IXA" matches and "ixa " does not.
  const struct { const char* type; bool fromIxa; } cases[] = {
      {"ixa", true}, {"IXA", true}, {"Ixa", true}, {"user", false}, {"", false}, {"ixa ", false},
  };
  for (const auto& c : cases) {
    const IxaTeamIncomingAlert alert{.groupId = 1, .lastSenderType = QString::fromUtf8(c.type)};
    EXPECT_EQ(alert.isFromIxa(), c.fromIxa) << c.type;
  }
}

TEST(MascotRecords, VoiceProfiles) {
  const QList<IxaVoiceProfile> expected{
      {QStringLiteral("ejecutivo"), 0.84, 0.64, 0.50, true},
      {QStringLiteral("copiloto"), 0.86, 0.66, 0.54, true},
      {QStringLiteral("openai_hd"), 0.78, 0.58, 0.48, true},
      {QStringLiteral("clara"), 1.05, 1.05, 0.50, false},
  };
  EXPECT_EQ(IxaVoiceProfile::values(), expected);
  EXPECT_EQ(IxaVoiceProfile::openaiHd(), expected.at(2));
  // Ids must match exactly, including case. "openaiHd" is the accessor's name and not the id
  // "openai_hd", so it falls back to ejecutivo like the other unknown ids.
  const struct { const char* id; const IxaVoiceProfile& profile; } cases[] = {
      {"openai_hd", IxaVoiceProfile::openaiHd()}, {"clara", IxaVoiceProfile::clara()},
      {"copiloto", IxaVoiceProfile::copiloto()},  {"openaiHd", IxaVoiceProfile::ejecutivo()},
      {"Clara", IxaVoiceProfile::ejecutivo()},    {"", IxaVoiceProfile::ejecutivo()},
      {"nadie", IxaVoiceProfile::ejecutivo()},
  };
  for (const auto& c : cases) EXPECT_EQ(IxaVoiceProfile::fromId(QString::fromUtf8(c.id)), c.profile) << c.id;
}
