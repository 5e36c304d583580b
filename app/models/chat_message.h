#pragma once
// The records of one conversation with the assistant: messages, reply cards and topic decisions.
// Immutable values held in memory only.
#include "core/json.h"
#include "models/mascot_records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class MessageSender { user, ixa };

enum class CardType { metric, chart, table };

// The part of a topic decision kept with a reply and its cards.
struct AiDecisionMetadata {
  QString situation{};
};

// The classifier's topic decision for a question.
struct AiDecision {
  QString situation{};
  MascotState state = MascotState::idle;
  // "urgent" or "shock" make the screen show its warning state.
  QString emotion{};
  QString title{};
};

// One figure of a card; label and value are required.
struct CardItem {
  QString label{};
  QString value{};
  std::optional<QString> trend{};
  // The trend's direction; false shows it as unfavourable.
  std::optional<bool> isPositive{};
  // The number the value was written from ("S/ 21.46" shows 21.455): a file keeps the number whole.
  std::optional<double> number{};
};

// The fields InsightCardModel::copyWith may change; a field left out (or given as nullopt) keeps its current value.
struct InsightCardChanges {
  std::optional<QString> id{};
  std::optional<QString> title{};
  std::optional<QString> subtitle{};
  std::optional<QList<double>> chartPoints{};
  std::optional<QStringList> chartLabels{};
  std::optional<qsizetype> chartRest{};
  std::optional<QString> chartKind{};
  std::optional<Json> customerData{};
};

// One card of a reply; id, title and type are required. An id starting with "conv_" marks a
// conversational card without data.
struct InsightCardModel {
  QString id{};
  QString title{};
  std::optional<QString> subtitle{};
  CardType type = CardType::metric;
  QList<CardItem> items{};
  // Each row a JSON object from column title to cell value.
  std::optional<QList<Json>> tableRows{};
  std::optional<QStringList> tableColumns{};
  // The numbers cells were written from, by column title, one per row (NaN where a row's cell was
  // not written from one): a money cell shows its amount to the céntimo, a file keeps it whole.
  QHash<QString, QList<double>> tableNumbers{};
  std::optional<QList<double>> chartPoints{};
  std::optional<QStringList> chartLabels{};
  // How many groups the last chart point ("Otros") stands for; 0 when each point is one of the series.
  qsizetype chartRest = 0;
  // The chart's style as the reply names it ("bar", "line", ...).
  std::optional<QString> chartKind{};
  std::optional<AiDecisionMetadata> decisionMeta{};
  std::optional<Json> voucherData{};
  std::optional<Json> customerData{};

  using Changes = InsightCardChanges;

  InsightCardModel copyWith(const Changes& changes = {}) const;
};

// One message of the conversation; id, sender and text are required. The id is the creation time
// in epoch milliseconds as decimal text, made unique by freshId ("welcome" and "drop_<ms>" for the
// screen's own messages).
struct ChatMessage {
  QString id{};
  MessageSender sender = MessageSender::user;
  // Shown text, possibly with bold spans between double asterisks.
  QString text{};
  std::optional<QString> spokenText{};
  QList<InsightCardModel> cards{};
  bool isVoice = false;
  std::optional<AiDecisionMetadata> decisionMeta{};
  // The server charged the turn as an action it carried out (a payment, a cash movement, ...).
  bool chargedAsAction = false;
  // The server reported a charge for the turn below an action's: its word that it was a question.
  bool chargedAsQuestion = false;
  // The reply does not know whether its text was carried out (its answer was lost once it may have
  // reached the server): what the text was about stays as it was, and nothing sends it again.
  bool outcomeUnknown = false;
  // The text the user may send again with "Reintentar": one the order reader takes for a question,
  // whose answer was lost once it may have reached the server. Never sent again by itself.
  std::optional<QString> retryText{};
  // "Reintentar" was pressed: the text went again, once.
  bool retried = false;

  // An id no other message of the run has: the clock's milliseconds, or one past the last id given
  // while the clock has not moved past it.
  static QString freshId();

  // The text to read aloud: spokenText unless it is absent or blank, else text.
  QString voiceText() const;
};
