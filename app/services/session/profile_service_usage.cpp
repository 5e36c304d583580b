#include "core/clock.h"
#include "core/preferences_store.h"
#include "services/session/profile_service.h"

void ProfileService::_loadUsageStats(const QString& text) { _usageStats = UsageStatistics::fromStoredText(text); }

void ProfileService::recordUserQueryUsage(bool isVoice, const QString& text, const QString& situation) {
  if (!_usageStats.record(isVoice, text, situation, Clock::instance().nowMs())) return;
  // A failed write only loses the figures at the next start.
  PreferencesStore::instance().setString(usageStatsKey(), QString::fromUtf8(JsonValues::dumpUtf8(_usageStats.toJson())));
  notifyListeners();
}

QList<Json> ProfileService::topVoiceQuestions() const { return _usageStats.topQuestions(_profile.role); }

QString ProfileService::profilePrimaryUsageSummary() const { return _usageStats.primaryUsageSummary(_profile.role); }
