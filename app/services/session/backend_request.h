#pragma once
// The one request helper every back-end operation uses: URL from the base-URL setting with the
// endpoint in `action` and the operation in `action_type`, JSON body whose first key is
// "action_type" and then the operation's keys in the order given, bearer authorisation, a deadline
// over the whole exchange, UTF-8 decoding with replacement and one log line per failure.
// It never throws and never logs a body, a token or a password. A request that carries the session
// token and is refused for it ends that session (see SessionRefusal), whichever operation sent it.
//
//   BackendReply reply = co_await BackendRequest::post("businessapi", "me", BackendRequest::NameIn::Body)
//                            .bearer(token)
//                            .field("token", JsonValues::fromQString(token))
//                            .deadline(8000)
//                            .logAs("ProfileService", "refreshProfileFromServer warning")
//                            .send();
//   if (reply.statusOk()) { const Json& data = reply.data; ... }
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

struct BackendReply {
  // 0 when no reply arrived.
  int httpStatus = 0;
  // The decoded body; null when nothing could be read. Only an object counts as a reply.
  Json data;
  // Why the body could not be read (no connection, deadline passed, not JSON); empty otherwise.
  // Already logged when the request had a log line.
  QString failure;
  // The decoded body when it could not be read as JSON (a page, an error that stopped the server's
  // script, a server's message in plain words); empty otherwise. Warnings a server prints before
  // its JSON do not make it unreadable: the JSON after them is read.
  QString text;
  // A whole reply arrived (any status), even when its body could not be read as JSON.
  bool answered = false;
  // The server may have taken the request: it may have left the machine and nothing proves that
  // it was not taken. Any answer of any status counts (a success, a 500, a body that is not JSON,
  // a reply from another origin), and so do a cut line and a passed deadline. Only a connection
  // that could not be made (refused, no such host) or an answer by which a server says it took
  // nothing (429, 503) leaves it false; so does a request that never went out. Whoever sends it
  // again without asking the server first may do it twice.
  bool mayHaveBeenTaken = false;
  // No answer of the server's own came for a request that may have left (a cut, a passed deadline,
  // a gateway's 502 or 504): it may still reach the server or still be carried out, so finding
  // nothing of it on the server yet does not say it was not done.
  bool mayStillRun = false;
  // SHA-256 of the body as it arrived; empty when no body was read.
  QByteArray bodyHash;
  // The body was byte for byte the one the request named as known (see skipIfBodyHash): it was
  // not parsed and `data` stays null.
  bool unchanged = false;
  // The request carried the session token and the server refused it; that session has ended.
  bool sessionRefused = false;

  bool failed() const { return !failure.isEmpty(); }
  bool isObject() const { return data.is_object(); }
  // HTTP 200 and a JSON object.
  bool okObject() const { return httpStatus == 200 && data.is_object(); }
  // HTTP 200, a JSON object and "status" "ok".
  bool statusOk() const { return okObject() && hasStatusOk(data); }
  // The request may have been taken, yet no answer came by which the server tells what it did.
  // Its own word is a JSON object with 200 or a 4xx (the server's refusal); a 5xx, a gateway's
  // page, an unreadable or empty body, a cut or a deadline say nothing of what was done.
  bool takenWithoutWord() const {
    return mayHaveBeenTaken &&
           !(answered && (isObject() || unchanged) && !failed() && httpStatus >= 200 && httpStatus < 500);
  }

  // Whether a request that went out may have been taken, from the HTTP status of its answer (0
  // when none came) and whether a connection was ever made.
  static bool mayHaveBeenTakenBy(int httpStatus, bool connected);

  // "status" equal to the text "ok" (any HTTP status).
  static bool hasStatusOk(const Json& object);
};

class BackendRequest {
 public:
  enum class NameIn { Url, Body, UrlAndBody };

  // GET requests carry the operation's name in the URL.
  static BackendRequest get(const QString& endpoint, const QString& operation);
  static BackendRequest post(const QString& endpoint, const QString& operation, NameIn nameIn);
  // A GET of a file under the base URL ("/storage/..."), with only the query pairs given.
  static BackendRequest getFile(const QString& path);

  // "Authorization: Bearer <token>"; the request then follows redirects only to the same origin.
  // A token that is not header-safe (see isHeaderSafeToken) makes the request fail unsent.
  BackendRequest& bearer(const QString& token);
  // "Accept: application/json" on a GET (POSTs always send it).
  BackendRequest& acceptJson();
  // Next body key, after "action_type" and the keys given before. A "token" or "password" key
  // also limits redirects to the same origin.
  BackendRequest& field(const char* key, Json value);
  // Further query pair after the operation's name.
  BackendRequest& query(const QString& key, const QString& value);
  // Design deadline over the whole exchange, in ms; scaled by AppSettings::deadlineMs.
  BackendRequest& deadline(int designMs);
  // Failures are logged as "[className] what: error"; without it nothing is logged.
  BackendRequest& logAs(const QString& className, const QString& what);
  // Decode the body by the character set the reply declares (UTF-8 when none) instead of UTF-8.
  BackendRequest& decodeByDeclaredCharset();
  // Largest body read; past it the exchange stops and fails as a reply that is not JSON.
  BackendRequest& maxReplyBytes(qint64 bytes);
  // A body whose hash is `hash` (a bodyHash of an earlier reply) is not parsed again: the reply
  // comes back `unchanged`. An empty hash matches nothing.
  BackendRequest& skipIfBodyHash(const QByteArray& hash);

  // A change that must reach the server at most once: the network layer never sends it again by
  // itself (it would, when a line is cut before the reply), and a cut fails the exchange instead.
  // It goes over connections that no read (a poll) shares.
  BackendRequest& once();
  // A read the program makes by itself (a poll, an update check): it goes over connections of its
  // own, so a slow or huge answer to it holds up nothing the user asked for.
  BackendRequest& background();

  // Empty when the base URL setting is missing or not allowed.
  QUrl url() const;
  QByteArray body() const;
  // Writes the body now and lets the fields go: the body then stays as written, whatever field()
  // adds later. Called on a worker, a body of megabytes is written and its fields freed there.
  BackendRequest& writeBody();
  // The body writeBody wrote (null before). Whoever lets go of it last, the request or the network
  // layer once the reply is in, frees it on a worker: a body of a hundred megabytes freed on the
  // window's thread holds the window.
  const std::shared_ptr<const QByteArray>& writtenBody() const { return _writtenBody; }
  // Carries a token or a password: redirects stay on the same origin and a reply from another
  // origin is refused.
  bool carriesToken() const { return _carriesToken; }

  static constexpr qint64 kDefaultMaxReplyBytes = 16 * 1024 * 1024;
  // Visible ASCII only, as a bearer token is: nothing that could end or add a header line.
  static bool isHeaderSafeToken(const QString& token);

  // Safe on a temporary: the request is copied into the operation.
  QCoro::Task<BackendReply> send() const { return exchange(*this); }

 private:
  static QCoro::Task<BackendReply> exchange(BackendRequest request);
  static QCoro::Task<BackendReply> transfer(BackendRequest request);

  BackendRequest(bool isPost, const QString& endpoint, const QString& operation, NameIn nameIn);

  bool _isPost;
  // Set for a file request: the path under the base URL instead of the endpoint's query.
  QString _filePath;
  QString _endpoint;
  QString _operation;
  NameIn _nameIn;
  std::optional<QString> _bearer;
  bool _acceptJson = false;
  bool _carriesToken = false;
  bool _declaredCharset = false;
  bool _once = false;
  bool _background = false;
  Json _fields = Json::object();
  std::shared_ptr<const QByteArray> _writtenBody;
  QList<QPair<QString, QString>> _query;
  int _deadlineMs = 8000;
  qint64 _maxReplyBytes = kDefaultMaxReplyBytes;
  QByteArray _knownBodyHash;
  QString _logClass;
  QString _logWhat;
};
