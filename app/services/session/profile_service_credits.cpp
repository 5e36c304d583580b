/*
 * Keeps the credit figures in _profile in step with the server and with local spending. A balance
 * fetched by readCreditsFromServer goes through syncCreditsFromMap into a new profile value, while
 * consumeCredits debits the local one. Both change _profile before saving and then tell listeners,
 * so code that runs while the save is awaited already sees the new balance.
 */
#include "core/clock.h"
#include "services/session/backend_request.h"
#include "services/session/credits_ledger.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"

// Without a usable credits object, a positive fallbackCost is debited locally, and that path saves
// and notifies whatever `notify` says. With one, `notify` false changes memory only: the caller
// must persist and notify itself, as login and profile refresh do.
QCoro::Task<void> ProfileService::syncCreditsFromMap(Json credits, std::optional<qint64> fallbackCost,
                                                     QString fallbackLabel, bool notify) {
  if (!credits.is_object() || credits.empty()) {
    if (fallbackCost && *fallbackCost > 0) co_await consumeCredits(*fallbackCost, fallbackLabel);
    co_return;
  }
  _profile = CreditsLedger::merged(_profile, credits, fallbackCost, fallbackLabel, Clock::instance().nowLocal());
  if (!notify) co_return;
  co_await _persist();
  notifyListeners();
}

QCoro::Task<bool> ProfileService::consumeCredits(qint64 cost, QString label) {
  std::optional<UserProfile> debited = CreditsLedger::debited(_profile, cost, label, Clock::instance().nowLocal());
  // The ledger refused the debit: _profile stays untouched, and nothing is saved or announced.
  if (!debited) co_return false;
  _profile = std::move(*debited);
  co_await _persist();
  notifyListeners();
  co_return true;
}

QCoro::Task<bool> ProfileService::refreshCreditsFromServer() {
  const std::optional<Json> credits = co_await readCreditsFromServer();
  co_return credits.has_value();
}

QCoro::Task<std::optional<Json>> ProfileService::readCreditsFromServer() {
  // Must come first, as the token is dereferenced below without another check.
  if (!mayReachServer(ServerUse::CreditsOverview)) co_return std::nullopt;
  BackendRequest request = BackendRequest::get(QStringLiteral("businessapi"), QStringLiteral("credits_overview"))
                               .acceptJson()
                               .bearer(*_profile.token)
                               .deadline(8000)
                               .logAs(QStringLiteral("ProfileService"), QStringLiteral("refreshCreditsFromServer warning"));
  const qint64 establishmentId = _profile.currentEstablishmentId();
  if (establishmentId >= 1) request.query(QStringLiteral("establishment_id"), QString::number(establishmentId));

  // Taken before the wait, to be compared with the state found when the reply arrives.
  const quint64 session = SessionEpoch::current();
  const qint64 companyId = _profile.company.id;
  const QString establishment = _profile.currentEstablishment;
  const BackendReply reply = co_await request.send();
  // Figures for a session that has ended meanwhile belong to nobody signed in now, and those of an
  // establishment left meanwhile to another balance: the one chosen now reads its own.
  if (SessionEpoch::current() != session) co_return std::nullopt;
  if (_profile.company.id != companyId || _profile.currentEstablishment != establishment) co_return std::nullopt;
  const Json* credits = reply.okObject() ? JsonValues::objectAt(reply.data, "credits") : nullptr;
  if (!credits) co_return std::nullopt;
  Json read = *credits;
  co_await syncCreditsFromMap(read, std::nullopt, {}, true);
  co_return read;
}
