// Stored and server session figures over any text: usage statistics, the credits ledger's merge
// of a "credits" object and the mascot configuration.
#include "core/json.h"
#include "fuzz_input.h"
#include "models/user_profile.h"
#include "services/session/credits_ledger.h"
#include "services/session/mascot_configuration.h"
#include "services/session/usage_statistics.h"

#include <QDate>
#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzApplication();
  const QString text = fuzzText(data, size);
  UsageStatistics statistics = UsageStatistics::fromStoredText(text);
  // The same first 200 characters are counted, kept and then forgotten, so the removal is tried
  // with the very question just stored.
  statistics.countTopic(true, text.left(200), QStringLiteral("ventas"));
  statistics.keepQuestion(true, text.left(200), QStringLiteral("ventas"), 1765700000000);
  statistics.forgetQuestion(text.left(200));
  // Feeds the written form back to the reader; the result is not compared, so only a crash or an
  // escaping exception would show.
  UsageStatistics::fromStoredText(QString::fromUtf8(JsonValues::dumpUtf8(statistics.toJson())));
  statistics.topQuestions(QStringLiteral("admin"));

  const std::optional<Json> object = JsonValues::parseObject(text);
  if (!object) return 0;
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765700000000);
  try {
    CreditsLedger::chargesAnAction(*object);
    // The merged profile is the input of the debit below, so a shape error in either earlier call
    // skips the debit too.
    const UserProfile merged = CreditsLedger::merged(UserProfile::defaultProfile(), *object, 5, QStringLiteral("Consulta"), now);
    CreditsLedger::debited(merged, 5, QStringLiteral("Consulta"), now);
  } catch (const JsonShapeError&) {
  }
  const QDate today(2026, 12, 14);
  // These readers run outside the try block: a JsonShapeError from one of them would end the run
  // as a failure.
  MascotConfiguration::effectiveFeaturedState(*object, today);
  MascotConfiguration::isStateEnabled(*object, QStringLiteral("christmas"), today);
  MascotConfiguration::featuredWeight(*object);
  MascotConfiguration::effectivePortalBg(*object, QString());
  return 0;
}
