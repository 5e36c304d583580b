/*
 * Holds one JSON object of sections, each under the SHA-256 hash of a user's name, and builds
 * statistics from a section on request, so a caller changes its own copy and must put it back for
 * the change to be stored.
 */
#include "services/session/usage_statistics_book.h"

#include <QCryptographicHash>

UsageStatisticsBook UsageStatisticsBook::fromStoredText(const QString& text) {
  UsageStatisticsBook book;
  const std::optional<Json> stored = JsonValues::parseObject(text);
  if (!stored) return book;
  if (const Json* users = JsonValues::objectAt(*stored, "users")) book._users = *users;
  return book;
}

QString UsageStatisticsBook::toStoredText() const {
  return QString::fromUtf8(JsonValues::dumpUtf8(Json{{"users", _users}}));
}

// The name is trimmed and lower-cased before hashing, so " Ana " and "ana" share one section.
QString UsageStatisticsBook::keyFor(const QString& user) {
  const QString name = user.trimmed().toLower();
  if (name.isEmpty()) return {};
  return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
}

UsageStatistics UsageStatisticsBook::of(const QString& key) const {
  const Json* section = key.isEmpty() ? nullptr : JsonValues::objectAt(_users, key.toUtf8().constData());
  return section ? UsageStatistics::fromJson(*section) : UsageStatistics();
}

void UsageStatisticsBook::put(const QString& key, const UsageStatistics& statistics) {
  if (key.isEmpty()) return;
  _users[key.toStdString()] = statistics.toJson();
}
