#pragma once
// What is asked most on this computer: a count per topic and a short list of frequent questions,
// spoken ones weighing double. A value; the profile service holds, stores and announces it.
#include "core/json.h"
#include "models/ordered_map.h"

#include <QList>
#include <QString>

class UsageStatistics {
 public:
  static constexpr qsizetype kMaxQuestions = 12;
  static constexpr qsizetype kMaxQuestionLength = 130;

  // Topic key -> count, in the order topics first appeared.
  OrderedMap<QString, qint64> categoryUsage;
  // Frequent questions ({"text","situation","count","isVoice","lastAt"}), heaviest first.
  QList<Json> voiceQueries;

  // The stored form; a text that is not a JSON object gives empty statistics. An entry stored by a
  // version that kept every question is dropped when its wording is one of the known orders.
  static UsageStatistics fromStoredText(const QString& text);
  static UsageStatistics fromJson(const Json& stored);
  Json toJson() const;

  // A question asked, counted under its topic; false when it was empty or too long.
  bool countTopic(bool isVoice, const QString& text, const QString& situation);
  // A question the server answered plainly and charged as one joins the frequent questions; false
  // when it was empty or too long, a typed newcomer to a full list, or an order in the order
  // reader's words (which may refuse a text, never keep one).
  bool keepQuestion(bool isVoice, const QString& text, const QString& situation, qint64 nowMs);
  // A question that acted leaves them: one tap would do it again. False when it was not there.
  bool forgetQuestion(const QString& text);

  // Orders in the wording the forms and most users give them.
  static bool isActingCommand(const QString& text);

  qint64 countOf(const QString& category) const;
  // Spoken questions first, else any recorded, else the starter questions for `role`.
  QList<Json> topQuestions(const QString& role) const;
  QString primaryUsageSummary(const QString& role) const;

  // The form two questions are compared in: case, question marks and spacing do not count.
  static QString matchingForm(const QString& text);
  // An entry's count as a whole number; 1 when missing or unreadable.
  static qint64 entryCount(const Json& entry);
};
