#include "services/session/backend_request.h"

#include "core/app_settings.h"
#include "core/deadlines.h"
#include "core/debug_log.h"
#include "core/ecma_pattern.h"
#include "core/worker_freed.h"
#include "services/session/bounded_inflate.h"
#include "services/session/reply_pieces.h"
#include "services/session/session_epoch.h"
#include "services/session/session_refusal.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoreApplication>
#include <QThread>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace {

// Orders, the user's reads and background reads each have their own managers. Each manager has
// its own connections and network thread, where a reply's headers are parsed; megabytes of them
// take seconds and cannot be cut. A request takes a manager with nothing in flight, so such a reply
// holds up only itself: no poll holds up an order, and no order or question holds up the next.
enum class Lane { order, read, background };

class NetworkLane {
 public:
  QNetworkAccessManager* take() {
    Manager* chosen = nullptr;
    for (Manager& manager : _managers) {
      if (!chosen || manager.inFlight < chosen->inFlight) chosen = &manager;
    }
    // Beyond a few at once the requests share: each new manager is one more thread.
    if (!chosen || (chosen->inFlight > 0 && _managers.size() < kMostManagers)) {
      // The application owns its managers and ends them while it ends; the lane then forgets them.
      QCoreApplication* application = QCoreApplication::instance();
      auto* network = new QNetworkAccessManager(
          application && application->thread() == QThread::currentThread() ? application : nullptr);
      QObject::connect(network, &QObject::destroyed, [this, network] {
        std::erase_if(_managers, [network](const Manager& manager) { return manager.network == network; });
      });
      _managers.push_back({network, 0});
      chosen = &_managers.back();
    }
    ++chosen->inFlight;
    return chosen->network;
  }
  void give(QNetworkAccessManager* network) {
    for (Manager& manager : _managers) {
      if (manager.network == network) --manager.inFlight;
    }
  }

 private:
  static constexpr size_t kMostManagers = 4;
  struct Manager {
    QNetworkAccessManager* network;  // lives as long as the application, as its connections do
    int inFlight;
  };
  std::deque<Manager> _managers;
};

NetworkLane& networkLane(Lane lane) {
  static NetworkLane orders, reads, background;
  return lane == Lane::order ? orders : lane == Lane::read ? reads : background;
}

// A manager held for one exchange, given back however the exchange ends.
class LaneLease {
 public:
  explicit LaneLease(Lane lane) : _lane(networkLane(lane)), _network(_lane.take()) {}
  ~LaneLease() { _lane.give(_network); }
  LaneLease(const LaneLease&) = delete;
  LaneLease& operator=(const LaneLease&) = delete;
  QNetworkAccessManager& network() const { return *_network; }

 private:
  NetworkLane& _lane;
  QNetworkAccessManager* _network;
};

// Errors below 100 are the connection's own (refused, closed early, aborted by our deadline);
// the higher ones come with an HTTP status and a body worth reading.
bool isTransportError(QNetworkReply::NetworkError error) {
  return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// The connection was never made, or broke before a byte of the request could go: the server
// cannot have taken it.
bool neverConnected(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
      return true;
    default:
      return false;
  }
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

// The decoder of the character set a reply declares, when its body is read by that; none reads it
// as UTF-8.
std::optional<QStringDecoder> declaredDecoder(const QByteArray& contentType, bool byDeclaredCharset) {
  if (!byDeclaredCharset) return std::nullopt;
  const int at = contentType.toLower().indexOf("charset=");
  if (at < 0) return std::nullopt;
  QByteArray charset = contentType.mid(at + 8);
  const int end = charset.indexOf(';');
  if (end >= 0) charset.truncate(end);
  charset = charset.trimmed();
  if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2) charset = charset.mid(1, charset.size() - 2);
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid()) return std::nullopt;
  return decoder;
}

// How a reply's body is read: its declared type and encoding, and what bounds it.
struct BodyForm {
  QByteArray contentType;
  QByteArray contentEncoding;
  bool byDeclaredCharset = false;
  QByteArray knownHash;
  qint64 cap = 0;
};

// What the worker makes of a body: its hash and, unless it is the known one, its parsed value.
struct ReadBody {
  QByteArray hash;
  bool unchanged = false;
  // Inflated past the cap.
  bool tooLarge = false;
  std::optional<Json> value;
  // The decoded body, kept only when it is not JSON.
  QString text;
};

// Units of a body's start where warnings before its JSON are looked for: a few lines, never the body.
constexpr qsizetype kWarningsLength = 16 * 1024;

// The warnings, notices and deprecation notes a PHP server prints before its script's own output,
// as HTML ("<br />\n<b>Warning</b>:  … on line <b>12</b><br />\n") or as plain lines ("PHP
// Notice:  …"), each up to its line's end. An error that stops the script is none of them.
const QRegularExpression& serverWarnings() {
  static const QRegularExpression pattern = EcmaPattern::compile(
      QStringLiteral("^(?:[ \\t\\r\\n]*(?:<br ?/?>[ \\t\\r\\n]*)?(?:<b>)?(?:PHP )?(?:Warning|Notice|Deprecated|Strict Standards)"
                     "(?:</b>)?:[^\\n]*\\n)+"));
  return pattern;
}

// The JSON value a body holds after a server's warnings, when what follows them parses whole.
std::optional<Json> afterServerWarnings(const QString& text) {
  const QRegularExpressionMatch warnings = serverWarnings().match(QStringView(text).left(kWarningsLength));
  if (!warnings.hasMatch()) return std::nullopt;
  return JsonValues::parse(text.mid(warnings.capturedEnd()));
}

ReadBody readBody(QList<QByteArray> pieces, const BodyForm& form) {
  ReadBody body;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QByteArray& piece : pieces) hash.addData(piece);
  body.hash = hash.result();
  body.unchanged = !form.knownHash.isEmpty() && body.hash == form.knownHash;
  if (body.unchanged) return body;
  QByteArray bytes = ReplyPieces::joined(std::move(pieces));
  const QByteArray encoding = form.contentEncoding.trimmed().toLower();
  if (!encoding.isEmpty() && encoding != "identity") {
    if (!BoundedInflate::reads(encoding)) return body;
    BoundedInflate::Inflated inflated = BoundedInflate::inflate(bytes, form.cap);
    body.tooLarge = inflated.tooLarge;
    if (!inflated.bytes) return body;
    bytes = std::move(*inflated.bytes);
  }
  std::optional<QStringDecoder> declared = declaredDecoder(form.contentType, form.byDeclaredCharset);
  if (!declared) {
    // Parsed from the bytes: a wide copy of megabytes would sit beside the value being built.
    body.value = JsonValues::parseUtf8(bytes);
    if (!body.value) body.text = QString::fromUtf8(std::exchange(bytes, {}));
  } else {
    // The bytes go once decoded: the value built from the text takes several times its size.
    QString text = declared->decode(std::exchange(bytes, {}));
    body.value = JsonValues::parse(text);
    if (!body.value) body.text = std::move(text);
  }
  // A server's warnings printed before its own JSON are not its answer; what follows them is.
  if (!body.value) {
    body.value = afterServerWarnings(body.text);
    if (body.value) body.text.clear();
  }
  return body;
}

// Reads the body on a worker, which owns its copies and never touches the reply; the value comes
// back shared so that handing it over copies no JSON.
QFuture<std::shared_ptr<ReadBody>> readBodyOnWorker(QList<QByteArray> pieces, BodyForm form) {
  return QtConcurrent::run([pieces = std::move(pieces), form = std::move(form)]() mutable {
    return std::make_shared<ReadBody>(readBody(std::move(pieces), form));
  });
}

// A request body read once, front to back: once any of it went out it cannot be rewound, so the
// request is never sent a second time.
class OneWayBody : public QIODevice {
 public:
  // Shares the request's body rather than its bytes, so the last of the two frees it on a worker.
  explicit OneWayBody(std::shared_ptr<const QByteArray> bytes) : _body(std::move(bytes)), _bytes(*_body) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return _bytes.size() - _at; }
  bool reset() override { return _at == 0; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 count = std::min(maxSize, _bytes.size() - _at);
    std::copy_n(_bytes.constData() + _at, count, data);
    _at += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<const QByteArray> _body;
  const QByteArray& _bytes;
  qint64 _at = 0;
};

}  // namespace

bool BackendReply::hasStatusOk(const Json& object) {
  return JsonValues::text(object, {"status"}) == QLatin1String("ok");
}

bool BackendReply::mayHaveBeenTakenBy(int httpStatus, bool connected) {
  // 429 and 503 are how a server says it is not taking requests now.
  return connected && httpStatus != 429 && httpStatus != 503;
}

BackendRequest::BackendRequest(bool isPost, const QString& endpoint, const QString& operation, NameIn nameIn)
    : _isPost(isPost), _endpoint(endpoint), _operation(operation), _nameIn(nameIn) {}

BackendRequest BackendRequest::get(const QString& endpoint, const QString& operation) {
  return BackendRequest(false, endpoint, operation, NameIn::Url);
}

BackendRequest BackendRequest::post(const QString& endpoint, const QString& operation, NameIn nameIn) {
  return BackendRequest(true, endpoint, operation, nameIn);
}

BackendRequest BackendRequest::getFile(const QString& path) {
  BackendRequest request(false, {}, {}, NameIn::Url);
  request._filePath = path;
  return request;
}

BackendRequest& BackendRequest::bearer(const QString& token) {
  _bearer = token;
  _carriesToken = true;
  return *this;
}

BackendRequest& BackendRequest::acceptJson() {
  _acceptJson = true;
  return *this;
}

BackendRequest& BackendRequest::field(const char* key, Json value) {
  if (std::string_view(key) == "token" || std::string_view(key) == "password") _carriesToken = true;
  _fields[key] = std::move(value);
  return *this;
}

BackendRequest& BackendRequest::query(const QString& key, const QString& value) {
  _query.append({key, value});
  return *this;
}

BackendRequest& BackendRequest::deadline(int designMs) {
  _deadlineMs = designMs;
  return *this;
}

BackendRequest& BackendRequest::logAs(const QString& className, const QString& what) {
  _logClass = className;
  _logWhat = what;
  return *this;
}

BackendRequest& BackendRequest::decodeByDeclaredCharset() {
  _declaredCharset = true;
  return *this;
}

BackendRequest& BackendRequest::once() {
  _once = true;
  return *this;
}

BackendRequest& BackendRequest::background() {
  _background = true;
  return *this;
}

BackendRequest& BackendRequest::maxReplyBytes(qint64 bytes) {
  _maxReplyBytes = bytes;
  return *this;
}

BackendRequest& BackendRequest::skipIfBodyHash(const QByteArray& hash) {
  _knownBodyHash = hash;
  return *this;
}

bool BackendRequest::isHeaderSafeToken(const QString& token) {
  return !token.isEmpty() &&
         std::all_of(token.begin(), token.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QUrl BackendRequest::url() const {
  const QString base = AppSettings::instance().baseUrl();
  if (base.isEmpty()) return {};
  QUrl url(base + (_filePath.isEmpty() ? QStringLiteral("/") : _filePath));
  QUrlQuery query;
  if (_filePath.isEmpty()) {
    query.addQueryItem(QStringLiteral("action"), _endpoint);
    if (_nameIn != NameIn::Body) query.addQueryItem(QStringLiteral("action_type"), _operation);
  }
  for (const auto& [key, value] : _query) query.addQueryItem(key, value);
  url.setQuery(query);
  return url;
}

QByteArray BackendRequest::body() const {
  if (!_isPost) return {};
  if (_writtenBody) return *_writtenBody;
  Json body = Json::object();
  body["action_type"] = JsonValues::fromQString(_operation);
  for (auto it = _fields.begin(); it != _fields.end(); ++it) body[it.key()] = it.value();
  return JsonValues::dumpUtf8(body);
}

BackendRequest& BackendRequest::writeBody() {
  _writtenBody = WorkerFreed::shared(body());
  _fields = Json::object();
  return *this;
}

QCoro::Task<BackendReply> BackendRequest::exchange(BackendRequest request) {
  const quint64 session = SessionEpoch::current();
  const bool carriesSession = request._bearer.has_value();
  // A named task: GCC 12 mishandles temporaries inside a co_await.
  QCoro::Task<BackendReply> transferring = transfer(std::move(request));
  BackendReply result = co_await transferring;
  if (carriesSession && result.answered && SessionRefusal::refuses(result.httpStatus, result.data)) {
    result.sessionRefused = true;
    SessionRefusal::instance().report(session);
  }
  co_return result;
}

QCoro::Task<BackendReply> BackendRequest::transfer(BackendRequest request) {
  BackendReply result;
  const auto fail = [&](const QString& why) {
    result.failure = why;
    if (!request._logClass.isEmpty()) DebugLog::write(request._logClass, request._logWhat, why);
  };

  const QUrl target = request.url();
  if (target.isEmpty()) {
    fail(QStringLiteral("the server address is not set or not allowed"));
    co_return result;
  }
  if (request._bearer && !isHeaderSafeToken(*request._bearer)) {
    fail(QStringLiteral("the session token holds characters a header cannot carry"));
    co_return result;
  }

  QNetworkRequest outgoing(target);
  if (request._isPost) outgoing.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  if (request._isPost || request._acceptJson) outgoing.setRawHeader("Accept", "application/json");
  if (request._bearer) outgoing.setRawHeader("Authorization", "Bearer " + request._bearer->toUtf8());
  // Named here, so the network layer leaves a compressed body as it came: the worker inflates it,
  // bounded, instead of the window's thread.
  outgoing.setRawHeader("Accept-Encoding", "gzip");
  // A token or password must never follow a redirect to another origin or down to plain http.
  outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       request._carriesToken ? QNetworkRequest::SameOriginRedirectPolicy
                                     : QNetworkRequest::NoLessSafeRedirectPolicy);

  const LaneLease lease(request._once ? Lane::order : request._background ? Lane::background : Lane::read);
  QNetworkReply* reply = nullptr;
  if (request._isPost && request._once) {
    // Qt sends a request again by itself when the line drops before the reply, which would make
    // one change two. A body it cannot rewind leaves it no way to: it fails the exchange instead.
    const std::shared_ptr<const QByteArray> body = request._writtenBody ? request._writtenBody : WorkerFreed::shared(request.body());
    outgoing.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    outgoing.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OneWayBody(body);
    reply = lease.network().post(outgoing, device);
    device->setParent(reply);
  } else {
    reply = request._isPost ? lease.network().post(outgoing, request.body()) : lease.network().get(outgoing);
  }
  bool timedOut = false;
  Deadlines::instance().start(reply, target, AppSettings::instance().deadlineMs(request._deadlineMs), [reply, &timedOut] {
    if (reply->isFinished()) return;
    timedOut = true;
    reply->abort();
  });
  // Stop reading as soon as the body is known to pass the cap, so a huge reply never fills memory.
  bool oversized = false;
  const qint64 cap = request._maxReplyBytes;
  const auto stopIfOver = [reply, cap, &oversized](qint64 bytes) {
    if (bytes <= cap || oversized) return;
    oversized = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopIfOver] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) stopIfOver(length.toLongLong());
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [stopIfOver](qint64 received, qint64) { stopIfOver(received); });

  // Kept until the body is taken off it, turns of the event loop after it finished.
  QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> owned(reply);
  co_await qCoro(reply).waitForFinished();

  result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.mayHaveBeenTaken = BackendReply::mayHaveBeenTakenBy(result.httpStatus, !neverConnected(reply->error()));
  // Only the server's own answer says it is done with a request: after a cut line, a passed deadline
  // or a gateway's 502 or 504 the request may still reach it or still be carried out.
  result.mayStillRun = result.mayHaveBeenTaken &&
                       (timedOut || result.httpStatus == 0 || result.httpStatus == 502 || result.httpStatus == 504);
  if (timedOut) {
    fail(QStringLiteral("no complete reply within %1 ms").arg(AppSettings::instance().deadlineMs(request._deadlineMs)));
    co_return result;
  }
  if (reply->error() == QNetworkReply::ContentReSendError) {
    fail(QStringLiteral("the connection closed before the reply"));
    co_return result;
  }
  if (oversized) {
    result.answered = true;
    fail(QStringLiteral("the reply is not JSON (HTTP %1): larger than %2 bytes").arg(result.httpStatus).arg(cap));
    co_return result;
  }
  if (isTransportError(reply->error())) {
    fail(reply->errorString());
    co_return result;
  }

  if (request._carriesToken && !sameOrigin(reply->url(), target)) {
    fail(QStringLiteral("the reply came from another origin"));
    co_return result;
  }

  result.answered = true;
  // A named task: GCC 12 mishandles temporaries inside a co_await.
  QCoro::Task<QList<QByteArray>> taking = ReplyPieces::take(reply);
  QList<QByteArray> pieces = co_await taking;
  // A body of megabytes takes seconds to decode and parse: a worker does it and the window goes on
  // meanwhile. The future is a named local, as GCC 12 mishandles temporaries inside a co_await.
  const QFuture<std::shared_ptr<ReadBody>> reading = readBodyOnWorker(
      std::move(pieces), {reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->rawHeader("Content-Encoding"),
                          request._declaredCharset, request._knownBodyHash, cap});
  owned.reset();
  const std::shared_ptr<ReadBody> body = co_await reading;
  result.bodyHash = body->hash;
  result.unchanged = body->unchanged;
  if (body->unchanged) co_return result;
  if (body->tooLarge) {
    fail(QStringLiteral("the reply is not JSON (HTTP %1): larger than %2 bytes").arg(result.httpStatus).arg(cap));
    co_return result;
  }
  if (!body->value) {
    result.text = std::move(body->text);
    fail(QStringLiteral("the reply is not JSON (HTTP %1)").arg(result.httpStatus));
    co_return result;
  }
  result.data = std::move(*body->value);
  co_return result;
}
