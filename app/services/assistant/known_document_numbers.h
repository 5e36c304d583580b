#pragma once
// The newest document number of each series the chat has seen from the server (in its answers and
// in the charges it read): a number the server's words name after a lost answer counts as new only
// when it is above every number of its series seen before, so a receipt issued earlier is never
// taken for the one a press issued.
#include "services/assistant/issued_document_reader.h"

#include <QHash>
#include <QList>
#include <QString>

class KnownDocumentNumbers {
 public:
  // Every document number `text` names.
  void noteIn(const QString& text) { note(IssuedDocumentReader::numbersIn(text)); }
  void note(const QList<IssuedDocumentReader::Number>& numbers);
  // `number` ("B001-00000231") is above every number of its series seen; false when it is no
  // document number at all.
  bool isNew(const QString& number) const;
  // What was seen in another session (see SessionEpoch) is forgotten.
  void scopeTo(quint64 session) {
    if (session != _session) clear();
    _session = session;
  }
  void clear() { _newest.clear(); }

 private:
  quint64 _session = 0;
  // Series → its highest number seen. Bounded by the series the number pattern allows.
  QHash<QString, qint64> _newest;
};
