#pragma once
// A GET of an outside link that the reply cannot abuse: only https links or links on the server's
// own origin (every redirect hop too), a size cap and a deadline over the whole exchange. A body
// is handed over only when it arrived whole.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace BoundedDownload {

struct Outcome {
  // 0 when no reply arrived.
  int httpStatus = 0;
  // The whole body; empty on failure.
  QByteArray body;
  // Spanish, why nothing usable arrived; empty when a whole reply arrived (any status).
  QString error;

  bool failed() const { return !error.isEmpty(); }
};

// Whether the link may be fetched: https, or the base URL's scheme, host and port.
bool isAllowedLink(const QString& link);

QCoro::Task<Outcome> fetch(QString link, qint64 maxBytes, int designDeadlineMs);

}  // namespace BoundedDownload
