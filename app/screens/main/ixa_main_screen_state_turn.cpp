#include "core/app_settings.h"
#include "core/debug_log.h"
#include "core/text_bound.h"
#include "platform/freed_memory.h"
#include "screens/main/ixa_main_screen_state.h"
#include "screens/main/main_screen_services.h"
#include "screens/main/main_screen_tables.h"
#include "screens/main/turn_outcome.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/speech/voice_recognition_service.h"
#include "widgets/panel/answer_text.h"
#include "widgets/panel/card_router.h"

#include <QPointer>
#include <algorithm>

namespace {
constexpr qint64 kPhraseTickMs = 2600;
constexpr qint64 kChoreographyTickMs = 8500;
constexpr qint64 kReplyHoldMs = 9800;
constexpr qint64 kIdleAfterCancelMs = 9000;
// Past the waits an answered text goes through (the credits read before it, the chat's answer, the
// look-up after a lost one) the turn is told as lost; the text's request stays out longer, and its
// answer is told when it comes.
constexpr int kTurnBoundMs = 60000;
// Units of a text quoted over its late word: enough to tell which text it was.
constexpr qsizetype kLateWordQuoteLength = 80;

bool isAlarming(const QString& emotion) { return emotion == QLatin1String("urgent") || emotion == QLatin1String("shock"); }
}  // namespace

QCoro::Task<void> IxaMainScreenState::_sendMessage(QString text, bool isVoice) {
  if (text.isEmpty()) co_return;
  QPointer<IxaMainScreenState> self(this);
  auto& services = MainScreenServices::instance();
  // Running from the press on: the controls that send close before a second press can reach them.
  // The turn is this press's from here, so whatever it waits for, its bound ends it.
  const int turn = ++_turnId;
  _isProcessing = true;
  OwedWord& owed = _owedWords[turn];
  owed.text = text;
  owed.isVoice = isVoice;
  owed.sentIn = _placeNow();
  owed.preSale = _preSaleShown();
  owed.bound.arm(AppSettings::instance().deadlineMs(kTurnBoundMs), [this, turn] { _endLostTurn(turn); });
  emit changed();
  _registerUserActivity();
  _autonomousTimer.cancel();
  _choreographyTimer.cancel();
  _inputController->clear();
  co_await services.stopSpeech(false);
  if (!self) co_return;
  if (!isVoice) {
    co_await services.playPop();
    if (!self) co_return;
  }
  const QStringList phrases = MainScreenTables::processingPhrases(text, _companyName(), _establishment());

  ChatMessage question;
  question.id = ChatMessage::freshId();
  question.sender = MessageSender::user;
  question.text = text;
  question.isVoice = isVoice;

  const AiDecision decision = IxaAgentService::decideSituation(text);
  auto& context = BusinessContextService::instance();
  context.setSituation(decision.situation);
  context.updateFloatingBadgesForQuery(text, decision.situation);
  const QList<MascotState> sequence = MainScreenTables::processingStateSequence(text, decision.situation);
  _phraseTicker.cancel();

  _messages.append(question);
  _isProcessing = true;
  _isSpeaking = false;
  _suppressCardPopup = false;
  _featuredCard.reset();
  _processingPhrase = phrases.first();
  _mascotState = sequence.first();
  emit changed();

  _ticker = TurnTicker{phrases, sequence};
  _phraseTicker.arm(kPhraseTickMs, [this, turn] { _onProcessingTick(turn); }, true);

  co_await services.playThinking();
  if (!self) co_return;
  ChatMessage reply;
  try {
    // Named: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<ChatMessage> answering = IxaAgentService::instance().query(text, isVoice);
    reply = co_await answering;
  } catch (const std::exception& error) {
    // Nobody awaits a turn: what escaped would end it silently, still "thinking".
    DebugLog::write(QStringLiteral("IxaMainScreenState"), QStringLiteral("Error en el turno"), QString::fromUtf8(error.what()));
    reply = IxaAgentService::lostTextReply(text, isVoice);
  }
  const TurnOutcome outcome = turnOutcomeOf(reply);
  // A failed turn says nothing of the question: it keeps its place and its count.
  if (outcome != TurnOutcome::unanswered) {
    const QString asked = VoiceRecognitionService::normalizeSpanishSpeech(text);
    ProfileService::instance().recordAnsweredQuestion(isVoice, asked, IxaAgentService::decideSituation(asked).situation,
                                                      outcome == TurnOutcome::plainAnswer);
  }
  if (!self || !_shown) co_return;
  const auto owedHere = _owedWords.find(turn);
  const bool wordOwed = owedHere != _owedWords.end();
  std::shared_ptr<const InsightCardModel> preSale;
  QString sentIn;
  if (wordOwed) {
    preSale = owedHere->second.preSale;
    sentIn = owedHere->second.sentIn;
    _owedWords.erase(owedHere);
  }
  const auto lostHere = _toldLost.find(turn);
  const bool toldLost = lostHere != _toldLost.end();
  std::shared_ptr<const InsightCardModel> keptPreSale;
  if (toldLost) {
    sentIn = lostHere->second.sentIn;
    keptPreSale = lostHere->second.preSale;
    _toldLost.erase(lostHere);
  }
  if (_turnId != turn) {
    // An answer to a replaced or cancelled text does not take the screen, yet it is that text's word;
    // one to a text told as lost is told too, so the user learns what became of it. A second "no
    // sé" would tell that text nothing new. A pre-sale kept for it gives way to its card (the receipt
    // of a confirm that issued), as the answer would have.
    if (keptPreSale && keptPreSale == _featuredCard && !reply.cards.isEmpty()) {
      _featuredCard = std::make_shared<const InsightCardModel>(reply.cards.first());
      ++_cardRevision;
    }
    if (wordOwed || (toldLost && !reply.outcomeUnknown)) _appendLateWord(reply, text, sentIn, toldLost);
    co_return;
  }
  _phraseTicker.cancel();
  // The badges follow the words the panel shows of the reply, however long the rest is.
  context.updateFloatingBadgesForQuery(text + QLatin1Char(' ') + AnswerText::shownPart(reply.text), decision.situation);

  MascotState replyState = decision.state == MascotState::idle ? sequence.first() : decision.state;
  if (isAlarming(decision.emotion)) replyState = MascotState::warning;
  _restingState = replyState;
  const bool speak = !services.isMuted();

  _isProcessing = false;
  _processingPhrase.clear();
  _isSpeaking = speak;
  _suppressCardPopup = false;
  _messages.append(reply);
  _mascotState = replyState;
  _featuredCard = !reply.cards.isEmpty()   ? std::make_shared<const InsightCardModel>(reply.cards.first())
                  : reply.outcomeUnknown ? preSale
                                         : nullptr;
  ++_cardRevision;
  emit changed();
  // Reading and showing the reply freed what its parsing and the views it replaced held.
  FreedMemory::releaseSoon();

  _setTemporaryMascotState(replyState, kReplyHoldMs);
  if (isAlarming(decision.emotion))
    co_await services.playAlert();
  else
    co_await services.playSuccess();
  if (!self || !_shown || _turnId != turn) co_return;
  if (speak) co_await services.speak(reply.voiceText());
}

void IxaMainScreenState::_onProcessingTick(int turn) {
  if (!_shown || !_isProcessing || _turnId != turn) return;
  TurnTicker& t = _ticker;
  ++t.ticks;
  t.phraseIndex = (t.phraseIndex + 1) % t.phrases.size();
  if (t.ticks % 2 == 0) t.stateIndex = (t.stateIndex + 1) % t.sequence.size();
  _processingPhrase = t.phrases[t.phraseIndex];
  _mascotState = t.sequence[t.stateIndex];
  emit changed();
}

void IxaMainScreenState::_endLostTurn(int turn) {
  const auto owed = _owedWords.find(turn);
  if (!_shown || owed == _owedWords.end()) return;
  const QString text = owed->second.text;
  const ChatMessage lost = IxaAgentService::lostTextReply(text, owed->second.isVoice);
  const QString sentIn = owed->second.sentIn;
  const std::shared_ptr<const InsightCardModel> preSale = owed->second.preSale;
  _owedWords.erase(owed);
  if (!_isProcessing || _turnId != turn) {
    _toldLost[turn] = LostTurn{sentIn, nullptr};
    _appendLateWord(lost, text, sentIn);
    return;
  }
  _toldLost[turn] = LostTurn{sentIn, preSale};
  // Its answer, should it still come, is one to a text told already.
  ++_turnId;
  _phraseTicker.cancel();
  _isProcessing = false;
  _processingPhrase.clear();
  _mascotState = MascotState::idle;
  _messages.append(lost);
  _featuredCard = preSale;
  ++_cardRevision;
  emit changed();
  _scheduleNextAutonomousStep(kIdleAfterCancelMs);
}

QString IxaMainScreenState::_placeNow() const {
  return _companyName() + QStringLiteral(" (sede ") + _establishment() + QLatin1Char(')');
}

void IxaMainScreenState::_appendLateWord(const ChatMessage& reply, const QString& text, const QString& sentIn, bool toldLost) {
  const qsizetype end = TextBound::partEnd(text, 0, kLateWordQuoteLength);
  // Sent for a company or establishment the chat no longer speaks for: the word says whose it is, so
  // it is never read as one of the company shown now.
  const QString where = sentIn == _placeNow() ? QString() : QStringLiteral(", que enviaste en ") + sentIn;
  const QString quoted = QStringLiteral("«") + text.left(end) + (end < text.size() ? QStringLiteral("…") : QString()) +
                         QStringLiteral("»") + where;
  ChatMessage word = reply;
  word.text = toldLost ? QStringLiteral("📌 Llegó la respuesta a tu mensaje ") + quoted +
                             QStringLiteral(", del que te dije que no sabía qué pasó: ") + reply.text
                       : QStringLiteral("Sobre tu mensaje ") + quoted + QStringLiteral(":\n\n") + reply.text;
  _messages.append(word);
  emit changed();
}

void IxaMainScreenState::_endRunningTurn() {
  if (!_isProcessing) return;
  ++_turnId;
  _phraseTicker.cancel();
  _isProcessing = false;
  _processingPhrase.clear();
  emit changed();
}

QCoro::Task<void> IxaMainScreenState::_cancelProcessing() {
  QPointer<IxaMainScreenState> self(this);
  auto& services = MainScreenServices::instance();
  ++_turnId;
  _phraseTicker.cancel();
  BusinessContextService::instance().clearFloatingBadges();
  co_await services.stopSpeech(true);
  if (!self) co_return;
  co_await services.playPop();
  if (!self || !_shown) co_return;
  _isProcessing = false;
  _processingPhrase.clear();
  _mascotState = MascotState::idle;
  emit changed();
  _scheduleNextAutonomousStep(kIdleAfterCancelMs);
}

void IxaMainScreenState::_startSpeakingChoreography(const QString& situation) {
  _choreographyTimer.cancel();
  _choreography = {MascotState::speaking, MainScreenTables::choreographyTopicState(situation), MascotState::speaking};
  _choreographyIndex = 0;
  _choreographyTimer.arm(
      kChoreographyTickMs,
      [this] {
        if (!_shown || !_isSpeaking) return;
        _choreographyIndex = (_choreographyIndex + 1) % _choreography.size();
        _mascotState = _choreography[_choreographyIndex];
        emit changed();
      },
      true);
}

std::shared_ptr<const InsightCardModel> IxaMainScreenState::_preSaleShown() const {
  if (!_featuredCard || CardRouter::route(*_featuredCard, nullptr) != CardRouter::Route::salePreview) return nullptr;
  return _featuredCard;
}

void IxaMainScreenState::_askAgain(const QString& messageId) {
  const auto offered = std::find_if(_messages.begin(), _messages.end(),
                                    [&](const ChatMessage& message) { return message.id == messageId; });
  // One press, one send: a second press of the same offer (a double click, a held key) finds it spent.
  if (offered == _messages.end() || !offered->retryText || offered->retried) return;
  offered->retried = true;
  const QString text = *offered->retryText;
  emit changed();
  _sendMessage(text);
}
