#pragma once
// One table card of a reply, under its bubble in the chat: the title and the rows as a data table
// whose money cells stand out, in a glass card that keeps its light look in both themes. The chat
// shows a table's first rows and the count of the rest, which the panel and the exports hold.
#include "models/chat_message.h"

#include <QWidget>
#include <optional>
#include <string>

class TableInsightCard : public QWidget {
  Q_OBJECT

 public:
  explicit TableInsightCard(const InsightCardModel& card, QWidget* parent = nullptr);

  // The cell of `row` under `column` as far as the data table shows it: text as it is, numbers in
  // their default text form, an empty text for a missing key or a null value.
  static QString cellText(const Json& row, const std::string& column);
  static constexpr int kShownRows = 50;
  // The line under a table cut at kShownRows; none when every row shows.
  static std::optional<QString> restNote(qsizetype rowCount);

  // Money cells begin with "S/" at the very start.
  static bool isMoneyCell(const QString& text) { return text.startsWith(QStringLiteral("S/")); }
};
