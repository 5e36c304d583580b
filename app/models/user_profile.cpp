/*
 * Keeps the session's user record: copies it with changes, stores it as JSON, reads it back and
 * derives the greeting name and the current establishment's id. Reading first settles the list of
 * companies, then the active company, then the current establishment, since each serves as the
 * default for the next. The id is not kept as a field but looked up in the active company by the
 * establishment's name.
 */
#include "models/user_profile.h"

#include <QSet>

#include <utility>

namespace {

// Honorifics skipped in front of a given name, at most one.
const QSet<QString>& honorifics() {
  // Entries must be in capitals because the word is upper-cased before the lookup. The dotted
  // forms are listed separately because punctuation is stripped only after this test.
  static const QSet<QString> words{
      QStringLiteral("ING"), QStringLiteral("ING."), QStringLiteral("SR"),    QStringLiteral("SR."),
      QStringLiteral("SRA"), QStringLiteral("SRA."), QStringLiteral("SRTA"),  QStringLiteral("SRTA."),
      QStringLiteral("DR"),  QStringLiteral("DR."),  QStringLiteral("DRA"),   QStringLiteral("DRA."),
      QStringLiteral("LIC"), QStringLiteral("LIC."), QStringLiteral("CPC"),   QStringLiteral("CPC."),
      QStringLiteral("DON"), QStringLiteral("DOÑA"),
  };
  return words;
}

// Runs of white space produce no empty words: "  Ana   María " gives "Ana" and "María".
QStringList whiteSpaceWords(const QString& text) {
  QStringList words;
  QString word;
  for (const QChar c : text) {
    if (c.isSpace()) {
      if (!word.isEmpty()) words.append(std::exchange(word, QString()));
    } else {
      word.append(c);
    }
  }
  // The last word has no space after it to close it, so it is added here.
  if (!word.isEmpty()) words.append(word);
  return words;
}

bool isNamePunctuation(QChar c) {
  return c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char(';') || c == QLatin1Char(':');
}

// Marks inside the word stay: ",J.R.," becomes "J.R". A word made only of marks comes back empty,
// and the greeting then uses its fallback.
QString withoutEdgePunctuation(const QString& word) {
  qsizetype begin = 0;
  qsizetype end = word.size();
  while (begin < end && isNamePunctuation(word.at(begin))) ++begin;
  while (end > begin && isNamePunctuation(word.at(end - 1))) --end;
  return word.mid(begin, end - begin);
}

}  // namespace

const UserProfile& UserProfile::defaultProfile() {
  static const UserProfile profile;
  return profile;
}

// The test is whether a value was given, not what it is, so a balance of 0, a false flag or an
// empty label is a real change. Changing the company alone keeps the old establishment name, which
// is then looked up in the new company.
UserProfile UserProfile::copyWith(const Changes& changes) const {
  UserProfile copy = *this;
  if (changes.userName) copy.userName = *changes.userName;
  if (changes.company) copy.company = *changes.company;
  if (changes.currentEstablishment) copy.currentEstablishment = *changes.currentEstablishment;
  if (changes.token) copy.token = changes.token;
  if (changes.isDemo) copy.isDemo = *changes.isDemo;
  if (changes.availableCompanies) copy.availableCompanies = *changes.availableCompanies;
  if (changes.creditsBalance) copy.creditsBalance = *changes.creditsBalance;
  if (changes.creditsUsedToday) copy.creditsUsedToday = *changes.creditsUsedToday;
  if (changes.creditsPlanTotal) copy.creditsPlanTotal = *changes.creditsPlanTotal;
  if (changes.creditsUsedMonth) copy.creditsUsedMonth = *changes.creditsUsedMonth;
  if (changes.lastCreditCost) copy.lastCreditCost = *changes.lastCreditCost;
  if (changes.lastCreditLabel) copy.lastCreditLabel = *changes.lastCreditLabel;
  if (changes.creditsHistory) copy.creditsHistory = *changes.creditsHistory;
  return copy;
}

// The active company is written in full besides the list, so it survives even when the list does
// not contain it. Except for the establishment id, fromJson reads these same keys.
Json UserProfile::toJson() const {
  Json companies = Json::array();
  for (const CompanyInfo& available : availableCompanies) companies.push_back(available.toJson());
  Json history = Json::array();
  for (const Json& entry : creditsHistory) history.push_back(entry);

  Json out = Json::object();
  out["userName"] = JsonValues::fromQString(userName);
  out["email"] = JsonValues::fromQString(email);
  out["role"] = JsonValues::fromQString(role);
  out["company"] = company.toJson();
  out["currentEstablishment"] = JsonValues::fromQString(currentEstablishment);
  // For whoever reads the stored profile; never read back.
  out["currentEstablishmentId"] = currentEstablishmentId();
  out["token"] = token ? JsonValues::fromQString(*token) : Json(nullptr);
  out["isDemo"] = isDemo;
  out["availableCompanies"] = std::move(companies);
  out["creditsBalance"] = creditsBalance;
  out["creditsUsedToday"] = creditsUsedToday;
  out["creditsPlanTotal"] = creditsPlanTotal;
  out["creditsUsedMonth"] = creditsUsedMonth;
  out["lastCreditCost"] = lastCreditCost;
  out["lastCreditLabel"] = JsonValues::fromQString(lastCreditLabel);
  out["creditsHistory"] = std::move(history);
  return out;
}

// Malformed company data throws, while missing plain fields get defaults, so a caller has to be
// ready for JsonShapeError.
UserProfile UserProfile::fromJson(const Json& object) {
  using JsonValues::integer;
  using JsonValues::text;
  if (!object.is_object()) throw JsonShapeError("stored profile is not an object");

  QList<CompanyInfo> companies;
  if (const Json* stored = JsonValues::firstPresent(object, {"availableCompanies"})) {
    if (!stored->is_array()) throw JsonShapeError("availableCompanies is not an array");
    for (const Json& element : *stored) {
      if (!element.is_object()) throw JsonShapeError("availableCompanies holds a non-object");
      companies.append(CompanyInfo::fromJson(element));
    }
  }

  // The stored "company" wins; without it the first available company is active, and with an empty
  // list the default one.
  CompanyInfo company = companies.isEmpty() ? CompanyInfo::defaultCompany() : companies.first();
  if (const Json* stored = JsonValues::firstPresent(object, {"company"})) {
    if (!stored->is_object()) throw JsonShapeError("company is not an object");
    company = CompanyInfo::fromJson(*stored);
  }

  QList<Json> history;
  if (const Json* stored = JsonValues::arrayAt(object, "creditsHistory")) {
    for (const Json& entry : *stored) {
      // Entries of another kind are dropped, which keeps the history a list of objects only.
      if (entry.is_object()) history.append(entry);
    }
  }

  // Has to wait until the active company is known; after it the list holds at least one company.
  if (companies.isEmpty()) companies.append(company);

  UserProfile profile;
  profile.userName = text(object, {"userName"}, QStringLiteral("Usuario"));
  profile.email = text(object, {"email"});
  profile.role = text(object, {"role"}, QStringLiteral("Administrador"));
  // Must run before the company is moved away on the next line, because its first establishment is
  // the default here. value(0) gives an empty text rather than failing on an empty list.
  profile.currentEstablishment = text(object, {"currentEstablishment"}, company.establishments.value(0));
  profile.company = std::move(company);
  profile.token = JsonValues::optionalText(object, {"token"});
  profile.isDemo = JsonValues::isTrue(object, "isDemo");
  profile.availableCompanies = std::move(companies);
  // These credit defaults repeat the struct's initial values, so change both together.
  profile.creditsBalance = integer(object, {"creditsBalance"}, 1950);
  profile.creditsUsedToday = integer(object, {"creditsUsedToday"}, 50);
  profile.creditsPlanTotal = integer(object, {"creditsPlanTotal"}, 2000);
  profile.creditsUsedMonth = integer(object, {"creditsUsedMonth"}, 50);
  profile.lastCreditCost = integer(object, {"lastCreditCost"}, 0);
  profile.lastCreditLabel = text(object, {"lastCreditLabel"});
  profile.creditsHistory = std::move(history);
  return profile;
}

// For example, "ing. ana pérez" splits into three words, "ING." is skipped as an honorific, and
// "ana" becomes "Ana".
QString UserProfile::friendlyUserName() const {
  const QString fallback = QStringLiteral("Amigo");
  const QString trimmed = userName.trimmed();
  if (trimmed.isEmpty()) return fallback;
  const QString upper = trimmed.toUpper();
  // Compares the whole name, so "Admin Ruiz" goes on to the word rules and gives "Admin".
  if (upper == QLatin1String("ADMINISTRADOR") || upper == QLatin1String("ADMIN")) return QStringLiteral("Administrador");

  const QStringList words = whiteSpaceWords(trimmed);
  if (words.isEmpty()) return fallback;
  QString word = words.first();
  // The size test keeps a lone "Dr." from being skipped with nothing after it; it gives "Dr". Only
  // one honorific is passed over, so "Sr. Dr. Luis" also gives "Dr".
  if (words.size() > 1 && honorifics().contains(word.toUpper())) word = words.at(1);

  word = withoutEdgePunctuation(word);
  if (word.isEmpty()) return fallback;
  // Lowering the rest turns a name stored in capitals, "MARÍA", into "María".
  return word.left(1).toUpper() + word.mid(1).toLower();
}

// Gives 0 when the active company has no id for that name. It is worked out on each call, so it
// follows a copy with another company or establishment.
qint64 UserProfile::currentEstablishmentId() const { return company.idForEstablishment(currentEstablishment); }
