#pragma once
// A real HTTP/1.1 server on 127.0.0.1 standing in for the platform's server: scripted replies per
// `action`/`action_type` (the operation's name from the URL, else from the JSON body), and a record
// of every request in order. Tests and the local stand-in tool use it.
//
//   FakeBackend backend;
//   backend.start();
//   AppSettings::instance().overrideBaseUrl(backend.baseUrl());
//   backend.on("businessapi", "me", FakeReply::json({{"status", "ok"}, {"companies", Json::array()}}));
//   backend.on("businessapi", "login", [](const FakeRequest& request) { ... return FakeReply::json(...); });
#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

struct FakeRequest {
  QByteArray method;
  QByteArray path;
  QUrlQuery query;
  // In the order received, names as sent.
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // Header value by case-insensitive name, empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
  QString action() const { return query.queryItemValue(QStringLiteral("action")); }
  // From the URL, else from the body.
  QString actionType() const;
  // The body as JSON (null when it is not JSON).
  Json json() const;
  // The body's top-level keys in the order sent.
  QStringList bodyKeys() const;
};

struct FakeReply {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json; charset=utf-8";
  QList<QPair<QByteArray, QByteArray>> headers;
  // Wait this long before answering (a reply past the caller's deadline).
  int delayMs = 0;
  // Never answer: the connection stays open and silent.
  bool stall = false;
  // Announce the whole body but send only this many bytes, then close.
  int truncateAt = -1;
  // Send the body in pieces of this many bytes, one every `paceMs` (a download in progress).
  int paceBytes = 0;
  int paceMs = 0;
  // After this many body bytes, stay open and silent (a stalled download).
  int stallAfter = -1;
  // Leave out Content-Length; the end of the body is the end of the connection.
  bool omitLength = false;
  // Close the connection once the request is read, before a byte of the reply (a cut line).
  bool cut = false;

  static FakeReply json(const Json& value, int status = 200);
  static FakeReply raw(const QByteArray& bytes, int status = 200,
                       const QByteArray& contentType = "text/html; charset=utf-8");
  static FakeReply redirect(const QString& location, int status = 302);
  FakeReply withDelay(int ms) const;
  FakeReply stalled() const;
  FakeReply truncatedAt(int bytes) const;
  FakeReply paced(int bytes, int everyMs) const;
  FakeReply stalledAfter(int bytes) const;
  FakeReply withoutLength() const;
  FakeReply cutOff() const;
};

class FakeBackend : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<FakeReply(const FakeRequest&)>;

  explicit FakeBackend(QObject* parent = nullptr);
  ~FakeBackend() override;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool start(quint16 port = 0);
  quint16 port() const;
  // "http://127.0.0.1:<port>"
  QString baseUrl() const;

  // The reply for an operation (every call until replaced); an empty `actionType` answers every
  // operation of the endpoint that has no reply of its own.
  void on(const QString& action, const QString& actionType, FakeReply reply);
  void on(const QString& action, const QString& actionType, Handler handler);
  // The reply for a request whose path is exactly `path` (files, not operations); checked first.
  void onPath(const QString& path, Handler handler);
  void onPath(const QString& path, FakeReply reply);
  // Replies used once each, in order, before the standing reply.
  void queue(const QString& action, const QString& actionType, FakeReply reply);
  void clearReplies();
  // Every reply passes through `alter` once the operation has run (a server that did the work and
  // then lost the line, say); empty: replies go as they are.
  void alterReplies(std::function<FakeReply(const FakeRequest&, FakeReply)> alter) { _alter = std::move(alter); }

  const QList<FakeRequest>& requests() const { return _requests; }
  QList<FakeRequest> requestsFor(const QString& actionType) const;
  void clearRequests() { _requests.clear(); }

 signals:
  void requestReceived(const FakeRequest& request);
  // The reply to `request` stays silent from now on (stalled, or stalled midway).
  void wentSilent(const FakeRequest& request);

 private:
  struct Route;
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  FakeReply replyFor(const FakeRequest& request);
  void answer(QTcpSocket* socket, const FakeReply& reply, const FakeRequest& request);
  void sendPaced(QTcpSocket* socket, QByteArray rest, const FakeReply& reply, const FakeRequest& request);

  QTcpServer* _server;
  QList<std::shared_ptr<Route>> _routes;
  QList<QPair<QString, Handler>> _pathRoutes;
  QList<FakeRequest> _requests;
  std::function<FakeReply(const FakeRequest&, FakeReply)> _alter;
};
