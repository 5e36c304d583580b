#include "services/export/pdf_copy_download.h"

#include "core/app_settings.h"
#include "core/debug_log.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace PdfCopyDownload {
namespace {

constexpr int kDeadlineMs = 10000;
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
constexpr qsizetype kMinBytes = 500;

QNetworkAccessManager& network() {
  static QNetworkAccessManager* manager = new QNetworkAccessManager();
  return *manager;
}

void logFallback(const QString& error) {
  DebugLog::write(QStringLiteral("ReportExportService"), QStringLiteral("Fallback a comprobante PDF nativo"), error);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool allowedUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  const QString base = AppSettings::instance().baseUrl();
  return !base.isEmpty() && sameOrigin(url, QUrl(base));
}

}  // namespace

bool isAllowedLink(const QString& link) { return allowedUrl(QUrl(link, QUrl::StrictMode)); }

QCoro::Task<std::optional<QByteArray>> fetch(QString link) {
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) {
    logFallback(QStringLiteral("enlace no válido"));
    co_return std::nullopt;
  }
  if (!allowedUrl(url)) {
    logFallback(QStringLiteral("enlace no permitido (") + url.scheme() + QStringLiteral("://") + url.host() + u')');
    co_return std::nullopt;
  }

  QNetworkRequest request(url);
  // Every hop of a redirect must meet the same rule as the link itself.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  QNetworkReply* reply = network().get(request);
  bool timedOut = false;
  bool tooLarge = false;
  bool refusedRedirect = false;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refusedRedirect](const QUrl& target) {
    if (allowedUrl(target)) {
      emit reply->redirectAllowed();
    } else {
      refusedRedirect = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
    if (received > kMaxBytes || total > kMaxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QTimer* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  timer->start(AppSettings::instance().deadlineMs(kDeadlineMs));
  co_await qCoro(reply).waitForFinished();
  timer->stop();
  reply->deleteLater();

  if (timedOut) {
    logFallback(QStringLiteral("sin respuesta completa en ") + QString::number(AppSettings::instance().deadlineMs(kDeadlineMs)) +
                QStringLiteral(" ms"));
    co_return std::nullopt;
  }
  if (tooLarge) {
    logFallback(QStringLiteral("la copia supera 16 MB"));
    co_return std::nullopt;
  }
  if (refusedRedirect) {
    logFallback(QStringLiteral("redirección no permitida"));
    co_return std::nullopt;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0) {
    logFallback(reply->errorString());
    co_return std::nullopt;
  }
  const QByteArray body = reply->readAll();
  if (status != 200 || body.size() <= kMinBytes || !body.startsWith("%PDF-")) co_return std::nullopt;
  co_return body;
}

}  // namespace PdfCopyDownload
