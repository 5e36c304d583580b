// Login and profile refresh: the two requests that bring the session from the platform's server.
#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "services/session/backend_request.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"

namespace {
const QString kClass = QStringLiteral("ProfileService");
// The deadline holds per request, so login can wait through two attempts and a profile refresh:
// about 15 + 15 + 8 = 38 seconds at worst.
constexpr int kLoginDeadlineMs = 15000;
constexpr int kRefreshDeadlineMs = 8000;

// The same company seen twice in a login reply: the earlier one keeps its identity and gains the
// later one's establishments, ids and payment methods.
CompanyInfo mergedCompany(const CompanyInfo& earlier, const CompanyInfo& later) {
  // Starting from a copy keeps the earlier entry's id, name and other fields; the address is taken
  // over only where the earlier one is empty.
  CompanyInfo merged = earlier;
  if (merged.address.isEmpty()) merged.address = later.address;
  for (const QString& name : later.establishments) {
    // Keeps the order and adds no name twice: A, B merged with B, C gives A, B, C. The comparison
    // is exact, so names differing in case both stay.
    if (!merged.establishments.contains(name)) merged.establishments.append(name);
  }
  for (const auto& [name, id] : later.establishmentIds) merged.establishmentIds.insert(name, id);
  for (const auto& [id, methods] : later.establishmentPaymentMethods) merged.establishmentPaymentMethods.insert(id, methods);
  return merged;
}

// Companies keep the order in which their ids first appear, which matters because login signs into
// the first one. Ids 5, 8, 5 give two companies, 5 and 8, with the third element folded into the
// first. Elements that are not objects are skipped.
QList<CompanyInfo> mergedCompanies(const Json& list) {
  QList<CompanyInfo> companies;
  for (const Json& element : list) {
    if (!element.is_object()) continue;
    const CompanyInfo company = CompanyInfo::fromKorvalisEstablishment(element);
    auto seen = std::find_if(companies.begin(), companies.end(), [&](const CompanyInfo& c) { return c.id == company.id; });
    if (seen == companies.end()) companies.append(company);
    else *seen = mergedCompany(*seen, company);
  }
  return companies;
}

// The value of `key` when present and not null; a value of another kind than wanted fails.
const Json* presentOfKind(const Json& object, const char* key, Json::value_t kind) {
  const Json* value = JsonValues::firstPresent(object, {key});
  // refreshProfileFromServer catches this and returns false. Both of its calls come before the new
  // company and establishment are set, so a malformed reply leaves the current choice standing.
  if (value && value->type() != kind) throw JsonShapeError(QStringLiteral("\"%1\" has the wrong type").arg(QLatin1String(key)));
  return value;
}

// Makes name comparisons ignore case and outer spaces: " Sede Norte" and "SEDE NORTE" are equal.
QString normalized(const QString& text) { return text.trimmed().toUpper(); }

// Presence alone decides whether login tries its second endpoint; whether the token can be used is
// judged there afterwards.
bool hasToken(const Json& reply) { return JsonValues::firstPresent(reply, {"token"}) != nullptr; }

// The company and establishment to stay on after a refresh: the first company that is the current
// one by id or by name, or that holds the current establishment; else the first company.
std::pair<CompanyInfo, QString> chooseAfterRefresh(const QList<CompanyInfo>& companies, const UserProfile& current) {
  const QString target = normalized(current.currentEstablishment);
  const QString currentName = normalized(current.company.name);
  auto chosen = std::find_if(companies.begin(), companies.end(), [&](const CompanyInfo& company) {
    if (company.id == current.company.id || normalized(company.name) == currentName) return true;
    return std::any_of(company.establishments.begin(), company.establishments.end(),
                       [&](const QString& name) { return normalized(name) == target; });
  });
  // Needs a non-empty list, since first() has nothing to return otherwise;
  // refreshProfileFromServer leaves before the call when no company was read.
  const CompanyInfo& company = chosen == companies.end() ? companies.first() : *chosen;
  auto establishment = std::find_if(company.establishments.begin(), company.establishments.end(),
                                    [&](const QString& name) { return normalized(name) == target; });
  // Returns the name as the server spells it, not as the profile held it. If the establishment is
  // gone, the company's first one takes its place, or an empty name when it has none.
  if (establishment != company.establishments.end()) return {company, *establishment};
  return {company, company.establishments.value(0)};
}
}  // namespace

// Asks one endpoint, then a second if the first gave neither an "ok" status nor a token, and
// builds a complete new profile from the reply that remains. Only then is the session switched,
// credits and mascot settings applied, and the result saved. Listeners are told at the end, after
// a further profile refresh if the reply lacked companies. A failure comes back as a LoginResult
// with a message for the user, not as a JsonShapeError.
QCoro::Task<LoginResult> ProfileService::login(QString user, QString password) {
  const QString identifier = user.trimmed();
  const QString secret = password.trimmed();
  // Checked after trimming, so input made of spaces only is turned away before a request is sent.
  if (identifier.isEmpty() || secret.isEmpty()) {
    co_return LoginResult{false, QStringLiteral("Por favor ingresa tu usuario y clave de Korvalis.")};
  }
  // A refused removal is only logged; login goes on.
  if (!_sanitizeUrlCache(PreferencesStore::instance())) {
    DebugLog::write(kClass, QStringLiteral("Aviso en login prefs"), QStringLiteral("the preferences store refused a removal"));
  }

  // Captures by reference, which holds because identifier and secret live in this coroutine's
  // frame and each attempt is awaited before the frame ends.
  const auto attempt = [&](const QString& endpoint, const QString& logWhat) {
    return BackendRequest::post(endpoint, QStringLiteral("login"), BackendRequest::NameIn::UrlAndBody)
        .field("username", JsonValues::fromQString(identifier))
        .field("password", JsonValues::fromQString(secret))
        .field("app", "business")
        .deadline(kLoginDeadlineMs)
        .logAs(kClass, logWhat)
        .send();
  };

  std::optional<Json> data;
  int lastStatus = 0;
  const BackendReply first = co_await attempt(QStringLiteral("businessapi"), QStringLiteral("businessapi fallback check"));
  if (first.answered) lastStatus = first.httpStatus;
  if (first.isObject()) data = first.data;
  // The second reply replaces the first only if it is an object. If the first was an error object
  // with HTTP 401 and the second never answered, data and lastStatus both still come from the
  // first, and its "message" is what the user reads.
  if (!data || (!BackendReply::hasStatusOk(*data) && !hasToken(*data))) {
    const BackendReply second = co_await attempt(QStringLiteral("mobileposapi"), QStringLiteral("mobileposapi error"));
    if (second.answered) lastStatus = second.httpStatus;
    if (second.isObject()) data = second.data;
  }
  // Neither endpoint gave a JSON object. The status shown is that of the last one that answered,
  // or 0 when none did.
  if (!data) {
    co_return LoginResult{false, QStringLiteral("No se pudo conectar con Korvalis (HTTP %1). Verifica tu conexión a "
                                                "internet e inténtalo nuevamente.")
                                     .arg(lastStatus)};
  }

  // A reply without a usable token signs nobody in, whatever its status says; nor does one that
  // hands out a reserved token, which marks sessions that must never reach the server, nor one
  // whose token could not travel in a header.
  const QString replyToken = JsonValues::text(*data, {"token"});
  if (!BackendRequest::isHeaderSafeToken(replyToken) || replyToken == demoToken() || replyToken == localTestToken()) {
    // A reply that says "ok" accepted the password: only the session it should carry is missing.
    if (BackendReply::hasStatusOk(*data)) co_return LoginResult{false, invalidSessionMessage()};
    co_return LoginResult{false, JsonValues::text(*data, {"message"}, QStringLiteral("Usuario o clave incorrectos en Korvalis."))};
  }

  try {
    const QString token = _upgradeTokenIfNeeded(replyToken);
    const Json* userObject = JsonValues::objectAt(*data, "user");
    const Json user = userObject ? *userObject : Json::object();

    const Json* list = JsonValues::firstPresent(*data, {"establishments", "companies"});
    // The throw ends in the catch below: the user gets the general failure message, and the
    // assignment to _profile is not reached.
    if (list && !list->is_array()) throw JsonShapeError("the company list is not a list");
    const QList<CompanyInfo> companies = list ? mergedCompanies(*list) : QList<CompanyInfo>();

    UserProfile fresh;
    fresh.userName = JsonValues::text(user, {"name", "username"}, identifier);
    fresh.email = JsonValues::text(user, {"email"}, identifier);
    fresh.role = JsonValues::text(user, {"role", "category_name"}, QStringLiteral("Administrador"));
    fresh.company = companies.isEmpty() ? CompanyInfo::defaultCompany() : companies.first();
    // Two fallbacks in a row: without companies the default company is used, and a company without
    // establishments gets "SEDE PRINCIPAL".
    fresh.currentEstablishment = fresh.company.establishments.value(0, QStringLiteral("SEDE PRINCIPAL"));
    fresh.token = token;
    fresh.availableCompanies = companies.isEmpty() ? QList<CompanyInfo>{fresh.company} : companies;
    // The profile is filled in completely before this single assignment, so a shape error raised
    // while reading the user or the companies does not leave half of a new session in it.
    _profile = fresh;
    _storedSessionIn.reset();
    SessionEpoch::advance();
    // Read after advance(): a number taken before it would make the check below mistake this login
    // for an ended session. Advancing also makes replies still awaited by readCreditsFromServer or
    // refreshProfileFromServer for the previous session get dropped.
    const quint64 session = SessionEpoch::current();
    _signedOutNotice.reset();

    // Passing false here and for the mascot settings avoids a save and a notification per part;
    // one _persist() and one notifyListeners() below cover them together.
    if (const Json* credits = JsonValues::objectAt(*data, "credits")) co_await syncCreditsFromMap(*credits, std::nullopt, {}, false);
    if (const Json* config = JsonValues::objectAt(*data, "mascot_config")) co_await syncMascotConfig(*config, false);
    const Json* teamConfig = JsonValues::objectAt(*data, "company_ixa_config");
    IxaAgentService::instance().syncCompanyTeamThemeForActiveCompany(teamConfig ? std::optional<Json>(*teamConfig) : std::nullopt);
    co_await _persist();
    // A list found under "establishments" alone still leads to a refresh, as does one without a
    // single object in it. The refresh's own result is ignored: if it merely times out, login
    // succeeds with what the reply held.
    if (!JsonValues::firstPresent(*data, {"companies"}) || companies.isEmpty()) {
      co_await refreshProfileFromServer();
      // The server refused the token it had just given: the login screen says so itself.
      if (SessionEpoch::current() != session) {
        _signedOutNotice.reset();
        co_return LoginResult{false, invalidSessionMessage()};
      }
    }
    notifyListeners();
    co_return LoginResult{true, {}};
  } catch (const JsonShapeError& error) {
    DebugLog::write(kClass, QStringLiteral("Error en login"), QString::fromUtf8(error.what()));
  }
  co_return LoginResult{false, QStringLiteral("No se pudo conectar con Korvalis.\nVerifica tu conexión a internet e "
                                              "inténtalo nuevamente.")};
}

// Brings user name, companies and chosen establishment up to date without starting a new session.
// False means the refresh was not applied: not permitted, no ok status, session changed meanwhile,
// no companies, or a malformed reply.
QCoro::Task<bool> ProfileService::refreshProfileFromServer() {
  if (!mayReachServer(ServerUse::ProfileRefresh)) co_return false;
  const QString token = _upgradeTokenIfNeeded(*_profile.token);
  // Stored before the request, so an upgraded token stays in the profile even when the refresh
  // then fails.
  if (token != *_profile.token) _profile = _profile.copyWith({.token = token});
  // Serves twice: it tells the server which establishment is meant, and after the reply it shows
  // whether the refresh has moved the user to another one.
  const qint64 previousId = _profile.currentEstablishmentId();
  const quint64 session = SessionEpoch::current();

  BackendRequest request = BackendRequest::post(QStringLiteral("businessapi"), QStringLiteral("me"), BackendRequest::NameIn::Body);
  request.bearer(token).field("token", JsonValues::fromQString(token));
  if (previousId > 0) request.field("establishment_id", previousId);
  const BackendReply reply = co_await request.deadline(kRefreshDeadlineMs)
                                 .logAs(kClass, QStringLiteral("refreshProfileFromServer warning"))
                                 .send();
  if (!reply.statusOk()) co_return false;
  // Signed out or signed in anew meanwhile: this reply belongs to a session that is gone.
  if (SessionEpoch::current() != session) co_return false;

  try {
    QList<CompanyInfo> companies;
    if (const Json* list = presentOfKind(reply.data, "companies", Json::value_t::array)) {
      for (const Json& element : *list) {
        if (element.is_object()) companies.append(CompanyInfo::fromKorvalisEstablishment(element));
      }
    }
    // An empty list counts as a failed refresh, so the companies already known are not wiped out.
    if (companies.isEmpty()) co_return false;
    const Json* user = presentOfKind(reply.data, "user", Json::value_t::object);
    const QString serverName = user ? JsonValues::text(*user, {"name"}).trimmed() : QString();

    // Reads _profile after the wait, so an establishment picked while the request was running is
    // the one looked for in the new list.
    const auto [company, establishment] = chooseAfterRefresh(companies, _profile);
    // Unlike login, the refresh does not merge entries with the same id, so availableCompanies may
    // hold a company twice. RolePriorities::currentPaymentMethods copes with that by searching the
    // entries that share the id.
    _profile = _profile.copyWith({.userName = serverName.isEmpty() ? _profile.userName : serverName,
                                  .company = company,
                                  .currentEstablishment = establishment,
                                  .token = token,
                                  .availableCompanies = companies});

    if (const Json* credits = JsonValues::objectAt(reply.data, "credits")) co_await syncCreditsFromMap(*credits, std::nullopt, {}, false);
    if (const Json* config = JsonValues::objectAt(reply.data, "mascot_config")) co_await syncMascotConfig(*config, false);
    const Json* teamConfig = JsonValues::objectAt(reply.data, "company_ixa_config");
    IxaAgentService::instance().syncCompanyTeamThemeForActiveCompany(teamConfig ? std::optional<Json>(*teamConfig) : std::nullopt);
    co_await _persist();
    notifyListeners();

    const qint64 newId = _profile.currentEstablishmentId();
    // Started without co_await, so the refresh reports success without waiting for the balance. It
    // runs only when the establishment id changed: going from 12 to 15 fetches, while staying on
    // 12 or ending with no positive id does not.
    if (newId > 0 && newId != previousId) refreshCreditsFromServer();
    co_return true;
  } catch (const JsonShapeError& error) {
    DebugLog::write(kClass, QStringLiteral("refreshProfileFromServer warning"), QString::fromUtf8(error.what()));
  }
  co_return false;
}
