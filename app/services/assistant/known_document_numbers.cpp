/*
 * Raises a maximum per series as numbers are noted, then compares a single candidate with it.
 */
#include "services/assistant/known_document_numbers.h"

#include <algorithm>

void KnownDocumentNumbers::note(const QList<IssuedDocumentReader::Number>& numbers) {
  for (const IssuedDocumentReader::Number& number : numbers) {
    // An unseen series starts at 0, because QHash's operator[] inserts a value-initialised entry.
    qint64& newest = _newest[number.series];
    newest = std::max(newest, number.value);
  }
}

bool KnownDocumentNumbers::isNew(const QString& number) const {
  const QList<IssuedDocumentReader::Number> read = IssuedDocumentReader::numbersIn(number);
  // Text naming several numbers is refused too.
  if (read.size() != 1) return false;
  const auto seen = _newest.constFind(read.first().series);
  return seen == _newest.constEnd() || read.first().value > *seen;
}
