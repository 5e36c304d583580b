/*
 * Answers the application's sign-in, account, credit and assistant requests from fixed sample
 * data. The constructor fills the list of people, registers a handler for each operation and then
 * hands the backend on to the update, team and cloud parts. Login mints a token under the run's
 * signing key, and signedIn turns such a token back into a person for the handlers that need a
 * session. An assistant message goes to the form commands first and to the topic answers after
 * that; a form reply that charges an action is recorded in _charged, which creditsOverview puts in
 * front of the sample history.
 */
#include "stand_in.h"

#include "stand_in_credits.h"
#include "stand_in_update.h"

#include "stand_in_chat.h"
#include "stand_in_team.h"

#include "stand_in_cloud.h"

#include "core/clock.h"
#include "services/session/business_token.h"
#include "services/session/credits_ledger.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {
const QString kBusiness = QStringLiteral("businessapi");

// The handlers below share this reply, so a missing, altered or expired token looks the same to
// the application whichever operation it called.
FakeReply sessionRefused() {
  return FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401);
}

Json establishment(qint64 id, const char* name, const char* address, Json paymentMethods) {
  return {{"id", id}, {"name", name}, {"address", address}, {"payment_methods", std::move(paymentMethods)}};
}

// Compared through their digests, so the time taken says nothing about the password.
bool sameSecret(const QString& given, const QString& expected) {
  return QCryptographicHash::hash(given.toUtf8(), QCryptographicHash::Sha256) ==
         QCryptographicHash::hash(expected.toUtf8(), QCryptographicHash::Sha256);
}
}  // namespace

// The handlers capture this, so the object must stay alive and at the same address for as long as
// the backend can receive requests.
StandIn::StandIn(FakeBackend& backend, StandInAccount account) : _account(std::move(account)) {
  _people.append({kSampleUid, _account.userName, QStringLiteral("Ana Ríos Quispe"), QStringLiteral("ana.rios@losandes.pe")});
  // Login takes the first person whose login matches, so a second entry with the same login could
  // not be reached. If the run's user name is luis.paz, the list holds one person with uid 1024;
  // otherwise luis.paz is added with uid 1025.
  if (_account.userName != QLatin1String(kSecondLogin))
    _people.append({kSampleUid + 1, QString::fromLatin1(kSecondLogin), QStringLiteral("Luis Paz Mendoza"),
                    QStringLiteral("luis.paz@losandes.pe")});
  // Login is answered under both endpoints by the same method, so the tokens are interchangeable
  // between them.
  for (const QString& endpoint : {kBusiness, QStringLiteral("mobileposapi")}) {
    backend.on(endpoint, QStringLiteral("login"), [this](const FakeRequest& request) { return login(request); });
  }
  backend.on(kBusiness, QStringLiteral("me"), [this](const FakeRequest& request) { return me(request); });
  backend.on(kBusiness, QStringLiteral("credits_overview"),
             [this](const FakeRequest& request) { return creditsOverview(request); });
  backend.on(kBusiness, QStringLiteral("get_mascot_config"),
             FakeReply::json({{"status", "ok"}, {"mascot_config", sampleMascotConfig()}}));
  const QString agent = QStringLiteral("businessagent");
  backend.on(agent, QStringLiteral("agent_chat"), [this](const FakeRequest& request) { return agentChat(request); });
  backend.on(agent, QStringLiteral("ping"), FakeReply::json({{"status", "ok"}}));
  backend.on(agent, QStringLiteral("send_voucher_email"),
             [this](const FakeRequest& request) { return voucherEmail(request); });
  StandInUpdate::publish(backend);
  // Reduces the signed-in person to the uid and name that the team part works with, and passes a
  // refused session on as nullopt.
  StandInTeam::serve(backend, [this](const FakeRequest& request) -> std::optional<StandInTeam::Member> {
    const std::optional<StandInPerson> person = signedIn(request);
    return person ? std::optional(StandInTeam::Member{person->uid, person->name}) : std::nullopt;
  });
  StandInCloud::serve(backend, [this](const FakeRequest& request) { return isSignedIn(request); });
}

// The establishment ids matter beyond this reply: StandInChat::reply switches to its secondary
// data set for id 2. The first establishment has payment accounts and the second an empty object,
// so both cases can be tried.
Json StandIn::sampleCompanies() {
  const Json yape = {{"yape_accounts", Json::array({{{"name", "Minimarket Los Andes"}, {"phone", "987654321"}}})},
                     {"plin_accounts", Json::array()},
                     {"banks", Json::array({{{"bank", "BCP"}, {"account", "191-2345678-0-12"}}})}};
  return Json::array({{{"company_id", 1},
                       {"company_name", "Minimarket Los Andes S.A.C."},
                       {"code_tax", "20601234567"},
                       {"category_name", "Comercio minorista"},
                       {"establishments", Json::array({establishment(1, "Sede Principal", "Av. Los Incas 123, Cusco", yape),
                                                       establishment(2, "Sucursal Norte", "Jr. Puno 456, Cusco", Json::object())})}}});
}

Json StandIn::sampleCredits() {
  return {{"remaining", 1850}, {"total", 2000}, {"used_today", 12}, {"used_month", 150}};
}

Json StandIn::sampleMascotConfig() { return {{"featured_state", "auto"}, {"featured_weight", 4}, {"default_portal_bg", "auto"}}; }

Json StandIn::userOf(const StandInPerson& person) {
  return {{"id", person.uid},
          {"name", person.name.toStdString()},
          {"username", person.login.toStdString()},
          {"email", person.email.toStdString()},
          {"role", "Administrador"}};
}

// Spaces around the user name are dropped, while the password is compared exactly as sent. The
// login match is case-sensitive.
FakeReply StandIn::login(const FakeRequest& request) const {
  const Json body = request.json();
  const QString user = JsonValues::text(body, {"username"}).trimmed();
  const QString password = JsonValues::text(body, {"password"});
  const auto person = std::find_if(_people.begin(), _people.end(), [&](const StandInPerson& p) { return p.login == user; });
  // An unknown name and a wrong password get the same reply, so it does not tell which names
  // exist. Past this point person refers to a real entry.
  if (person == _people.end() || !sameSecret(password, _account.password)) {
    return FakeReply::json({{"status", "error"}, {"message", "Usuario o clave incorrectos en Korvalis."}}, 401);
  }
  // The clock counts milliseconds and the token seconds, hence the division: 1700000000500 becomes
  // 1700000000. signedIn divides the same way before it compares exp.
  const QString token = BusinessToken::mint(person->uid, Clock::instance().nowMs() / 1000, _account.signingKey);
  return FakeReply::json({{"status", "ok"},
                          {"token", token.toStdString()},
                          {"user", userOf(*person)},
                          {"companies", sampleCompanies()},
                          {"credits", sampleCredits()},
                          {"mascot_config", sampleMascotConfig()}});
}

std::optional<StandInPerson> StandIn::signedIn(const FakeRequest& request) const {
  const QByteArray authorization = request.header("Authorization");
  if (!authorization.startsWith("Bearer ")) return std::nullopt;
  const QString token = QString::fromLatin1(authorization.mid(7));
  const std::optional<Json> claims = BusinessToken::claims(token);
  // The order matters: the claims must have parsed before they are dereferenced, and the signature
  // must match before exp is looked at. The expiry second itself is already too late: at second
  // 1000 a token with exp 1000 is refused and one with 1001 passes.
  if (!claims || !BusinessToken::hasValidSignature(token, _account.signingKey) ||
      JsonValues::integer(*claims, {"exp"}, 0) <= Clock::instance().nowMs() / 1000)
    return std::nullopt;
  const qint64 uid = JsonValues::integer(*claims, {"uid"}, 0);
  // A good signature is not enough, because the uid must also belong to a sample user. A token for
  // uid 2000 signed with the same key ends at the nullopt below.
  for (const StandInPerson& person : _people)
    if (person.uid == uid) return person;
  return std::nullopt;
}

FakeReply StandIn::me(const FakeRequest& request) const {
  const std::optional<StandInPerson> person = signedIn(request);
  if (!person) return sessionRefused();
  return FakeReply::json({{"status", "ok"},
                          {"user", userOf(*person)},
                          {"companies", sampleCompanies()},
                          {"credits", sampleCredits()},
                          {"mascot_config", sampleMascotConfig()}});
}

FakeReply StandIn::creditsOverview(const FakeRequest& request) const {
  if (!isSignedIn(request)) return sessionRefused();
  Json credits = sampleCredits();
  // Works on a copy, so the sample history is appended to this reply alone and _charged keeps just
  // the actions of this run.
  Json history = _charged;
  for (const Json& entry : StandInCredits::history()) history.push_back(entry);
  credits["history"] = std::move(history);
  return FakeReply::json({{"status", "ok"}, {"credits", credits}});
}

FakeReply StandIn::agentChat(const FakeRequest& request) {
  if (!isSignedIn(request)) return sessionRefused();
  const Json body = request.json();
  // Points into body, which therefore has to outlive it. Without a context object the
  // establishment name stays empty, and StandInChat::reply puts a general wording in its place.
  const Json* context = JsonValues::objectAt(body, "context");
  const QString establishment = context ? JsonValues::text(*context, {"establishment"}) : QString();
  // The typed command as sent: "message" may carry the running conversation before it.
  if (auto reply = formsReply(JsonValues::text(body, {"raw_message", "message"}), establishment)) {
    // Points into the reply, so the charge is read before the reply is sent. A form reply without
    // credits, or with credits that charge no action, leaves the history as it was.
    const Json* charge = JsonValues::objectAt(*reply, "credits");
    if (charge && CreditsLedger::chargesAnAction(*charge)) {
      _charged.insert(_charged.begin(),
                      Json{{"description", JsonValues::text(*charge, {"cost_label"}).toStdString()},
                           {"cost", (*charge)["cost"]},
                           {"operation_type", "action"},
                           {"created_at", Clock::instance().nowLocal().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString()}});
    }
    return FakeReply::json(*reply);
  }
  return FakeReply::json(StandInChat::reply(JsonValues::text(body, {"raw_message", "message"}),
                                            JsonValues::integer(body, {"establishment_id"}, 0), establishment));
}

// No mail goes out: the reply confirms the address it was given and nothing is stored.
FakeReply StandIn::voucherEmail(const FakeRequest& request) const {
  if (!isSignedIn(request)) return sessionRefused();
  const QString email = JsonValues::text(request.json(), {"email"});
  return FakeReply::json({{"ok", true}, {"message", (QStringLiteral("Comprobante enviado a ") + email + ".").toStdString()}});
}
