/*
 * Downloads a link into memory under a size limit and a deadline. fetch() checks the link, starts
 * the request and waits; meanwhile the redirect, progress and deadline handlers may each set a
 * flag and abort the reply. After the wait the flags are read first, then status and error, and
 * last the body is taken, joined on a pool thread and compared with the announced length.
 */
#include "services/export/bounded_download.h"

#include "core/app_settings.h"
#include "core/deadlines.h"
#include "services/session/reply_pieces.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace BoundedDownload {
namespace {

// Created at the first call and never deleted. A QNetworkAccessManager belongs to the thread that
// made it, so fetch() must always be called from that same thread.
QNetworkAccessManager& network() {
  static QNetworkAccessManager* manager = new QNetworkAccessManager();
  return *manager;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool allowedUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  const QString base = AppSettings::instance().baseUrl();
  // A scheme other than https passes only for the configured server itself; with no base URL set,
  // https alone is accepted.
  return !base.isEmpty() && sameOrigin(url, QUrl(base));
}

Outcome failure(const QString& error) {
  Outcome outcome;
  outcome.error = error;
  return outcome;
}

}  // namespace

bool isAllowedLink(const QString& link) { return allowedUrl(QUrl(link, QUrl::StrictMode)); }

QCoro::Task<Outcome> fetch(QString link, qint64 maxBytes, int designDeadlineMs) {
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) co_return failure(QStringLiteral("enlace no válido"));
  if (!allowedUrl(url)) {
    co_return failure(QStringLiteral("enlace no permitido (") + url.scheme() + QStringLiteral("://") + url.host() + u')');
  }

  QNetworkRequest request(url);
  // With this policy Qt holds each redirect until redirectAllowed is emitted, so the handler below
  // can test every target before it is requested.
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
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, &tooLarge](qint64 received, qint64 total) {
    // The total is -1 while the size is unknown, and then the bytes received decide alone; an
    // announced size over the limit stops the download early.
    if (received > maxBytes || total > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  const int deadlineMs = AppSettings::instance().deadlineMs(designDeadlineMs);
  Deadlines::instance().start(reply, url, deadlineMs, [reply, &timedOut] {
    if (reply->isFinished()) return;
    timedOut = true;
    reply->abort();
  });
  // Kept until the body is taken off it, turns of the event loop after it finished.
  QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> owned(reply);
  co_await qCoro(reply).waitForFinished();

  // The flags come before the error check because abort() leaves a cancellation error on the
  // reply, which would hide the real cause.
  if (timedOut) co_return failure(QStringLiteral("sin respuesta completa en ") + QString::number(deadlineMs) + QStringLiteral(" ms"));
  if (tooLarge) co_return failure(QStringLiteral("el archivo supera ") + QString::number(maxBytes / (1024 * 1024)) + QStringLiteral(" MB"));
  if (refusedRedirect) co_return failure(QStringLiteral("redirección no permitida"));
  Outcome outcome;
  outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Errors below 100 are the connection's own: a reply cut short is never taken as a whole one.
  const QNetworkReply::NetworkError error = reply->error();
  // HTTP errors such as 404 have Qt codes above this bound, so they are returned with their status
  // and body, not as a failure.
  if (outcome.httpStatus == 0 || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)) {
    co_return failure(reply->errorString());
  }
  // Read now, since the reply is released before the body is joined.
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  // Named tasks and futures: GCC 12 mishandles temporaries inside a co_await.
  QCoro::Task<QList<QByteArray>> taking = ReplyPieces::take(reply);
  QList<QByteArray> pieces = co_await taking;
  owned.reset();
  const QFuture<QByteArray> joining =
      QtConcurrent::run([pieces = std::move(pieces)]() mutable { return ReplyPieces::joined(std::move(pieces)); });
  QByteArray body = co_await joining;
  // Without a Content-Length header there is nothing to compare, and the body is accepted as
  // received.
  if (announced.isValid() && announced.toLongLong() != body.size()) co_return failure(QStringLiteral("descarga incompleta"));
  outcome.body = std::move(body);
  co_return outcome;
}

}  // namespace BoundedDownload
