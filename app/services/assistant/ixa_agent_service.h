#pragma once
// The assistant's client: questions in, chat messages out, plus the team workspace's members.
// One class split by concern over ixa_agent_service*.cpp files: state, history and the instance
// (ixa_agent_service.cpp), topic classifier (_classifier), reply text shaping (_shaping), the card
// from the reply text (_cards), the reply card reader (_reader), the question pipeline (_query),
// the Desktop Excel request (_desktop), the connection check and voucher e-mail (_connection),
// the team eye theme (_team) and the sale-voucher check (_voucher).
#include "core/json.h"
#include "models/chat_message.h"
#include "models/export_result.h"
#include "models/user_profile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

// The payment filter's result: the reply's cards (a JSON array) and the possibly shortened reply.
struct PaymentFilterResult {
  Json cards;
  QString reply;
};

class IxaAgentService {
 public:
  static IxaAgentService& instance();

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

  // Local team store per company scope.
  bool teamStoreLoaded = false;
  QMap<qint64, Json> teamConfigs;
  QMap<qint64, QList<Json>> teamGroups;
  QMap<qint64, QList<Json>> teamRoutines;
  QMap<qint64, QList<Json>> teamTasks;
  QMap<qint64, QList<Json>> teamMemories;
  // Messages of the offline team assistant for this run, all groups together.
  QList<Json> localTeamMessages;

  // Stores a non-empty server configuration for the active company's scope, then applies the
  // scope's eye theme (ixa_agent_service_team.cpp); never fails.
  QCoro::Task<void> syncCompanyTeamThemeForActiveCompany(std::optional<Json> serverConfig = std::nullopt);

  // Empties the history, forgets the data card and resets the offline team chat; keeps the
  // session fields and the last question.
  void clearHistory();
  void _appendHistoryTurn(const QString& question, const QString& answer);

  // Question pipeline; never fails, always returns a message.
  QCoro::Task<ChatMessage> query(QString text, bool isVoice, bool recordUsage = true);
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
  static PaymentFilterResult _filterPaymentCardsAndReplyIfNeeded(const QString& reply, const Json& cards,
                                                                 const QString& question);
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
  QCoro::Task<ChatMessage> _exportDataCardAtOnce(QString question, bool isVoice);
  QCoro::Task<ChatMessage> _withDesktopExport(ChatMessage answer);
  QCoro::Task<ExportResult> _exportLastDataCard();

  // Active group of the offline team assistant.
  qint64 _localActiveGroupId = 1;
};
