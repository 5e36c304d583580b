/*
 * Chooses the mascot's pose when no chat turn drives it. Two timer slots carry the control:
 * _tempStateTimer keeps a pose for a while and then hands over to _autonomousTimer, whose steps
 * re-arm themselves and alternate rests with reactions drawn from a table. Taps and picks pass
 * through _registerUserActivity, which renews _lastActivityMs, the time from which hiding and
 * sleeping are counted, and then through _popIntoMascotState, which starts a hold. While a hold
 * runs or the screen is busy, the autonomous steps only put themselves off.
 */
#include "core/clock.h"
#include "core/json.h"
#include "core/random.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "screens/main/main_screen_tables.h"
#include "services/session/profile_service.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {
constexpr qint64 kShortestHoldMs = 8500;
constexpr qint64 kStretchedHoldMs = 9000;
constexpr qint64 kIdleAfterHoldMs = 9500;
constexpr qint64 kBusyRetryMs = 8000;
constexpr qint64 kHideAfterS = 165;
constexpr qint64 kSleepAfterS = 210;
constexpr qint64 kWakeHoldMs = 8500;
constexpr qint64 kIdleAfterWakeMs = 10000;
constexpr qint64 kTapHoldMs = 10500;
constexpr qint64 kPickHoldMs = 11500;
constexpr int kReactionHistorySize = 6;

QSet<QString> forcedStates(const Json& config) {
  QSet<QString> forced;
  const Json* list = config.is_object() ? JsonValues::arrayAt(config, "force_enabled") : nullptr;
  if (!list) return forced;
  for (const Json& entry : *list) forced.insert(JsonValues::textForm(entry).toLower());
  return forced;
}
}  // namespace

// Both timers are stopped before the pose is shown, so neither an older hold nor a due autonomous
// step can cut the new hold short.
void IxaMainScreenState::_setTemporaryMascotState(MascotState state, qint64 durationMs, std::optional<QString> statusText) {
  _tempStateTimer.cancel();
  _autonomousTimer.cancel();
  if (!_shown) return;
  _mascotState = state;
  if (statusText) _statusText = *statusText;
  emit changed();
  // Anything under 8500 ms becomes 9000, not 8500: 2800 is held for 9000, 9500 as it is. If the
  // screen is busy at the end, the pose stays and no step is armed; the next hold or a cancelled
  // turn restarts the cycle.
  _tempStateTimer.arm(durationMs >= kShortestHoldMs ? durationMs : kStretchedHoldMs, [this] {
    if (!_shown || isBusy()) return;
    _mascotState = MascotState::idle;
    _statusText.clear();
    emit changed();
    _scheduleNextAutonomousStep(kIdleAfterHoldMs);
  });
}

void IxaMainScreenState::_scheduleNextAutonomousStep(qint64 delayMs) {
  _autonomousTimer.arm(delayMs, [this] { _runAutonomousStep(); });
}

void IxaMainScreenState::_runAutonomousStep() {
  if (!_shown) return;
  ProfileService& profile = ProfileService::instance();
  profile.fetchMascotConfigFromServer();
  if (isBusy() || isHoldActive()) {
    _scheduleNextAutonomousStep(kBusyRetryMs);
    return;
  }
  Random& random = Random::instance();
  const qint64 idleSeconds = (Clock::instance().nowMs() - _lastActivityMs) / 1000;
  const auto show = [this](MascotState state, const QString& status) {
    _mascotState = state;
    _statusText = status;
    emit changed();
  };
  // Tested before hiding, since 210 s or more also passes the 165 s limit. At 170 s the mascot
  // hides, at 215 s it sleeps; the limits are compared only when a step runs, so the pose can come
  // later.
  if (idleSeconds >= kSleepAfterS) {
    if (_mascotState != MascotState::sleeping) show(MascotState::sleeping, QString());
    _scheduleNextAutonomousStep(12000);
    return;
  }
  if (idleSeconds >= kHideAfterS) {
    if (_mascotState != MascotState::hiding) show(MascotState::hiding, QString());
    _scheduleNextAutonomousStep(11000);
    return;
  }
  // After a reaction comes one rest in idle of 8500 to 11499 ms, then a new reaction; a mascot
  // already idle skips the rest.
  if (_restToggle && _mascotState != MascotState::idle) {
    _restToggle = false;
    show(MascotState::idle, QString());
    _scheduleNextAutonomousStep(8500 + random.nextInt(3000));
    return;
  }
  _restToggle = true;
  const std::optional<MascotState> featured = _resolveFeaturedMascotState();
  const QSet<QString> forced = forcedStates(profile.mascotConfig());
  const QList<AutonomousReactionSpec>& table = MainScreenTables::autonomousReactions();
  QList<AutonomousReactionSpec> enabled;
  for (const AutonomousReactionSpec& row : table) {
    const QString name = mascotStateName(row.state);
    // A seasonal pose needs more than being enabled: it must also be the featured one or be listed
    // in force_enabled.
    if (profile.isMascotStateEnabled(name) &&
        (!MainScreenTables::isSeasonal(row.state) || row.state == featured || forced.contains(name.toLower())))
      enabled.append(row);
  }
  if (enabled.isEmpty()) enabled = table;
  QList<AutonomousReactionSpec> candidates;
  for (const AutonomousReactionSpec& row : enabled)
    if (!_reactionHistory.contains(row.state)) candidates.append(row);
  // When all enabled poses are in the recent history, repeats are allowed, so the draw below still
  // has something to pick from.
  if (candidates.isEmpty()) candidates = enabled;
  if (featured) {
    const auto row = std::find_if(enabled.cbegin(), enabled.cend(), [&](const auto& r) { return r.state == *featured; });
    if (row != enabled.cend()) {
      // The featured row gets 1 to 8 extra entries in the draw, even when it was shown recently:
      // weight 3 adds 2, weight 0 or 1 still adds 1, weight 20 adds 8.
      const int extra = std::clamp(profile.featuredWeight() - 1, 1, 8);
      for (int i = 0; i < extra; ++i) candidates.append(*row);
    }
  }
  const AutonomousReactionSpec pick = candidates[random.nextInt(int(candidates.size()))];
  _reactionHistory.append(pick.state);
  while (_reactionHistory.size() > kReactionHistorySize) _reactionHistory.removeFirst();
  show(pick.state, pick.texts[random.nextInt(2)]);
  _scheduleNextAutonomousStep(pick.minMs + random.nextInt(std::max(1, pick.maxMs - pick.minMs)));
}

std::optional<MascotState> IxaMainScreenState::_resolveFeaturedMascotState() const {
  const QString name = ProfileService::instance().getEffectiveFeaturedState();
  if (name.isEmpty()) return std::nullopt;
  for (int i = 0; i < kMascotStateCount; ++i) {
    const auto state = MascotState(i);
    // Only the enum's name is lowered, so a featured name matches only in lower case; one that
    // matches no state gives nullopt.
    if (mascotStateName(state).toLower() == name) return state;
  }
  return std::nullopt;
}

void IxaMainScreenState::_registerUserActivity(bool goingToListen) {
  _lastActivityMs = Clock::instance().nowMs();
  if (_mascotState != MascotState::sleeping && _mascotState != MascotState::hiding) return;
  _tempStateTimer.cancel();
  _autonomousTimer.cancel();
  MainScreenServices::instance().playPop();
  if (_shown) {
    _mascotState = MascotState::idea;
    _statusText.clear();
    emit changed();
  }
  // The wake pose ends differently from a common hold: it may lead into listening, and
  // goingToListen covers a caller whose listening has not yet set _isListening.
  _tempStateTimer.arm(kWakeHoldMs, [this, goingToListen] {
    if (!_shown) return;
    if (_isListening || goingToListen) {
      _mascotState = MascotState::listening;
      emit changed();
    } else if (!_isSpeaking && !_isProcessing) {
      _mascotState = MascotState::idle;
      emit changed();
      _scheduleNextAutonomousStep(kIdleAfterWakeMs);
    }
  });
}

QCoro::Task<void> IxaMainScreenState::_onMascotTap() {
  _registerUserActivity();
  if (_isProcessing || _isListening) co_return;
  ProfileService& profile = ProfileService::instance();
  QList<MascotState> candidates;
  for (MascotState state : MainScreenTables::tapStates())
    if (profile.isMascotStateEnabled(mascotStateName(state)) && state != _mascotState) candidates.append(state);
  if (candidates.isEmpty()) candidates = MainScreenTables::tapStates();
  const MascotState pick = candidates[Random::instance().nextInt(int(candidates.size()))];
  const MascotMovementReaction reaction = MainScreenTables::movementReaction(pick, _companyName(), _establishment());
  if (!co_await _popIntoMascotState(pick, kTapHoldMs, reaction.statusText)) co_return;
  co_await MainScreenServices::instance().speak(reaction.spokenText);
}

QCoro::Task<void> IxaMainScreenState::_onSelectMascotState(MascotState state) {
  _registerUserActivity();
  const MascotMovementReaction reaction = MainScreenTables::movementReaction(state, _companyName(), _establishment());
  if (!co_await _popIntoMascotState(state, kPickHoldMs, reaction.statusText)) co_return;
  // A picked pose is shown even during a turn or while listening; only its speech is withheld,
  // tested after the wait because either may have begun meanwhile.
  if (!_isProcessing && !_isListening) co_await MainScreenServices::instance().speak(reaction.spokenText);
}

QCoro::Task<bool> IxaMainScreenState::_popIntoMascotState(MascotState state, qint64 holdMs, QString statusText) {
  QPointer<IxaMainScreenState> self(this);
  _choreographyTimer.cancel();
  _suppressCardPopup = true;
  emit changed();
  co_await MainScreenServices::instance().playPop();
  if (!self) co_return false;
  // _onSpeechEnd returns to this pose after the reaction has been spoken, unless a hold is still
  // running.
  _restingState = state;
  _setTemporaryMascotState(state, holdMs, statusText);
  co_return true;
}
