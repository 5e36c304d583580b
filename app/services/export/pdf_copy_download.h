#pragma once
// Downloads the platform's own PDF of a sale document. Only https links or links on the server's
// own origin are fetched, within 10 s and 16 MB, and only a body that starts with "%PDF-" counts.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace PdfCopyDownload {

// Whether the link may be fetched: https, or the base URL's scheme, host and port.
bool isAllowedLink(const QString& link);

// The PDF's bytes, or none (a refused answer, a failure or a link that is not allowed; failures
// and refused links are logged).
QCoro::Task<std::optional<QByteArray>> fetch(QString link);

}  // namespace PdfCopyDownload
