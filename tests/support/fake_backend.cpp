/*
 * Accepts loopback connections, gathers the bytes of each until a whole request has arrived,
 * records it and writes back a scripted reply with whatever faults that reply asks for.
 * onReadyRead is the hub: takeRequest parses, replyFor chooses, and answer and sendPaced write.
 * Bytes, delays and pacing are all driven by the event loop, so a test has to let events run
 * between sending a request and expecting its answer.
 */
#include "support/fake_backend.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

QByteArray FakeRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

bool FakeRequest::hasHeader(const QByteArray& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString FakeRequest::actionType() const {
  // A query item that is present but empty still wins; the body is parsed only when the URL has no
  // such item.
  if (query.hasQueryItem(QStringLiteral("action_type"))) return query.queryItemValue(QStringLiteral("action_type"));
  return JsonValues::text(json(), {"action_type"});
}

Json FakeRequest::json() const {
  // With exceptions off, a malformed or empty body gives a discarded value, which becomes null
  // below so that callers can test its type as usual.
  Json parsed = Json::parse(body.toStdString(), nullptr, false);
  return parsed.is_discarded() ? Json() : parsed;
}

QStringList FakeRequest::bodyKeys() const {
  QStringList keys;
  const Json parsed = json();
  if (!parsed.is_object()) return keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.append(QString::fromStdString(it.key()));
  return keys;
}

FakeReply FakeReply::json(const Json& value, int status) {
  FakeReply reply;
  reply.status = status;
  reply.body = JsonValues::dumpUtf8(value);
  return reply;
}

FakeReply FakeReply::raw(const QByteArray& bytes, int status, const QByteArray& contentType) {
  FakeReply reply;
  reply.status = status;
  reply.body = bytes;
  reply.contentType = contentType;
  return reply;
}

FakeReply FakeReply::redirect(const QString& location, int status) {
  // The body is empty, so the answer announces a length of 0 and the client has only the Location
  // header to go by.
  FakeReply reply = raw({}, status);
  reply.headers.append({"Location", location.toUtf8()});
  return reply;
}

// Like the modifiers after it, this changes a copy, so a shared base reply stays as it was and
// calls chain: paced(10, 5).stalledAfter(25) sets both.
FakeReply FakeReply::withDelay(int ms) const {
  FakeReply copy = *this;
  copy.delayMs = ms;
  return copy;
}

FakeReply FakeReply::stalled() const {
  FakeReply copy = *this;
  copy.stall = true;
  return copy;
}

FakeReply FakeReply::truncatedAt(int bytes) const {
  FakeReply copy = *this;
  copy.truncateAt = bytes;
  return copy;
}

FakeReply FakeReply::paced(int bytes, int everyMs) const {
  FakeReply copy = *this;
  copy.paceBytes = bytes;
  copy.paceMs = everyMs;
  return copy;
}

FakeReply FakeReply::stalledAfter(int bytes) const {
  FakeReply copy = *this;
  copy.stallAfter = bytes;
  return copy;
}

FakeReply FakeReply::withoutLength() const {
  FakeReply copy = *this;
  copy.omitLength = true;
  return copy;
}

FakeReply FakeReply::cutOff() const {
  FakeReply copy = *this;
  copy.cut = true;
  return copy;
}

// What is scripted for one pair of action and action type. `standing` is empty when replies were
// only queued, so it must be tested before it is called.
struct FakeBackend::Route {
  QString action;
  QString actionType;
  std::deque<FakeReply> queued;
  Handler standing;
};

namespace {
const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
  }
}

// Parses one complete request from the front of `buffer`; false while more bytes are needed.
bool takeRequest(QByteArray& buffer, FakeRequest& request) {
  // Nothing leaves `buffer` until the whole request is there, so after a false the caller can
  // append more bytes and parse again from the start.
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return false;
  // Splitting at the line feed leaves a carriage return on each line, which the trims below take
  // off.
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request = FakeRequest();
  request.method = requestLine.value(0);
  const QByteArray target = requestLine.value(1);
  // A target of "/api?action=me" gives the path "/api" and the query "action=me"; the path is kept
  // as sent, without percent-decoding.
  const int queryAt = target.indexOf('?');
  request.path = queryAt < 0 ? target : target.left(queryAt);
  if (queryAt >= 0) request.query = QUrlQuery(QString::fromUtf8(target.mid(queryAt + 1)));
  // A request that sends no Content-Length is taken to have no body.
  qsizetype length = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const int colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.append({name, value});
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
  }
  const qsizetype bodyStart = headerEnd + 4;
  // With the blank line found at 80 and a length of 20, the body starts at 84 and the request is
  // complete at 104 bytes.
  if (buffer.size() < bodyStart + length) return false;
  request.body = buffer.mid(bodyStart, length);
  buffer.remove(0, bodyStart + length);
  return true;
}
}  // namespace

FakeBackend::FakeBackend(QObject* parent) : QObject(parent), _server(new QTcpServer(this)) {
  connect(_server, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
}

FakeBackend::~FakeBackend() = default;

bool FakeBackend::start(quint16 port) { return _server->listen(QHostAddress::LocalHost, port); }

// Zero while the server is not listening, so baseUrl() is of use only after start() has succeeded.
quint16 FakeBackend::port() const { return _server->serverPort(); }

QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void FakeBackend::on(const QString& action, const QString& actionType, FakeReply reply) {
  on(action, actionType, [reply](const FakeRequest&) { return reply; });
}

void FakeBackend::on(const QString& action, const QString& actionType, Handler handler) {
  for (const auto& route : _routes) {
    if (route->action == action && route->actionType == actionType) {
      // Only the standing reply is replaced; replies still queued on the route are used up first.
      route->standing = std::move(handler);
      return;
    }
  }
  _routes.append(std::make_shared<Route>(Route{action, actionType, {}, std::move(handler)}));
}

void FakeBackend::onPath(const QString& path, Handler handler) {
  for (auto& [routePath, routeHandler] : _pathRoutes) {
    if (routePath == path) {
      routeHandler = std::move(handler);
      return;
    }
  }
  _pathRoutes.append({path, std::move(handler)});
}

void FakeBackend::onPath(const QString& path, FakeReply reply) {
  onPath(path, [reply](const FakeRequest&) { return reply; });
}

void FakeBackend::queue(const QString& action, const QString& actionType, FakeReply reply) {
  for (const auto& route : _routes) {
    if (route->action == action && route->actionType == actionType) {
      route->queued.push_back(std::move(reply));
      return;
    }
  }
  // Without a standing handler, a route whose queue has run out lets the request fall through to
  // the endpoint-wide route.
  auto route = std::make_shared<Route>(Route{action, actionType, {}, {}});
  route->queued.push_back(std::move(reply));
  _routes.append(route);
}

// Drops queued and standing replies alike; path handlers and the alter function stay.
void FakeBackend::clearReplies() { _routes.clear(); }

QList<FakeRequest> FakeBackend::requestsFor(const QString& actionType) const {
  QList<FakeRequest> matching;
  for (const FakeRequest& request : _requests) {
    if (request.actionType() == actionType) matching.append(request);
  }
  return matching;
}

FakeReply FakeBackend::replyFor(const FakeRequest& request) {
  for (const auto& [path, handler] : _pathRoutes) {
    if (request.path == path.toUtf8()) return handler(request);
  }
  const QString action = request.action();
  const QString actionType = request.actionType();
  std::shared_ptr<Route> exact;
  std::shared_ptr<Route> endpointWide;
  for (const auto& route : _routes) {
    if (route->action != action) continue;
    // A request without an action type matches the route with the empty type here, as its exact
    // one.
    if (route->actionType == actionType) exact = route;
    else if (route->actionType.isEmpty()) endpointWide = route;
  }
  // Say "login" has one queued reply and no standing one: the first call takes it, the second goes
  // to the endpoint-wide route, or to the 404 if there is none. These pointers also keep a route
  // alive if its handler calls clearReplies().
  for (const auto& route : {exact, endpointWide}) {
    if (!route) continue;
    if (!route->queued.empty()) {
      FakeReply reply = route->queued.front();
      route->queued.pop_front();
      return reply;
    }
    if (route->standing) return route->standing(request);
  }
  return FakeReply::json({{"status", "error"}, {"message", "unknown operation"}}, 404);
}

void FakeBackend::onNewConnection() {
  // One signal can stand for several waiting connections, so the queue is drained.
  while (QTcpSocket* socket = _server->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    // The socket goes away once the connection ends, which is why the timers below hold it through
    // a QPointer.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void FakeBackend::onReadyRead(QTcpSocket* socket) {
  // Bytes of an unfinished request are kept on the socket itself, so each connection has its own
  // and they vanish with it.
  QByteArray buffer = socket->property("ixaBuffer").toByteArray() + socket->readAll();
  FakeRequest request;
  // One request per connection: every reply closes it, so the client never reuses a socket that
  // a stalled or truncated reply left behind.
  if (!takeRequest(buffer, request)) {
    socket->setProperty("ixaBuffer", buffer);
    return;
  }
  socket->setProperty("ixaBuffer", QByteArray());
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  // Recorded before the reply is chosen, so a handler or a slot on requestReceived already finds
  // this request in requests().
  _requests.append(request);
  emit requestReceived(request);
  // The checks below look at the altered reply, so `_alter` can still turn an ordinary answer into
  // a stall or a cut.
  const FakeReply reply = _alter ? _alter(request, replyFor(request)) : replyFor(request);
  if (reply.stall) {
    emit wentSilent(request);
    return;
  }
  if (reply.cut) {
    socket->abort();
    return;
  }
  if (reply.delayMs > 0) {
    // The client may hang up during the delay; the pointer is then null and nothing is written.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guarded, reply, request] {
      if (guarded) answer(guarded, reply, request);
    });
    return;
  }
  answer(socket, reply, request);
}

void FakeBackend::answer(QTcpSocket* socket, const FakeReply& reply, const FakeRequest& request) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  // The length is that of the full body even when fewer bytes follow: 500 bytes truncated at 100
  // still announce 500, so the client can tell that the reply fell short.
  if (!reply.omitLength) out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  out += "Connection: close\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  out += "\r\n";
  QByteArray body = reply.truncateAt >= 0 ? reply.body.left(reply.truncateAt) : reply.body;
  // The stall is measured on what truncation left, and has to fall before its end: at 0 only the
  // headers go out, while at the body's own size the reply simply ends.
  const bool stalls = reply.stallAfter >= 0 && reply.stallAfter < body.size();
  if (stalls) body.truncate(reply.stallAfter);
  if (reply.paceBytes > 0) {
    socket->write(out);
    sendPaced(socket, body, reply, request);
    return;
  }
  socket->write(out + body);
  // disconnectFromHost() closes only after the pending bytes are written, so the body is not lost;
  // a stalled reply leaves the socket open.
  if (stalls) emit wentSilent(request);
  else socket->disconnectFromHost();
}

void FakeBackend::sendPaced(QTcpSocket* socket, QByteArray rest, const FakeReply& reply, const FakeRequest& request) {
  // A body of 25 bytes with pieces of 10 goes out as 10, 10 and 5, the first at once and each
  // other after a wait of `paceMs`. Each call is made by a timer, so a long body does not deepen
  // the stack.
  socket->write(rest.left(reply.paceBytes));
  rest.remove(0, reply.paceBytes);
  if (rest.isEmpty()) {
    const bool stalls = reply.stallAfter >= 0 && reply.stallAfter < reply.body.size();
    if (stalls) emit wentSilent(request);
    else socket->disconnectFromHost();
    return;
  }
  QPointer<QTcpSocket> guarded(socket);
  QTimer::singleShot(reply.paceMs, this, [this, guarded, rest, reply, request] {
    if (guarded) sendPaced(guarded, rest, reply, request);
  });
}
