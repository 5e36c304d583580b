/*
 * Fetches a ready-made PDF through BoundedDownload and passes it on only if it looks like one.
 * Each failure ends as an empty result, so the caller needs a single test.
 */
#include "services/export/pdf_copy_download.h"

#include "core/debug_log.h"
#include "services/export/bounded_download.h"

namespace PdfCopyDownload {
namespace {

constexpr int kDeadlineMs = 10000;
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
constexpr qsizetype kMinBytes = 500;

void logFallback(const QString& error) {
  DebugLog::write(QStringLiteral("ReportExportService"), QStringLiteral("Fallback a comprobante PDF nativo"), error);
}

}  // namespace

bool isAllowedLink(const QString& link) { return BoundedDownload::isAllowedLink(link); }

QCoro::Task<std::optional<QByteArray>> fetch(QString link) {
  const BoundedDownload::Outcome outcome = co_await BoundedDownload::fetch(link, kMaxBytes, kDeadlineMs);
  if (outcome.failed()) {
    logFallback(outcome.error);
    co_return std::nullopt;
  }
  // Exactly 500 bytes is still too short; 501 is the least accepted. These rejections are not
  // logged.
  if (outcome.httpStatus != 200 || outcome.body.size() <= kMinBytes || !outcome.body.startsWith("%PDF-")) {
    co_return std::nullopt;
  }
  co_return outcome.body;
}

}  // namespace PdfCopyDownload
