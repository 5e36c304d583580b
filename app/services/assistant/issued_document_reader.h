#pragma once
// Which document the server's own words say it issued, for an order whose answer the chat could
// not use (a 500 after the work was done, a PHP warning before the JSON, an empty reply): the
// document number of a receipt card, or one the reply, message or plain text says was issued.
// A number the user's own order names is an echo, not evidence, and so is one named in a sentence
// that says something failed. Linear in the body.
#include "core/json.h"
#include "services/assistant/ixa_agent_service_reply.h"

#include <QList>
#include <QString>
#include <optional>

class IssuedDocumentReader {
 public:
  // A document number read: its series in capitals and its number without leading zeros.
  struct Number {
    QString series;
    qint64 value = 0;
  };

  // The series-number issued ("B001-00000231"), from the answer's JSON `data` or, when it is not
  // JSON, its text `body`; empty when the server's words name none. `order` is the user's text.
  static QString read(const Json& data, const QString& body, const QString& order, const ReplyScrub& scrub);

  // The JSON object a body ends with after a prefix such as a PHP warning; nullopt when none.
  static std::optional<Json> objectAfterPrefix(const QString& body);

  // The number a text says was issued, unless `order` names it too; empty when none.
  static QString issuedIn(const QString& text, const QString& order);

  // Every document number in the server's form that `text` names, whatever it says of it.
  static QList<Number> numbersIn(const QString& text);
};
