/*
 * Streams one HTTP body to the caller in chunks, without holding it whole, and reports how it
 * ended. run is a coroutine: ReplyActivity suspends it until the reply has data or has finished;
 * it then judges the head once, drains the bytes through onChunk and waits again. While it waits,
 * stop or a silence longer than `stallMs` can abort the reply, which finishes it and so wakes the
 * loop. Limits and callbacks that decline more data end the download from inside the loop.
 */
#include "services/update/streamed_download.h"

#include "core/app_settings.h"
#include "core/deadlines.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace {

QNetworkAccessManager& network() {
  // Never deleted, so its destructor does not run while static objects are torn down at exit.
  static QNetworkAccessManager* manager = new QNetworkAccessManager();
  return *manager;
}

constexpr qint64 kChunkBytes = 64 * 1024;

// Resumes once the reply has bytes to read or has finished (an abort finishes it too). The resume
// is queued, so the download never ends inside the emission of a signal of something it owns.
struct ReplyActivity {
  QNetworkReply* reply;
  std::shared_ptr<QList<QMetaObject::Connection>> connections = std::make_shared<QList<QMetaObject::Connection>>();

  bool await_ready() const { return reply->bytesAvailable() > 0 || reply->isFinished(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    // Both signals share one list of connections: the first to fire empties it, so the other finds
    // nothing and the coroutine is resumed once. The timer has the reply as context, so it does
    // not fire for a reply already gone.
    const auto resume = [connections = connections, waiting, reply = reply] {
      if (connections->isEmpty()) return;
      for (const auto& connection : *connections) QObject::disconnect(connection);
      connections->clear();
      QTimer::singleShot(0, reply, [waiting] { waiting.resume(); });
    };
    connections->append(QObject::connect(reply, &QNetworkReply::readyRead, reply, resume));
    connections->append(QObject::connect(reply, &QNetworkReply::finished, reply, resume));
  }
  void await_resume() const {}
};

// A header we read must be short visible ASCII; a Content-Length only digits.
std::optional<qint64> contentLengthOf(const QNetworkReply& reply, bool* malformed) {
  *malformed = false;
  if (!reply.hasRawHeader("Content-Length")) return std::nullopt;
  const QByteArray value = reply.rawHeader("Content-Length").trimmed();
  // Fifteen digits always fit a qint64; "12a" or an empty value is malformed, while an absent
  // header only means an unknown length.
  const bool digits = !value.isEmpty() && value.size() <= 15 &&
                      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    *malformed = true;
    return std::nullopt;
  }
  return value.toLongLong();
}

}  // namespace

void StreamedDownload::stop() {
  // The abort finishes the reply, which wakes run; the caller tells its cancel from a failure by
  // its own flag.
  if (_reply) _reply->abort();
}

QCoro::Task<StreamedDownloadResult> StreamedDownload::run() {
  StreamedDownloadResult result;
  const auto fail = [&](const QString& why) {
    result.outcome = StreamedDownloadResult::Outcome::Failed;
    result.failure = why;
    return result;
  };
  if (!_url.isValid() || !AppSettings::isAllowedBaseUrl(_url.toString())) {
    co_return fail(QStringLiteral("la dirección no es segura o no es válida (se requiere https)"));
  }

  QNetworkRequest request(_url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network().get(request),
                                                                [](QNetworkReply* r) { r->deleteLater(); });
  _reply = reply.get();
  // The reply is only ever aborted by us: by a silence too long or when we stop reading. Each sign
  // of life starts the wait for silence anew; once the download has ended, a wait finds nothing.
  const auto stalled = std::make_shared<bool>(false);
  // Shared, not local, because the stall callback may outlive the coroutine frame; this flag then
  // keeps it from touching the reply.
  const auto ended = std::make_shared<bool>(false);
  const int stallMs = AppSettings::instance().deadlineMs(this->stallMs);
  const std::function<void()> signOfLife =
      Deadlines::instance().start(reply.get(), _url, stallMs, [stalled, ended, r = reply.get()] {
        if (*ended) return;
        *stalled = true;
        r->abort();
      });
  // Sets the flag on every way out of run. Declared after `reply`, it is destroyed first, before
  // the reply is let go.
  const struct DownloadEnd {
    std::shared_ptr<bool> ended;
    ~DownloadEnd() { *ended = true; }
  } downloadEnd{ended};
  QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), signOfLife);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), signOfLife);

  const auto tooLarge = [&] {
    reply->abort();
    result.outcome = StreamedDownloadResult::Outcome::TooLarge;
    return result;
  };
  const auto stopped = [&] {
    reply->abort();
    result.outcome = StreamedDownloadResult::Outcome::Stopped;
    return result;
  };

  bool headSeen = false;
  while (true) {
    // A named awaiter: GCC 12 destroys a temporary one in a co_await expression twice.
    ReplyActivity activity{reply.get()};
    co_await activity;
    // Tested first, since an abort after silence also leaves a finished reply with an error and
    // would read as a lost connection.
    if (*stalled) {
      co_return fail(QStringLiteral("el servidor dejó de enviar datos durante %1 s").arg(std::max(1, stallMs / 1000)));
    }

    if (!headSeen && (reply->bytesAvailable() > 0 || reply->isFinished())) {
      result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (reply->error() == QNetworkReply::TooManyRedirectsError) {
        co_return fail(QStringLiteral("el servidor redirige la descarga una y otra vez sin entregarla"));
      }
      // No status means no HTTP answer came at all: a failed lookup, connection or TLS handshake,
      // for instance.
      if (result.httpStatus == 0) {
        co_return fail(QStringLiteral("no se pudo conectar con el servidor (%1)").arg(reply->errorString()));
      }
      if (result.httpStatus != 200) {
        // Same-origin redirects were followed already; one that still reaches us leads elsewhere.
        const bool redirected = result.httpStatus >= 300 && result.httpStatus < 400 &&
                                (reply->error() == QNetworkReply::InsecureRedirectError || reply->hasRawHeader("Location"));
        reply->abort();
        result.outcome = redirected ? StreamedDownloadResult::Outcome::RedirectRefused
                                    : StreamedDownloadResult::Outcome::HttpStatus;
        co_return result;
      }
      bool malformed = false;
      result.contentLength = contentLengthOf(*reply, &malformed).value_or(-1);
      if (malformed) co_return fail(QStringLiteral("el servidor envió una longitud no válida"));
      // Refused on the announced length alone, before any chunk is passed on; an unknown length
      // (-1) is left to the count below.
      if (limitBytes > 0 && result.contentLength > limitBytes) co_return tooLarge();
      headSeen = true;
      if (onHead && !onHead(result.contentLength)) co_return stopped();
    }

    while (reply->bytesAvailable() > 0) {
      const QByteArray chunk = reply->read(kChunkBytes);
      result.receivedBytes += chunk.size();
      // Counted before the chunk is passed on, so onChunk never gets bytes beyond the limit.
      if (limitBytes > 0 && result.receivedBytes > limitBytes) co_return tooLarge();
      if (onChunk && !onChunk(chunk)) co_return stopped();
    }

    // Only after draining: a finished reply may still hold unread bytes.
    if (reply->isFinished()) break;
  }

  // 9 of 10 announced bytes is a failure even if Qt reports no error; without a length only the
  // error below can tell.
  if (result.contentLength >= 0 && result.receivedBytes != result.contentLength) {
    co_return fail(QStringLiteral("la descarga quedó incompleta (%1 de %2 bytes)")
                       .arg(result.receivedBytes)
                       .arg(result.contentLength));
  }
  if (reply->error() != QNetworkReply::NoError) {
    co_return fail(QStringLiteral("se perdió la conexión con el servidor (%1)").arg(reply->errorString()));
  }
  result.outcome = StreamedDownloadResult::Outcome::Complete;
  co_return result;
}
