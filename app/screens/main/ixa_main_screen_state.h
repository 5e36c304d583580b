#pragma once
// Everything the assistant screen shows, and the operations that change it: start-up, the chat
// turn, the speaking choreography, the mascot's holds and idle life, the profile listener and the
// handlers the screen installs in services. The layouts (desktop, mobile, floating overlay) refresh
// from it on `changed()` and keep no conversation state of their own. Members are split by concern:
// start-up and listeners (ixa_main_screen_state.cpp), the chat turn (_turn.cpp), voice input
// (_voice.cpp) and the mascot's behaviour (_mascot.cpp).
#include "models/chat_message.h"
#include "models/export_result.h"
#include "widgets/chat/text_input_controller.h"
#include "widgets/common/screen_timers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class IxaMainScreenState : public QObject {
  Q_OBJECT

 public:
  // What the screen opens over itself; the state object only asks for it.
  struct Navigation {
    std::function<void()> openCompanySelector;
    // The full-screen team workspace on "chat", with an initial group or none.
    std::function<void(std::optional<qint64>)> openTeamChat;
  };

  explicit IxaMainScreenState(Navigation navigation = {}, QObject* parent = nullptr);
  ~IxaMainScreenState() override;

  // The screen's first showing, and its removal; nothing scheduled runs after removal.
  void start();
  void remove();
  bool isShown() const { return _shown; }

  // Fields, as the presentations read them.
  TextInputController* inputController() const { return _inputController; }
  const QList<ChatMessage>& messages() const { return _messages; }
  MascotState mascotState() const { return _mascotState; }
  MascotState restingState() const { return _restingState; }
  const QString& statusText() const { return _statusText; }
  bool isListening() const { return _isListening; }
  bool isSpeaking() const { return _isSpeaking; }
  bool isProcessing() const { return _isProcessing; }
  const QString& processingPhrase() const { return _processingPhrase; }
  int turnId() const { return _turnId; }
  double soundLevel() const { return _soundLevel; }
  bool isMuted() const { return _isMuted; }
  // One shared record per reply: the response area tells a new card by its identity.
  const std::shared_ptr<const InsightCardModel>& featuredCard() const { return _featuredCard; }
  int cardRevision() const { return _cardRevision; }
  bool suppressCardPopup() const { return _suppressCardPopup; }
  const QList<MascotState>& reactionHistory() const { return _reactionHistory; }
  qint64 lastActivityMs() const { return _lastActivityMs; }
  bool isBusy() const { return _isListening || _isSpeaking || _isProcessing; }
  bool isHoldActive() const { return _tempStateTimer.isActive(); }
  // A text told as lost still has its request out: what it ends in is told when it comes.
  bool awaitsATextToldLost() const { return !_toldLost.empty(); }
  // The last message sent by the assistant, for the response area.
  std::optional<ChatMessage> lastAssistantMessage() const;

  // Operations the presentations call.
  QCoro::Task<void> _sendMessage(QString text, bool isVoice = false);
  // "Reintentar" under the message `messageId`: sends its text once, however often it is pressed.
  void _askAgain(const QString& messageId);
  QCoro::Task<void> _toggleMic();
  void _toggleMute();
  void _openCompanySelector();
  QCoro::Task<void> _openTeamChannelFromNotification(qint64 groupId);
  QCoro::Task<void> _onMascotTap();
  QCoro::Task<void> _onSelectMascotState(MascotState state);
  void _registerUserActivity(bool goingToListen = false);

  // Voice input.
  QCoro::Task<void> _startListening();
  QCoro::Task<void> _stopListening();

  // Operations of the turn and of the mascot's behaviour.
  QCoro::Task<void> _cancelProcessing();
  void _startSpeakingChoreography(const QString& situation);
  void _setTemporaryMascotState(MascotState state, qint64 durationMs, std::optional<QString> statusText = std::nullopt);
  // Stops the choreography, pops and holds `state` with `statusText`; false when the screen went away.
  QCoro::Task<bool> _popIntoMascotState(MascotState state, qint64 holdMs, QString statusText);
  void _scheduleNextAutonomousStep(qint64 delayMs);
  std::optional<MascotState> _resolveFeaturedMascotState() const;

  // Handlers installed in services.
  void _onProfileChanged();
  void _onSpeechStart();
  void _onSpeechEnd();
  // Tells once that replies are shown but not read aloud.
  void _onSpeechUnavailable();
  QCoro::Task<void> _onFileReceived(ExportResult result, QString reportTitle);
  void _onTextInputActivity();

 signals:
  // One rebuild: the views refresh from the fields.
  void changed();

 private:
  QCoro::Task<void> _initServices();
  void _runAutonomousStep();
  void _onProcessingTick(int turn);
  void _clearConversationCard();
  // Stops the running turn's waiting state; its reply, when it comes, is told as a late word.
  void _endRunningTurn();
  // Tells the text of turn `turn` as lost when the chat still owes it a word, ending the turn if it
  // is still the one running.
  void _endLostTurn(int turn);
  // A text's word that comes after its turn ended: headed by the text, which the chat has left behind,
  // and by the company and establishment it was sent in when the chat now speaks for others;
  // `toldLost` when the chat already said the text may have been lost.
  void _appendLateWord(const ChatMessage& reply, const QString& text, const QString& sentIn, bool toldLost = false);
  // The company and establishment the chat speaks for now, as a text names them.
  QString _placeNow() const;
  // The featured card when it is a pre-sale preview, else none.
  std::shared_ptr<const InsightCardModel> _preSaleShown() const;
  void _onVoiceResult(const QString& text, bool isFinal);
  // Tells what became of the signed-in account's orders whose answers came after their session.
  void _tellKeptOrderOutcomes();
  QString _companyName() const;
  QString _establishment() const;

  Navigation _navigation;
  bool _shown = false;
  bool _started = false;

  TextInputController* _inputController;
  QList<ChatMessage> _messages;
  MascotState _mascotState = MascotState::idle;
  MascotState _restingState = MascotState::idle;
  QString _statusText;
  bool _isListening = false;
  bool _isSpeaking = false;
  bool _isProcessing = false;
  QString _processingPhrase;
  int _turnId = 0;
  double _soundLevel = 0;
  bool _isMuted = false;
  std::shared_ptr<const InsightCardModel> _featuredCard;
  int _cardRevision = 0;
  bool _suppressCardPopup = false;
  ScreenTimerSlot _tempStateTimer;
  ScreenTimerSlot _autonomousTimer;
  ScreenTimerSlot _choreographyTimer;
  ScreenTimerSlot _phraseTicker;
  // Each sent text the chat owes a word (its answer, or that it may have been lost), by turn, with
  // its bound: past it the text is told as lost. A replaced or cancelled text still gets its word.
  struct OwedWord {
    QString text;
    bool isVoice = false;
    // The company and establishment it was sent in (see _placeNow).
    QString sentIn;
    ScreenTimerSlot bound;
    // The pre-sale shown at the press: it stays while what became of the text is unknown (its
    // confirm may have issued it), so it is neither dropped nor confirmed again.
    std::shared_ptr<const InsightCardModel> preSale;
  };
  std::map<int, OwedWord> _owedWords;
  // Turns told as lost whose request is still out, with where they were sent: their answer, should it
  // come, is told then, and takes the place of the pre-sale kept for it (none when none was) while that
  // is still shown.
  struct LostTurn {
    QString sentIn;
    std::shared_ptr<const InsightCardModel> preSale;
  };
  std::map<int, LostTurn> _toldLost;
  ScreenTimerSlot _welcomeDelay;
  qint64 _lastActivityMs = 0;
  QList<MascotState> _reactionHistory;
  bool _restToggle = true;
  qint64 _companyId = 0;
  QString _establishmentName;
  QString _featuredStateName;
  // Ends the screen's listening when the recogniser stops by itself.
  QMetaObject::Connection _listeningEnd;

  // The running turn's ticker position.
  struct TurnTicker {
    QStringList phrases;
    QList<MascotState> sequence;
    int phraseIndex = 0;
    int stateIndex = 0;
    int ticks = 0;
  };
  TurnTicker _ticker;
  // The speaking choreography's cycle position.
  QList<MascotState> _choreography;
  int _choreographyIndex = 0;
};
