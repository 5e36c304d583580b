#pragma once
// The usage statistics of every user who signed in on this computer, each under a key that names
// the user without spelling out who he is; a user sees and feeds only his own.
#include "core/json.h"
#include "services/session/usage_statistics.h"

#include <QString>

class UsageStatisticsBook {
 public:
  // {"users": {key: statistics}}. Anything else is an empty book: the form once shared by every
  // user of the computer belongs to nobody known.
  static UsageStatisticsBook fromStoredText(const QString& text);
  QString toStoredText() const;

  // The key of a user by his e-mail or user name; empty for nobody.
  static QString keyFor(const QString& user);

  UsageStatistics of(const QString& key) const;
  void put(const QString& key, const UsageStatistics& statistics);

 private:
  Json _users = Json::object();
};
