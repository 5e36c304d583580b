#pragma once
// The team workspace's one state object: the adopted overview, the view on screen, the composer
// drafts, the sending clock and every action of the chat, the board and the drawer. It talks to
// the server only through IxaAgentService's team operations; views rebuild on changed().
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "core/json.h"
#include "models/open_outcome.h"

class QWidget;
#include "widgets/common/screen_timers.h"
#include "widgets/team/team_notice.h"
#include "widgets/team/team_payload_card.h"

// How the workspace is opened.
struct TeamWorkspaceOptions {
  std::optional<Json> initialOverview;
  std::optional<QString> initialPrompt;
  QString view = QStringLiteral("chat");
  int initialStudioStep = 0;
  std::optional<qint64> initialGroupId = std::nullopt;
  std::function<void(const Json&)> onOverviewUpdated;
};

// What other parts of the team area provide: the notification service's open channel and unread
// counts, the group options and access sheets, the studio and the notification switch. Each may be
// empty; the workspace then does nothing for it.
struct TeamWorkspaceHooks {
  std::function<void(std::optional<qint64> groupId)> setOpenChannel;
  std::function<void(qint64 groupId)> clearUnreadForGroup;
  std::function<int(qint64 groupId)> unreadForGroup;
  // Registers (or with nullptr removes) the handler told of new messages in the open channel.
  std::function<void(std::function<void()>)> setOpenChannelActivityHandler;
  std::function<void(qint64 groupId)> openGroupOptions;
  std::function<void(qint64 groupId)> openGroupAccess;
  // Loads a group (or a new one) into the studio fields, the group at `step`; the workspace then
  // shows the studio view.
  std::function<void(std::optional<Json> group, bool createNew, int step)> loadStudio;
  // After each completed fetch: the studio takes the active group when it holds none.
  std::function<void(const Json& group)> offerGroupToStudio;
  // The studio view's content; without it the studio area stays empty.
  std::function<QWidget*()> buildStudioView;
  std::function<bool()> notificationsEnabled;
  std::function<void()> toggleNotifications;
};

// What the header shows while the studio is open: the studio's persona and eyes, and its assistant
// title (the studio title, or "IXA · " and the group name when the title is blank).
struct TeamStudioHeader {
  QString persona = QStringLiteral("chief");
  QString eyeHex = QStringLiteral("#00F2FE");
  double eyeGlow = 1.15;
  QString eyeExpression = QStringLiteral("bean");
  QString assistantTitle;
};

class TeamWorkspaceController : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kQuietRefreshMs = 4000;

  explicit TeamWorkspaceController(TeamWorkspaceOptions options, TeamWorkspaceHooks hooks = {},
                                   QObject* parent = nullptr);
  ~TeamWorkspaceController() override;

  // The opening steps: initial overview, first fetch, quiet refresh and the initial prompt.
  void start();

  // ---- State read by the views ----
  bool hasOverview() const { return _overview != nullptr; }
  // The adopted overview, or the built-in one; a reference, since it may hold a long channel.
  const Json& resolvedOverview() const;
  // The same value shared, for views that keep it while they show it.
  std::shared_ptr<const Json> sharedOverview() const;
  bool isLoading() const { return _isLoading; }
  // A quiet read of the overview is on its way.
  bool isRefreshingQuietly() const { return _quietReadInFlight; }
  // The last read of the chat found the server unreadable while it should answer: what is shown is
  // the stored chat, which may not be current, until a read succeeds.
  bool chatMayBeStale() const { return _chatMayBeStale; }
  bool isSending() const { return _isSending; }
  bool sendingInvokesIxa() const { return _sendingInvokesIxa; }
  int sendingSeconds() const { return _sendingSeconds; }
  int sendingPhraseIndex() const { return _sendingSeconds / 2; }
  bool isConfirming(qint64 messageId) const { return _confirmingMessageIds.contains(messageId); }
  bool isConfirmingAny() const { return !_confirmingMessageIds.isEmpty(); }
  QString view() const { return _view; }
  // The view on screen: non-administrators see the chat instead of the studio.
  QString shownView() const;
  QString hqTab() const { return _hqTab; }
  int studioStep() const { return _studioStep; }
  QString activePersona() const { return _activePersona; }
  QString headerEyeHex() const { return _headerEyeHex; }
  double headerEyeGlow() const { return _headerEyeGlow; }
  QString headerEyeExpression() const { return _headerEyeExpression; }
  // The header's eyes: the studio's while the studio is open, else the active group's.
  QColor headerEyeColor() const;
  QString headerPersona() const;
  double headerGlow() const;
  QString headerExpression() const;
  const TeamStudioHeader& studioHeader() const { return _studioHeader; }
  bool showPurchaseForm() const { return _showPurchaseForm; }
  bool isTraceExpanded(qint64 messageId) const { return _expandedTraceIds.contains(messageId); }
  // How much of a message's text is laid out: a first part, four times more at each "show more".
  static constexpr qsizetype kShownTextLength = 3000;
  qsizetype shownTextLength(qint64 messageId) const { return _shownTextLengths.value(messageId, kShownTextLength); }
  QString composerText() const { return _composerText; }
  QString draftFor(qint64 groupId) const { return _draftsByGroup.value(groupId); }
  bool hasDraftFor(qint64 groupId) const { return _draftsByGroup.contains(groupId); }
  bool isTeamAdmin() const;
  qint64 activeGroupId() const;
  std::optional<Json> activeGroup() const;
  bool activeGroupHasCap(const QString& key) const;
  // Whether `message` is the signed-in user's own (shown on the right).
  bool isMine(const Json& message) const;
  QString myReactionKey() const;
  const TeamWorkspaceHooks& hooks() const { return _hooks; }

  // ---- Actions ----
  QCoro::Task<void> fetchOverview(std::optional<qint64> groupId);
  QCoro::Task<void> pollQuietly();
  void switchToGroup(qint64 groupId);
  void setView(const QString& view);
  void openBoard(const QString& tab);
  void openStudio(int step, bool createNew = false);
  // Shows the studio at `step` with the fields it already holds.
  void showStudio(int step);
  void setStudioStep(int step);
  // The studio's eyes on the header, as they are being designed.
  void showStudioEyes(const QString& persona, const QString& eyeHex, double eyeGlow, const QString& eyeExpression);
  // The studio's persona, eyes and title as they are being edited; only the header follows.
  void setStudioHeader(TeamStudioHeader header);
  // After a studio save: the active persona and the header's eyes become the studio's.
  void adoptStudioLook();
  // Makes an overview from elsewhere (a group sheet's reply) the one on screen.
  void adoptOverview(Json overview);
  void adoptOverview(std::shared_ptr<const Json> overview);
  // Takes the active group's persona and eyes from the overview on screen and tells the
  // notification service which channel is open (after a group was cleared or deleted).
  void syncWithOverview();
  void setHqTab(const QString& tab);
  void setComposerText(const QString& text);
  // Puts "@ixa " in front unless the text already holds the mention.
  void addMention();
  void setShowPurchaseForm(bool show);
  void toggleTrace(qint64 messageId);
  void showMoreText(qint64 messageId);
  void choosePersona(const QString& persona);
  QCoro::Task<void> sendMessage(QString text, std::optional<Json> purchaseData = std::nullopt);
  // Checks the purchase form and sends it; false with a notice when an entry is wrong.
  bool submitPurchase(const QString& supplier, const QString& number, const QString& total);
  QCoro::Task<void> toggleReaction(Json message, QString emoji);
  QCoro::Task<void> createTaskFromMessage(Json message);
  QCoro::Task<void> confirmVoucherPreview(Json message, bool cancel);
  // What a payload card's button or row asks for, on behalf of `message`.
  void runCardAction(const Json& message, const TeamCardAction& action);
  // A link pressed on a card or the board; a notice says when the system did not open it.
  void openLink(const QString& url);
  QCoro::Task<void> addTask(QString title);
  QCoro::Task<void> updateTask(QString status, qint64 taskId);
  QCoro::Task<void> saveNote(QString text);
  QCoro::Task<void> deleteNote(qint64 noteId);
  // Sends again (or lets go) a record the server refused, named by its list and shown id.
  QCoro::Task<void> resolveSetAside(QString list, qint64 id, bool sendAgain);
  // Closing: stops the timers, forgets the open channel; later replies are dropped.
  void dispose();

  // Fixed purchase form values until edited.
  QString purchaseSupplier = QStringLiteral("Distribuidora Serrata S.A.C.");
  QString purchaseNumber = QStringLiteral("F001-004820");
  QString purchaseTotal = QStringLiteral("480.00");
  QString purchaseDescription = QStringLiteral("Reposición de mercadería e insumos");
  QString taskTitleDraft;
  QString noteDraft;

 signals:
  void changed();
  // Only the header bar changed (studio typing, eye previews): the rest of the page stays.
  void headerChanged();
  // The sending clock ticked: only the working bubble changes.
  void sendingTicked();
  void composerTextReplaced();
  void scrollToEndRequested();
  void noticeRequested(const TeamNotice& notice);
  // A notice of that text no longer holds (a task told unconfirmed is now the server's).
  void noticeWithdrawn(const QString& text);
  void closeRequested();

 private:
  void _adoptReply(const Json& reply);
  QCoro::Task<void> _tellIfNotOpened(QCoro::Task<OpenOutcome> opening);
  // Withdraws the notice of a task told unconfirmed once the overview shows it the server's.
  void _withdrawConfirmedNotice();
  // A refusal is shown and changes nothing; anything else is adopted.
  void _adoptOrTellRefusal(const Json& reply);
  void _adoptChangeOfLocalRecord(const Json& reply, qint64 recordId);
  // Says so while the team's writes wait behind one that cannot be checked, and when the local
  // store lost or could not keep the team's work, with `stale` that the chat shown may be old. A
  // quiet poll leaves the held writes out: they are told with the user's own writes, not every few
  // seconds.
  void _tellTeamWorkState(bool heldToo = true, bool stale = false);
  void _syncStateFromOverview(const Json& overview);
  void _syncOpenChannel();
  void _applyEyeTheme(const QString& persona, const QString& hex = {}, std::optional<double> glow = std::nullopt,
                      const QString& expression = {});
  void _startPollTimer();
  void _onPollTick();
  QCoro::Task<void> _readQuietly();
  bool _showsUnsentWork() const;
  void _onProfileChanged();
  QString _myDisplayName() const;

  TeamWorkspaceOptions _options;
  TeamWorkspaceHooks _hooks;
  bool _disposed = false;
  // Replaced whole at each adoption, never changed in place, so views and the service share it.
  std::shared_ptr<const Json> _overview;
  bool _isLoading = false;
  bool _chatMayBeStale = false;
  int _loadingCount = 0;
  bool _quietReadInFlight = false;
  // Finished by the read that runs after the one in flight, for those who asked meanwhile.
  std::shared_ptr<QPromise<void>> _quietReadAfter;
  bool _isSending = false;
  bool _sendingInvokesIxa = false;
  int _sendingSeconds = 0;
  QSet<qint64> _confirmingMessageIds;
  QString _view = QStringLiteral("chat");
  QString _hqTab = QStringLiteral("tasks");
  // The task last told as not confirmed by the server yet, and what it was told.
  QString _unconfirmedTask;
  QString _unconfirmedNotice;
  int _studioStep = 0;
  QString _activePersona = QStringLiteral("chief");
  QString _headerEyeHex = QStringLiteral("#00F2FE");
  double _headerEyeGlow = 1.15;
  QString _headerEyeExpression = QStringLiteral("bean");
  TeamStudioHeader _studioHeader;
  bool _showPurchaseForm = false;
  QHash<qint64, QString> _draftsByGroup;
  QSet<qint64> _expandedTraceIds;
  QHash<qint64, qsizetype> _shownTextLengths;
  QHash<qint64, int> _reactionRequestSeq;
  QString _composerText;
  // Grows with every change of group, company or establishment; a quiet refresh started under
  // another value answers for a context the user has left.
  quint64 _contextSeq = 0;
  // The context the latest overview fetch was asked under.
  quint64 _latestFetchSeq = 0;
  QString _profileScope;
  // The session the workspace was opened in; it closes when that session ends.
  quint64 _session = 0;
  ScreenTimerSlot _pollTimer;
  ScreenTimerSlot _sendingClock;
};
