/*
 * Counts what the signed-in user asks and serves the resulting figures. _usageBook holds the
 * statistics by owner, while _usageStats caches those of one owner, named in _usageStatsOwner.
 * Reads go through _usage(), which reloads the cache when the owner differs, and changes go
 * through _changeUsage, which updates book, cache and store together.
 */
#include "core/clock.h"
#include "core/preferences_store.h"
#include "services/session/profile_service.h"

void ProfileService::_loadUsageStats(const QString& text) {
  _usageBook = UsageStatisticsBook::fromStoredText(text);
  // Forces the next _usage() to read from the new book instead of the old cache.
  _usageStatsOwner.reset();
}

QString ProfileService::_usageOwner() const {
  if (!isAuthenticated()) return {};
  // The email identifies the user, with the user name standing in when it is blank.
  return UsageStatisticsBook::keyFor(_profile.email.trimmed().isEmpty() ? _profile.userName : _profile.email);
}

const UsageStatistics& ProfileService::_usage() const {
  const QString owner = _usageOwner();
  if (_usageStatsOwner != owner) {
    _usageStats = _usageBook.of(owner);
    _usageStatsOwner = owner;
  }
  return _usageStats;
}

void ProfileService::recordUserQueryUsage(bool isVoice, const QString& text, const QString& situation) {
  _changeUsage([&](UsageStatistics& stats) { return stats.countTopic(isVoice, text, situation); });
}

void ProfileService::recordAnsweredQuestion(bool isVoice, const QString& text, const QString& situation,
                                            bool plainAnswer) {
  _changeUsage([&](UsageStatistics& stats) {
    return plainAnswer ? stats.keepQuestion(isVoice, text, situation, Clock::instance().nowMs())
                       : stats.forgetQuestion(text);
  });
}

void ProfileService::_changeUsage(const std::function<bool(UsageStatistics&)>& change) {
  const QString owner = _usageOwner();
  if (owner.isEmpty()) return;
  // Works on a copy, so a change that returns false leaves book and cache as they were.
  UsageStatistics stats = _usage();
  if (!change(stats)) return;
  _usageBook.put(owner, stats);
  _usageStats = std::move(stats);
  // A failed write only loses the figures at the next start.
  PreferencesStore::instance().setString(usageStatsKey(), _usageBook.toStoredText());
  notifyListeners();
}

QList<Json> ProfileService::topVoiceQuestions() const { return _usage().topQuestions(_profile.role); }

QString ProfileService::profilePrimaryUsageSummary() const { return _usage().primaryUsageSummary(_profile.role); }
