/*
 * Carries the assistant screen from its first showing to its removal and answers what the services
 * report in between. start() launches _initServices, a coroutine that brings up audio, profile,
 * voice and the agent's connection in turn, installs handlers along the way and ends with the
 * spoken greeting. The handlers write shared fields such as _messages, _mascotState and
 * _isSpeaking, then emit changed() so the views refresh. remove() clears _shown before it cancels
 * and disconnects, and work that resumes after a wait tests that flag together with a QPointer to
 * the object.
 */
#include "screens/main/ixa_main_screen_state.h"

#include "core/clock.h"
#include "core/running_system.h"
#include "platform/freed_memory.h"
#include "screens/main/main_screen_services.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/order_outcome_keeper.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/team/ixa_team_notification_service.h"
#include "widgets/mascot/ixa_mascot_widget.h"

#include <QFileInfo>
#include <QPointer>

namespace {
constexpr qint64 kFirstIdleStepMs = 11000;
constexpr qint64 kWelcomeSpeechDelayMs = 450;
constexpr qint64 kSpeechEndHoldMs = 9500;
constexpr qint64 kFileHoldMs = 9500;
// Shorter than the shortest hold _setTemporaryMascotState keeps, so the pose after a switch is
// held for 9000 ms.
constexpr qint64 kSwitchHoldMs = 2800;

// The greeting names the company and establishment the assistant acts for now.
ChatMessage welcomeFor(const UserProfile& user) {
  ChatMessage welcome;
  // _onProfileChanged finds the greeting by this id and rewrites it in place after a change of
  // company or establishment.
  welcome.id = QStringLiteral("welcome");
  welcome.sender = MessageSender::ixa;
  welcome.text = QStringLiteral("¡Hola, **") + user.friendlyUserName() + QStringLiteral("**! Soy **Ixa**, tu asistente inteligente de **") +
                 user.company.name + QStringLiteral("** en la sede **") + user.currentEstablishment + QStringLiteral("**.\n\n") +
                 QStringLiteral("Tengo el control de tu caja, punto de venta, inventario, clientes y reportes listos al instante. "
                                "¿Qué deseas consultar hoy?");
  welcome.spokenText = QStringLiteral("Hola ") + user.friendlyUserName() + QStringLiteral(", soy Ixa, tu asistente en ") +
                       user.currentEstablishment + QStringLiteral(". ¿En qué te ayudo hoy?");
  return welcome;
}
}  // namespace

// _lastActivityMs starts at the present time because idle time is measured from it: left at 0, the
// first autonomous step would find the user long idle and put the mascot to sleep.
IxaMainScreenState::IxaMainScreenState(Navigation navigation, QObject* parent)
    : QObject(parent), _navigation(std::move(navigation)), _inputController(new TextInputController(this)),
      _lastActivityMs(Clock::instance().nowMs()) {}

// The timers' callbacks hold a bare this, so they must be cancelled before the members go; after
// an earlier remove() the call does nothing.
IxaMainScreenState::~IxaMainScreenState() { remove(); }

QString IxaMainScreenState::_companyName() const { return ProfileService::instance().profile().company.name; }
QString IxaMainScreenState::_establishment() const { return ProfileService::instance().profile().currentEstablishment; }

// Searches from the newest message back. Notices, file announcements and late words count as well
// as replies; a chat without any gives nullopt.
std::optional<ChatMessage> IxaMainScreenState::lastAssistantMessage() const {
  for (auto it = _messages.crbegin(); it != _messages.crend(); ++it)
    if (it->sender != MessageSender::user) return *it;
  return std::nullopt;
}

void IxaMainScreenState::start() {
  // _started is never reset, so a second call does nothing, even after remove().
  if (_started) return;
  _started = true;
  _shown = true;
  connect(_inputController, &TextInputController::textChanged, this, &IxaMainScreenState::_onTextInputActivity);
  _scheduleNextAutonomousStep(kFirstIdleStepMs);
  _initServices();
  auto& team = IxaTeamNotificationService::instance();
  team.onOpenChannelRequested = [self = QPointer<IxaMainScreenState>(this)](qint64 groupId) {
    if (self) self->_openTeamChannelFromNotification(groupId);
  };
  team.start();
}

// Brings the services up one after another. After a wait it tests self first, then _shown: the
// object may have been destroyed, and reading _shown would then touch freed memory, or it may live
// on with its screen removed, and nothing more should be installed.
QCoro::Task<void> IxaMainScreenState::_initServices() {
  QPointer<IxaMainScreenState> self(this);
  auto& services = MainScreenServices::instance();
  ProfileService& profile = ProfileService::instance();
  IxaAgentService::instance().clearHistory();
  co_await services.initAudio();
  if (!self || !_shown) co_return;
  if (!profile.isLoaded()) {
    co_await profile.init();
    if (!self || !_shown) co_return;
  }
  _featuredStateName = profile.getEffectiveFeaturedState();
  const std::optional<MascotState> featured = _resolveFeaturedMascotState();
  if (!_isListening && !_isProcessing) {
    _mascotState = featured.value_or(MascotState::idle);
    emit changed();
  }
  // Recorded before the listener is connected so that the first real switch is recognised: with
  // _companyId still 0, _onProfileChanged would adopt the new company silently.
  _companyId = profile.profile().company.id;
  _establishmentName = profile.profile().currentEstablishment;
  disconnect(&profile, &ProfileService::changed, this, &IxaMainScreenState::_onProfileChanged);
  connect(&profile, &ProfileService::changed, this, &IxaMainScreenState::_onProfileChanged);
  profile.fetchMascotConfigFromServer();
  co_await services.initVoice();
  if (!self || !_shown) co_return;
  co_await IxaAgentService::instance().checkConnection();
  if (!self || !_shown) co_return;
  services.startCloudFilePolling([self](ExportResult result, QString title) {
    if (self) self->_onFileReceived(std::move(result), std::move(title));
  });
  services.setSpeechHandlers(
      [self] {
        if (self) self->_onSpeechStart();
      },
      [self] {
        if (self) self->_onSpeechEnd();
      },
      [self] {
        if (self) self->_onSpeechUnavailable();
      });
  _featuredCard.reset();

  const ChatMessage welcome = welcomeFor(profile.profile());
  _messages.append(welcome);
  _tellKeptOrderOutcomes();
  connect(&OrderOutcomeKeeper::instance(), &OrderOutcomeKeeper::kept, this, &IxaMainScreenState::_tellKeptOrderOutcomes,
          Qt::UniqueConnection);
  _mascotState = MascotState::speaking;
  emit changed();
  _restingState = MascotState::idle;
  // Signing in and starting the services freed what the splash, the login screen and the
  // session's start-up held.
  FreedMemory::releaseSoon();
  // Ended early when the screen goes, so the wait never outlives it.
  if (!co_await _welcomeDelay.wait(kWelcomeSpeechDelayMs) || !self || !_shown) co_return;
  co_await services.speak(welcome.voiceText());
}

void IxaMainScreenState::remove() {
  if (!_shown) return;
  // Cleared first, so a callback set off by the stops below, or a coroutine resumed by them, finds
  // the screen gone and leaves its fields alone.
  _shown = false;
  auto& services = MainScreenServices::instance();
  services.stopCloudFilePolling();
  _tempStateTimer.cancel();
  _autonomousTimer.cancel();
  _choreographyTimer.cancel();
  _phraseTicker.cancel();
  _welcomeDelay.cancel();
  disconnect(_inputController, nullptr, this, nullptr);
  disconnect(&ProfileService::instance(), &ProfileService::changed, this, &IxaMainScreenState::_onProfileChanged);
  disconnect(&OrderOutcomeKeeper::instance(), nullptr, this, nullptr);
  services.stopSpeech(true);
  services.stopListening();
}

void IxaMainScreenState::_tellKeptOrderOutcomes() {
  if (!_shown) return;
  const QList<OrderOutcomeKeeper::Outcome> outcomes =
      OrderOutcomeKeeper::instance().takeFor(ProfileService::instance().profile().email);
  for (const OrderOutcomeKeeper::Outcome& outcome : outcomes) {
    ChatMessage message;
    // The list size keeps ids apart when several outcomes are told within the same millisecond:
    // with one message already there they end in _1, _2 and so on, as each append lengthens the
    // list.
    message.id = QStringLiteral("kept_") + QString::number(Clock::instance().nowMs()) + QLatin1Char('_') +
                 QString::number(_messages.size());
    message.sender = MessageSender::ixa;
    message.text = QStringLiteral("📌 Tu sesión terminó antes de que te dijera qué pasó con tu mensaje «") + outcome.order +
                   QStringLiteral("» (") + outcome.at + QStringLiteral("):\n\n") + outcome.told;
    _messages.append(message);
  }
  if (!outcomes.isEmpty()) emit changed();
}

void IxaMainScreenState::_onSpeechStart() {
  if (!_shown) return;
  // A running hold wins over speech: the pose stays and no choreography starts, only _isSpeaking
  // changes.
  const bool holdActive = isHoldActive();
  _isSpeaking = true;
  if (!holdActive && (_mascotState == MascotState::idle || _mascotState == MascotState::listening))
    _mascotState = MascotState::speaking;
  emit changed();
  if (!holdActive) _startSpeakingChoreography(BusinessContextService::instance().currentSituation());
}

void IxaMainScreenState::_onSpeechEnd() {
  // The choreography and the badges must go even when the screen has been removed, so they are
  // cleared before the _shown test.
  _choreographyTimer.cancel();
  BusinessContextService::instance().clearFloatingBadges();
  if (!_shown) return;
  _isSpeaking = false;
  emit changed();
  _lastActivityMs = Clock::instance().nowMs();
  // Goes back to the pose left by the last reply or pick for 9500 ms, after which the hold's timer
  // brings idle and restarts the autonomous steps.
  if (!isHoldActive()) _setTemporaryMascotState(_restingState, kSpeechEndHoldMs);
}

void IxaMainScreenState::_onSpeechUnavailable() {
  if (!_shown) return;
  ChatMessage notice;
  notice.id = QStringLiteral("speech_off_") + QString::number(Clock::instance().nowMs());
  notice.sender = MessageSender::ixa;
  notice.text = QStringLiteral("🔇 Por ahora no puedo leer mis respuestas en voz alta: el servicio de voz de este equipo "
                               "no responde. Te las sigo mostrando aquí y volveré a intentarlo más adelante.");
  _messages.append(notice);
  emit changed();
}

QCoro::Task<void> IxaMainScreenState::_onFileReceived(ExportResult result, QString reportTitle) {
  if (!_shown) co_return;
  QPointer<IxaMainScreenState> self(this);
  ChatMessage message;
  message.id = QStringLiteral("drop_") + QString::number(Clock::instance().nowMs());
  message.sender = MessageSender::ixa;
  // A file that fell back to another folder is announced where it really is, never as on the Desktop.
  const std::optional<QString>& folder = result.fallbackFolder;
  // Named by what it is: a phone sends PDFs as well as spreadsheets.
  const QString suffix = QFileInfo(result.fileName).suffix().toLower();
  // Judged by the last extension in lower case: Ventas.XLSX gives Excel, while foto.png gives an
  // empty kind, which is written as Archivo and left out of the spoken sentence.
  const QString kind = suffix == QLatin1String("pdf")                            ? QStringLiteral("PDF")
                       : QStringList{"xlsx", "xls", "xlsm", "csv"}.contains(suffix) ? QStringLiteral("Excel")
                                                                                   : QString();
  message.text = QStringLiteral("🖥️ **") + (kind.isEmpty() ? QStringLiteral("Archivo") : kind) +
                 QStringLiteral(" recibido desde tu celular**: He dejado el archivo **") + result.fileName +
                 QStringLiteral("** (**") + reportTitle +
                 (folder ? QStringLiteral("**) en la carpeta **") + *folder + QStringLiteral("**.")
                         : QStringLiteral("**) directamente en tu **Escritorio de ") + RunningSystem::name() + QStringLiteral("**."));
  message.spokenText = QStringLiteral("Listo, acabo de dejar el archivo ") + (kind.isEmpty() ? QString() : kind + QLatin1Char(' ')) +
                       QStringLiteral("de ") + reportTitle +
                       (folder ? QStringLiteral(" en la carpeta ") + QFileInfo(*folder).fileName() + QStringLiteral(".")
                               : QStringLiteral(" en tu Escritorio."));
  _messages.append(message);
  _mascotState = MascotState::celebrating;
  emit changed();
  _setTemporaryMascotState(MascotState::celebrating, kFileHoldMs,
                           QStringLiteral("🖥️ ") + (kind.isEmpty() ? QStringLiteral("Archivo") : kind) +
                               (folder ? QStringLiteral(" guardado en ") + QFileInfo(*folder).fileName()
                                       : QStringLiteral(" guardado en tu Escritorio")) +
                               QStringLiteral(": ") + result.fileName);
  auto& services = MainScreenServices::instance();
  co_await services.playSuccess();
  if (!self || !_shown) co_return;
  // Tested after the sound, since a reply may have begun to speak meanwhile; the file is then
  // announced in writing only.
  if (!_isSpeaking && !_isMuted) co_await services.speak(message.voiceText());
}

// Updates the featured pose, then sorts the change into one of four cases: signed out, no company
// yet, the same place as before (or the first one known), and a switch. Only a switch is
// announced.
void IxaMainScreenState::_onProfileChanged() {
  if (!_shown) return;
  ProfileService& profile = ProfileService::instance();
  const QString featuredName = profile.getEffectiveFeaturedState();
  const std::optional<MascotState> featured = _resolveFeaturedMascotState();
  // The second test covers a Halloween pose still showing when no state is featured, even if the
  // featured name has not changed.
  if (featuredName != _featuredStateName || (!featured && _mascotState == MascotState::halloween)) {
    _featuredStateName = featuredName;
    if (!_isListening && !_isProcessing) {
      _mascotState = featured.value_or(MascotState::idle);
      if (!featured) _statusText.clear();
      emit changed();
    }
  }
  auto& services = MainScreenServices::instance();
  if (!profile.isAuthenticated()) {
    services.stopSpeech(true);
    services.stopListening();
    IxaAgentService::instance().clearHistory();
    // 0 means no company known, so the next sign-in is taken in quietly below instead of being
    // announced as a switch.
    _companyId = 0;
    _establishmentName.clear();
    // What a text of the session that ended comes to is kept for its account, never told here.
    _owedWords.clear();
    // With both maps emptied and the turn number moved on, a late answer finds no entry and
    // _sendMessage adds nothing to the chat.
    _toldLost.clear();
    _endRunningTurn();
    if (_shown) {
      _messages.clear();
      _featuredCard.reset();
      _cardRevision = 0;
      emit changed();
    }
    return;
  }
  const UserProfile& user = profile.profile();
  if (user.company.id <= 0) return;
  // From 0 to company 7 the place is simply adopted; 7 again with the same establishment only
  // refreshes. Going from 7 to 9, or to another establishment of 7, continues to the switch below.
  if (_companyId == 0 || (_companyId == user.company.id && _establishmentName == user.currentEstablishment)) {
    _companyId = user.company.id;
    _establishmentName = user.currentEstablishment;
    emit changed();
    return;
  }
  // Stored before anything below emits: a profile signal arriving during the switch then compares
  // equal and does not announce it twice.
  _companyId = user.company.id;
  _establishmentName = user.currentEstablishment;
  IxaAgentService::instance().clearHistory();
  // A reply asked for under the previous company never takes this one's screen: it comes as a late
  // word that names where it was sent.
  _endRunningTurn();
  _clearConversationCard();
  for (ChatMessage& message : _messages) {
    if (message.id == QLatin1String("welcome")) message = welcomeFor(user);
  }
  emit changed();
  _setTemporaryMascotState(MascotState::downloading, kSwitchHoldMs);
  services.playSuccess();
  services.speak(QStringLiteral("Listo, ") + user.friendlyUserName() + QStringLiteral(". Cambiamos a ") + user.company.name +
                 QStringLiteral(", sede ") + user.currentEstablishment + QStringLiteral(". ¿Qué deseas consultar?"));
}

void IxaMainScreenState::_clearConversationCard() {
  // Everything tied to the previous company goes: its card and the response area's copy of it.
  _featuredCard.reset();
  _cardRevision = 0;
  // Keeps the card popup down until the next text is sent or a reply is shown, where _sendMessage
  // clears the flag.
  _suppressCardPopup = true;
  emit changed();
}

void IxaMainScreenState::_openCompanySelector() {
  _registerUserActivity();
  if (_navigation.openCompanySelector) _navigation.openCompanySelector();
}

QCoro::Task<void> IxaMainScreenState::_openTeamChannelFromNotification(qint64 groupId) {
  if (!_shown) co_return;
  QPointer<IxaMainScreenState> self(this);
  _registerUserActivity();
  IxaTeamNotificationService::instance().dismissBanner();
  auto& services = MainScreenServices::instance();
  if (services.isFloating()) {
    co_await services.exitFloatingMode();
    if (!self) co_return;
    co_await ScreenTimers::instance().sleep(120);
  }
  if (!self || !_shown) co_return;
  // A group id of 5 opens that group's chat; 0 or a negative number opens the workspace with no
  // group chosen.
  if (_navigation.openTeamChat) _navigation.openTeamChat(groupId >= 1 ? std::optional<qint64>(groupId) : std::nullopt);
}

void IxaMainScreenState::_toggleMute() {
  _registerUserActivity();
  auto& services = MainScreenServices::instance();
  services.toggleMute();
  _isMuted = services.isMuted();
  emit changed();
}

// The widget hears of an emptied field too, but only text left in the field counts as activity, so
// clearing the input does not wake a sleeping mascot here.
void IxaMainScreenState::_onTextInputActivity() {
  const QString& text = _inputController->text();
  IxaMascotWidget::notifyUserTyping(text);
  if (!text.isEmpty()) _registerUserActivity();
}
