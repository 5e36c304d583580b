#pragma once
// The ready-made questions the user can pick instead of typing; some chips show a current figure
// of the sample business data, so the list is built afresh at every read.
#include "models/mascot_records.h"

#include <QList>
#include <QString>

struct SampleBusinessSet;

namespace PredefinedQuestionCatalogue {

// The 29 entries in their fixed order, with the figures of `set` and the establishment's name in
// the point-of-sale category.
QList<PredefinedQuestionItem> build(const QString& establishmentName, const SampleBusinessSet& set);

}  // namespace PredefinedQuestionCatalogue
