#pragma once
// The question catalogue ordered for this user, its chips and what each chip shows, decided
// without a window.
#include "models/mascot_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace PredefinedCatalogModel {

QString allChip();
QString audioChip();

// The topic word of an entry, as the usage statistics count it: the first rule whose word is in
// the id or starts a word of the category.
QString _mapCategoryToKey(const QString& category, const QString& id);

// A copy ordered by score, highest first; equal scores keep catalogue order.
QList<PredefinedQuestionItem> sorted(const QList<PredefinedQuestionItem>& catalogue,
                                     const std::function<qint64(const QString& key)>& score);
// "Todas", "Por Audio", then each category at its first appearance.
QStringList chipLabels(const QList<PredefinedQuestionItem>& sortedCatalogue);

bool showsFrequentQuestions(const QString& chip);
// The catalogue entries a chip shows, in sorted order (none for "Por Audio").
QList<PredefinedQuestionItem> entriesFor(const QString& chip, const QList<PredefinedQuestionItem>& sortedCatalogue);
// Only "Todas" marks its first three entries.
bool isMarked(const QString& chip, int position);

}  // namespace PredefinedCatalogModel
