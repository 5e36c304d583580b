#pragma once
// The assistant's client: questions in, chat messages out, plus the team workspace's members.
// One class split by concern over ixa_agent_service*.cpp files: state, history and the instance
// (ixa_agent_service.cpp), topic classifier (_classifier), reply text shaping (_shaping), the card
// from the reply text (_cards), the reply card reader (_reader), the question pipeline (_query),
// the Desktop Excel request (_desktop), the connection check and voucher e-mail (_connection),
// the team eye theme and local team store (_team), the sale-voucher check (_voucher), and the team
// workspace: request frame (_team_frame), local overview (_team_overview), messages (_team_chat),
// tasks and notes (_team_tasks), groups (_team_groups), automatic sends (_team_routines), the
// offline team assistant (_team_assistant, over services/team/), voucher previews (_team_vouchers)
// and the work made offline that waits for the server (_team_pending).
#include "core/json.h"
#include "models/chat_message.h"
#include "models/export_result.h"
#include "models/user_profile.h"
#include "services/assistant/known_document_numbers.h"
#include "services/team/team_exchange.h"
#include "services/team/team_outbox.h"
#include "services/team/team_outbox_overlay.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPromise>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// The payment filter's result: the reply's cards (a JSON array) and the possibly shortened reply.
struct PaymentFilterResult {
  Json cards;
  QString reply;
};

class IxaAgentService {
 public:
  static IxaAgentService& instance();

  // A local multi-step action of the assistant is pending; every mascot view hands it to its
  // painter, which leans the figure forward while it is set.
  static inline bool hasPendingLocalAction = false;

  IxaAgentService(const IxaAgentService&) = delete;
  IxaAgentService& operator=(const IxaAgentService&) = delete;

  // Conversation sent with each first attempt: {"role","text"} objects, alternating user and
  // assistant, at most 14.
  QList<Json> history;
  // The session and establishment the history belongs to; set together by the pipeline only.
  QString sessionToken;
  qint64 sessionEstablishmentId = 0;
  QString sessionEstablishmentName;
  // First card of the latest answer that holds data; the Desktop Excel request exports it.
  std::optional<InsightCardModel> lastDataCard;
  // Speech-normalised text of the latest question asked with usage recording.
  QString lastUserMessage;
  // Document numbers the server showed this session: what a lost answer's words are measured by.
  KnownDocumentNumbers knownDocuments;

  // Local team store per company scope. Loaded only once the preferences could be read; until
  // then nothing writes it. A stored text that is not a store is kept aside under a second key,
  // and the store starts from memory.
  bool teamStoreLoaded = false;
  // Said once to the user after the stored text had to be kept aside.
  std::optional<QString> takeTeamStoreNotice() { return std::exchange(_teamStoreNotice, std::nullopt); }
  // The last overview read came from the local store although the server should have answered
  // (an unreadable or oversized reply, an error): what it shows may be behind the server.
  bool lastTeamOverviewMayBeStale() const { return _lastTeamOverviewMayBeStale; }
  // The first team write in line may have reached the server, and the server's board could not be
  // read to tell: nothing after it goes until it can, so what the user writes meanwhile waits.
  bool isTeamWorkHeld() const;
  // The signed-in user's team work in this company still waits to go or to be looked up.
  bool holdsOwnTeamWork() const { return teamOutbox.holdsWaiting(_currentCompanyScopeKey(), _pendingTeamWorkAuthor()); }
  static QString teamWorkHeldText() {
    return QStringLiteral(
        "No sé si llegó un envío anterior y aún no puedo comprobarlo con el servidor: lo que escribas espera en cola "
        "hasta saberlo.");
  }
  QMap<qint64, Json> teamConfigs;
  QMap<qint64, QList<Json>> teamGroups;
  QMap<qint64, QList<Json>> teamRoutines;
  QMap<qint64, QList<Json>> teamTasks;
  QMap<qint64, QList<Json>> teamMemories;
  // Messages of the offline team assistant for this run, all groups together.
  QList<Json> localTeamMessages;
  // Work the server could not take yet, oldest first: plain messages, tasks and notes made on the
  // local path (their records carry "pending" and "pending_author" until the server accepts them),
  // and changes to tasks and notes the server holds. Each item goes out only under the session of
  // the user who made it, never under whoever signs in next.
  TeamOutbox teamOutbox;
  // The newest message id of each group's chat in any overview the server sent, by company scope
  // and group (0: the group had none): what a message written now follows, whichever group was
  // read last, and what a lost answer's look-up counts as older than the press. Kept with the
  // store, so after a restart an earlier message with the same words is still older.
  QMap<qint64, QMap<qint64, qint64>> teamNewestSeenMessages;

  // Stores a non-empty server configuration for the active company's scope, then applies the
  // scope's eye theme (ixa_agent_service_team.cpp); never fails.
  QCoro::Task<void> syncCompanyTeamThemeForActiveCompany(std::optional<Json> serverConfig = std::nullopt);

  // Empties the history, forgets the data card and resets the offline team chat; keeps the
  // session fields and the last question.
  void clearHistory();
  void _appendHistoryTurn(const QString& question, const QString& answer);
  // How much of an answer the history keeps: it goes back to the server with each question, so a
  // reply of megabytes keeps what it shows at first.
  static constexpr qsizetype kHistoryAnswerLength = 4000;
  static Json historyAnswerText(const QString& answer);
  // The same with the answer already made into its stored text (on a worker, for a long reply).
  void _appendHistoryTurnText(const QString& question, Json answerText);

  // Question pipeline; never fails, always returns a message.
  QCoro::Task<ChatMessage> query(QString text, bool isVoice, bool recordUsage = true);
  // What the user is told of a text whose answer was lost once it may have reached the server, when
  // nothing more is known of it: it was not sent again. One the order reader takes for a question
  // offers "Reintentar" (the user's own press); an order says what to check before repeating it.
  static ChatMessage lostTextReply(const QString& text, bool isVoice);
  QCoro::Task<ChatMessage> _executeCoreQuery(QString question, bool isVoice, QString rawMessage);
  static bool _isPureGreetingMessage(const QString& cleaned);

  // Connection check (completes within 4 s whatever happens) and the voucher e-mail, whose
  // result is the server's reply object or a local {"ok","code","message"} map.
  QCoro::Task<void> checkConnection();
  QCoro::Task<Json> sendVoucherEmail(QString email, qint64 saleId);

  // Topic classifier; pure.
  static QString _clean(const QString& text);
  static QString _extractCoreIntent(const QString& text);
  static AiDecision decideSituation(const QString& text);

  // Reply text shaping. The scrubber reads the profile, the last question and the history size.
  QString _sanitizeUserFacingText(const QString& text) const;
  // Throws JsonShapeError when a payment table's "rows" is not a list.
  static PaymentFilterResult _filterPaymentCardsAndReplyIfNeeded(const QString& reply, Json&& cards,
                                                                 const QString& question);
  // The reply's opening (first paragraph, first line that is not a list item), cut to two
  // sentences when it holds three or more, without bold marks: what is spoken and what the
  // floating bubble shows.
  static QString _extractSpokenSummary(const QString& reply);
  // Two decimals, thousands commas, no currency sign; throws JsonShapeError when not finite.
  static QString formatCurrency(double amount);
  static QString _formatCleanChartLabel(const QString& label);

  // Card records: from the reply's cards (throws JsonShapeError on a malformed card) and
  // from the reply text when there are none.
  QList<InsightCardModel> _parseBackendCards(const Json& cards, const AiDecisionMetadata& decisionMeta) const;
  InsightCardModel _buildLiveCardFromReply(const QString& title, const QString& reply,
                                           const AiDecisionMetadata& decisionMeta,
                                           const UserProfile& profile) const;

  // Desktop Excel request.
  static bool _hasDesktopExcelIntent(const QString& cleaned);
  static QString _stripDesktopExcelClause(const QString& question);
  static Json validateSunatVoucherData(const QString& doc, const QString& name, const QString& docType, const QList<Json>& items, double total);

  // Tests start from a fresh conversation state (the instance is never destroyed otherwise).
  void resetForTests();

 private:
  IxaAgentService();

  static QList<Json> seededTeamMessages();

  // Desktop Excel request: the export of the held data card answered at once, and the note added
  // to an answered question. The export's credit is charged only when the file was written.
  // `session` is the session the question was asked in (SessionEpoch).
  QCoro::Task<ChatMessage> _exportDataCardAtOnce(QString question, bool isVoice, quint64 session);
  QCoro::Task<ChatMessage> _withDesktopExport(ChatMessage answer, quint64 session);
  QCoro::Task<ExportResult> _exportLastDataCard(quint64 session);

  // Active group of the offline team assistant.
  qint64 _localActiveGroupId = 1;
  std::optional<QString> _teamStoreNotice;
  bool _teamStoreRefusing = false;
  bool _lastTeamOverviewMayBeStale = false;
  bool _sendingPendingTeamWork = false;
  // The round of the outbox that is out, for writes that join it; whether it stopped because the
  // server could not take an item.
  std::shared_ptr<QPromise<void>> _teamRoundDone;
  bool _teamRoundBlocked = false;
  // The unsure item the last round could not look up and stopped at (0: none).
  qint64 _teamRoundHeldBy = 0;
  // What the server said to the writes whose callers wait for it, by item.
  struct TeamWriteResult {
    // Uncertain: it may have reached the server, which could not be asked what became of it.
    enum class Outcome { Waiting, Accepted, Refused, Uncertain };
    Outcome outcome = Outcome::Waiting;
    Json reply;
    qint64 serial = 0;
    // The session it was answered in (SessionEpoch).
    quint64 session = 0;
    // Not taken, the server still answered: it was reached.
    bool serverAnswered = false;
  };
  QSet<qint64> _awaitedTeamWrites;
  QHash<qint64, TeamWriteResult> _teamWriteResults;
  // The overview the server sent last, with the fields it was asked with: a refresh whose body is
  // byte for byte the same is answered from it without reading the body again. `shown` is what the
  // workspace was given for it under `overlay`; while the waiting work is the same, a refresh hands
  // out that very value.
  struct LastTeamOverview {
    qint64 scope;
    Json fields;
    QByteArray bodyHash;
    std::shared_ptr<const Json> reply;
    TeamOutboxOverlay overlay = {};
    std::shared_ptr<const Json> shown = {};
  };
  std::optional<LastTeamOverview> _lastTeamOverview;
  // Notes the chat a reply of the server carries: its `active_group_id`, else `askedGroup`.
  void _noteSeenTeamMessages(qint64 scope, const Json& reply, qint64 askedGroup);

  // ---- Team workspace. Every operation answers with a map: the server's reply on success, a
  // refusal ({"ok": false, "message"}) when the server clearly said no, else the local path's
  // answer of the same form. ----
 public:
  // The design of one group as the group studio saves it.
  struct TeamGroupDesign {
    qint64 groupId = 0;
    QString name;
    QString description;
    QString agentPersona;
    QString groupType;
    QString colorHex;
    QString eyeColorHex;
    double eyeGlowIntensity = 1.15;
    QString eyeExpression;
    QString nameStyle;
    QString iconEmoji;
    QString ixaCustomTitle;
    bool autoEnabled = false;
    QString autoScheduleLabel;
    QString autoPromptCommand;
    bool isCompanyPrimary = false;
  };
  // One automatic send as its sheet saves it.
  struct TeamRoutineDraft {
    QString eventKey;
    qint64 groupId = 0;
    bool isActive = false;
    QString promptCommand;
    QString scheduleFreq;
    QString scheduleTime;
    QString title;
    QString triggerMode;
    QString agentPersona = QStringLiteral("chief");
    qint64 routineId = 0;
  };

  QCoro::Task<Json> pollTeamSummary();
  // The overview shared, never copied: a refresh that brings nothing new hands out the same value.
  QCoro::Task<std::shared_ptr<const Json>> fetchTeamOverview(std::optional<qint64> groupId = std::nullopt);
  QCoro::Task<Json> sendTeamMessage(qint64 groupId, bool invokeIxa, QString message,
                                    std::optional<Json> purchaseData = std::nullopt);
  // Sends a command to the server only: without it nothing is posted, answered or queued (a
  // preview made offline is confirmed this way).
  QCoro::Task<Json> sendTeamCommandOnline(qint64 groupId, QString command);
  QCoro::Task<Json> reactTeamMessage(qint64 currentUserId, QString emoji, qint64 groupId, qint64 messageId);
  static Json normalizeTeamReactions(const Json& raw);
  QCoro::Task<Json> clearTeamGroupChat(bool deleteFiles, qint64 groupId);
  QCoro::Task<Json> saveTeamTask(QString assigneePersona, qint64 groupId, QString title, qint64 sourceMessageId = 0);
  QCoro::Task<Json> updateTeamTask(QString status, qint64 taskId);
  QCoro::Task<Json> saveTeamMemory(QString memoryText);
  QCoro::Task<Json> deleteTeamMemory(qint64 memoryId);
  // Work the server refused, as a list of an overview shows it ("messages", "tasks" or
  // "memories", the shown id): sent again after what waits, or let go (a record made here goes too).
  QCoro::Task<void> resolveSetAsideTeamWork(QString list, qint64 shownId, bool sendAgain);
  QCoro::Task<Json> saveTeamGroup(TeamGroupDesign design);
  QCoro::Task<Json> saveTeamGroupPermissions(QString accessMode, QList<qint64> allowedUserIds, Json capabilities,
                                             qint64 groupId);
  QCoro::Task<Json> deleteTeamGroup(bool deleteFiles, qint64 groupId);
  QCoro::Task<Json> saveTeamRoutine(TeamRoutineDraft draft);
  QCoro::Task<Json> toggleTeamRoutine(qint64 routineId, bool deleteRoutine = false, bool isActive = false);
  QCoro::Task<Json> runTeamRoutineNow(QString eventKey, qint64 groupId, QString promptCommand, qint64 routineId,
                                      QString triggerMode);
  // Issues (or with `cancel` discards) a sale-voucher preview posted in the team chat. Only the
  // server issues: without it a preview stays a preview and nothing is charged.
  QCoro::Task<Json> confirmTeamVoucherPreview(bool cancel, qint64 groupId, qint64 messageId, qint64 salePrevId);
  QCoro::Task<Json> _confirmLocalTeamVoucherPreview(bool cancel, qint64 groupId, qint64 messageId, qint64 salePrevId);

  static bool isTeamRoleAdmin(const QString& role);
  bool isCurrentUserTeamAdmin() const;
  static Json normalizeGroupCapabilities(const Json& raw);
  // "#RRGGBB" (opaque) or "#AARRGGBB"; anything else gives the fallback.
  static QColor parseHexColor(const QString& text, QColor fallback = QColor(0x00, 0xF2, 0xFE));
  // Puts the configuration's eye look on every mascot unless its auto-sync switch is off.
  void applyCompanyIxaThemeFromMap(const Json& config);

  // Local team store (ixa_agent_service_team.cpp): one load per run, rewritten whole.
  QCoro::Task<void> _ensureLocalTeamStoreLoaded();
  QCoro::Task<void> _persistLocalTeamStore();
  qint64 _currentCompanyScopeKey() const;
  Json _defaultCompanyIxaConfigFor(qint64 scope) const;

  // Local overview and the company lists it seeds (ixa_agent_service_team_overview.cpp).
  Json _buildLocalTeamOverview(std::optional<qint64> groupId = std::nullopt);
  Json _buildLocalLibraryItems(qint64 scope);
  static Json _buildLocalTasksSummary(const QList<Json>& tasks);
  QList<Json>& _ensureCompanyLocalGroups(qint64 scope);
  QList<Json>& _ensureCompanyLocalRoutines(qint64 scope);
  QList<Json>& _ensureCompanyLocalTasks(qint64 scope);
  QList<Json>& _ensureCompanyLocalMemories(qint64 scope);
  // Copies a server overview's configuration, groups, routines, tasks and notes into the store.
  void _syncLocalFromOverviewPayload(const Json& overview);

  // The offline team chat: records the message and answers "@ixa" commands locally.
  // `waitingSerial`: the outbox item of a plain message that waits for the server; its bubble shows
  // as not sent yet. `serverAnswered`: the server was reached and did not take the message.
  QCoro::Task<Json> _processLocalTeamMessage(qint64 groupId, bool invokeIxa, QString text,
                                             std::optional<Json> purchaseData,
                                             std::optional<qint64> waitingSerial = std::nullopt,
                                             bool serverAnswered = false);

  qint64 localActiveGroupId() const { return _localActiveGroupId; }
  void setLocalActiveGroupId(qint64 groupId) { _localActiveGroupId = groupId; }

 private:
  // The common frame of every team operation except the reads' local answers: waits for nothing,
  // sends `fields` after action_type and establishment_id when the session may reach the server.
  // `establishmentId`: the branch the work was made in, when it is not the current one.
  QCoro::Task<TeamExchange> _teamExchange(TeamCall call, Json fields,
                                          std::optional<qint64> establishmentId = std::nullopt);
  static TeamCall _teamOverviewCall();
  // Takes in the credit figures `holder` carries, unless the session they were asked in has ended.
  QCoro::Task<void> _syncTeamCredits(const Json& holder, quint64 session);
  // A change through the outbox, after what waits: the server's reply (mirrored) on success, its
  // refusal, or nothing when the local path must answer.
  QCoro::Task<std::optional<Json>> _teamChange(TeamCall call, Json fields, TeamMirror mirror, TeamChangeEffect effect);
  // The body keys of the calls that carry the user's work, shared with the pending work.
  static Json _teamMessageFields(qint64 groupId, const QString& message, const QString& senderName,
                                 const QString& senderRole, bool invokeIxa);
  static Json _teamTaskFields(qint64 groupId, const QString& title, const QString& status, const QString& persona,
                              qint64 sourceMessageId, const QString& senderName);
  static Json _teamMemoryFields(const QString& text, const QString& senderName);
  // The outbox item of a chat message typed now (a command is live only).
  TeamOutboxItem _teamMessageItem(qint64 groupId, bool invokeIxa, const QString& message,
                                  const std::optional<Json>& purchaseData) const;
  // Copies what a successful change answered into the store (overview, else the named list).
  QCoro::Task<void> _mirrorTeamChange(const Json& reply, TeamMirror mirror);
  // A change kept only on this machine cannot be shown as saved while a real session is offline:
  // the change's exchange, or this refusal ("Sin conexión: no se guardó el cambio") when the
  // server could not be reached; nothing when the session never reaches a server.
  QCoro::Task<std::optional<Json>> _teamChangeOrRefuseOffline(TeamCall call, Json fields, TeamMirror mirror,
                                                              TeamChangeEffect effect);
  static Json _offlineTeamRefusal();
  // What became of a live item whose answer was lost: told (its exchange now says it), or still
  // unknown, the server read without showing it (it may still arrive) or not read at all.
  enum class LostTeamOrder { Told, NotSeenYet, Unread };
  // A live item (a command or a change) went out and its answer was lost: the server's overview says
  // whether it holds it. Held: `exchange` becomes the success it was. Not held, where the overview
  // can show that kind of effect: `exchange` becomes a refusal that says so. Unknown when the
  // server could not tell (a command's work, which its message missing does not show, or one that
  // may still be at it), so nothing may be sent or done here in its place.
  QCoro::Task<LostTeamOrder> _resolveLostTeamOrder(const TeamOutboxItem& item, const Json& record, TeamExchange& exchange);
  QCoro::Task<std::optional<bool>> _lookUpLostTeamOrder(TeamOutboxItem item, Json record, std::shared_ptr<Json> overview);
  // The messages of a group the workspace was last shown, as the server sent them.
  QList<Json> _lastShownTeamMessages(qint64 groupId) const;
  // The newest message id of a group seen in any read of its chat in this company (0: the group had
  // none); none when no read of it worked. A message newer than it was written after.
  std::optional<qint64> _newestTeamMessageId(qint64 groupId) const;
  // The same, read from the server when the chat was not shown; none when it cannot be read.
  QCoro::Task<std::optional<qint64>> _teamMessageBaseline(qint64 groupId);
  // Sends the signed-in user's outbox for the current company in order: an accepted item leaves,
  // a refused one is set aside with the server's words, and the first one the server cannot take
  // stops the round, as does a change of session; true when anything was accepted.
  QCoro::Task<bool> _sendPendingTeamWork();
  // The one road of a team write: `item` joins the outbox under the company, branch and user of
  // now, after everything that waits, and the round sends it; the server's word on it, or Waiting
  // when it stays queued (a command then leaves: it is answered here instead).
  QCoro::Task<TeamWriteResult> _teamWrite(TeamOutboxItem item);
  // Whether a change of the server's record `id` waits in the outbox (refused ones aside).
  bool _waitsInOutbox(TeamOutboxItem::Kind kind, qint64 scope, qint64 id) const;
  // The server's task `id` as it stands before a change of it made now; null when unknown.
  Json _serverTaskBefore(qint64 scope, qint64 id);
  // `_teamWrite` for a session that reaches the server; Waiting, and nothing sent, for one that never does.
  QCoro::Task<TeamWriteResult> _teamWriteWhenReachable(TeamOutboxItem item);
  // Whether the server holds what `item` made (it went out and no answer came): the id of its copy,
  // 0 when it holds none, nothing when the server could not be asked. `overview` gets the overview read.
  QCoro::Task<std::optional<qint64>> _lookUpTeamItem(const TeamOutboxItem& item, const Json& record, Json* overview);
  // A message, task or note set aside as perhaps arrived, and the record it shows.
  const Json* _unsureSetAsideRecord(const TeamOutboxItem& item);
  // Lets go of every one of them `overview` (the server's) holds: its copy is shown instead. So
  // too a status change or deletion set aside as perhaps arrived, once `overview` shows it made.
  void _resolveSetAsideFrom(const Json& overview);
  // Gives a command that has none the bubble it is shown by, where it was written.
  void _showCommandOf(TeamOutboxItem& item);
  // Turns a routine's run whose outcome is unknown into its command, set aside in the chat as one
  // that may have run, until the server shows its run or the user lets it go.
  void _keepRunAside(TeamOutboxItem& item);
  // Lets go of `item` and the record made here that showed it.
  void _dropSetAside(const TeamOutboxItem& item);
  // A status change or deletion of a record the server holds, through the outbox: the server's
  // reply or refusal, nothing when it waits (the caller then changes the local copy).
  // A task or note made here, marked as waiting and shown first in its list, through the outbox:
  // the server's reply or refusal (a refused record leaves the list), nothing while it waits.
  QCoro::Task<std::optional<Json>> _teamWriteOfLocalRecord(TeamOutboxItem::Kind kind, Json& record);
  QCoro::Task<std::optional<Json>> _teamChangeOfServerRecord(TeamOutboxItem::Kind kind, qint64 id, QString status);
  // The server's chat read last in this company, with the work still waiting here over it; none
  // before one was read.
  std::optional<Json> _lastTeamChatWithOutbox() const;
  // Takes the tasks and notes of a team write's successful reply in `scope` into the chat read
  // last, so a later answer that never came is shown over the server's newest lists.
  void _keepNewestTeamBoard(const Json& reply, qint64 scope);
  // What the workspace shows after a write that waits here: for a session that reaches the server
  // the server's chat of `groupId` read last (never the local one in its place), else the local one.
  Json _teamChatAfterWaitingWrite(qint64 groupId);
  // The reply a write's caller hands on: the server's (with what still waits shown), its refusal
  // (one that may have been carried out with the chat as it is now), or nothing while the write waits.
  std::optional<Json> _serverWordOn(const TeamWriteResult& written) const;
  // A record made here is deleted: its creation never goes, or (on its way) its server copy follows.
  void _dropLocalRecordOfOutbox(TeamOutboxItem::Kind kind, qint64 scope, qint64 localId);
  // A chat message of the signed-in user as the timeline shows it, typed now.
  Json _teamMessageBubble(qint64 groupId, const QString& text, bool mentionsIxa) const;
  // A message the assistant must answer: called, a purchase voucher, or "@ixa" in it (written in
  // any way a server may still read as a call).
  static bool _callsTeamAssistant(bool invokeIxa, const QString& text, const std::optional<Json>& purchaseData);
  // The outbox's items read back after a restart: its messages rejoin the offline chat, and
  // records a former version marked as pending get their items.
  void _restoreTeamOutbox();
  // An overview as the workspace shows it: the records made here and not on the server yet
  // (ids below 0, so no server id is mistaken for one), changes still waiting and what was
  // refused, marked. `fromServer`: the overview is the server's, which knows none of them.
  Json _withOutbox(Json overview, bool fromServer) const;
  // What the waiting work of the current company shows on an overview.
  TeamOutboxOverlay _teamOutboxOverlay() const;
  // A server overview as the workspace shows it, shaped on a worker; the one shown last time when
  // it is the same overview under the same waiting work.
  QCoro::Task<std::shared_ptr<const Json>> _shownTeamOverview(std::shared_ptr<const Json> overview);
  Json _withOutboxInReply(Json reply) const;
  // The record `id` names in a task or note list: one the server holds first, else one made
  // here; an id below 0 names only one made here.
  static Json* _teamRecord(QList<Json>& records, qint64 id, bool* localOnly);
  // Work waiting on this machine belongs to its author: another user signed in here neither sees
  // nor changes it. True for a record the server holds.
  static bool _isOwnTeamWork(const Json& record);
  static QList<Json> _withoutOthersTeamWork(const QList<Json>& records);
  // Marks a record made on the local path as waiting for the server, on behalf of the signed-in user.
  static void _markPendingTeamRecord(Json& record);
  // Whose pending work the current session may send.
  static QString _pendingTeamWorkAuthor();
  // The offline chat as the signed-in user in the current company may see it: a message still
  // waiting for the server shows only to its author, in its company.
  QList<Json> _visibleLocalTeamMessages() const;
  // Whether the session could reach the server (so local work is worth keeping as pending).
  static bool _teamSessionMayReachServer();
  // The rewrite itself; errors stay silent and memory stays ahead of the stored text.
  void _writeLocalTeamStore();
  // Appends a message to the offline chat with the next free id.
  Json _appendLocalTeamMessage(Json message);
};
