#pragma once
// The server's word that a session token is no longer good: HTTP 401, or a reply whose
// "error_code" names an invalid or expired token. The request helper reports it for every
// request that carried the token; the profile service ends that session.
#include "core/json.h"

#include <QObject>

class SessionRefusal : public QObject {
  Q_OBJECT

 public:
  static SessionRefusal& instance();

  // Whether a reply (any status, `data` null when its body could not be read) refuses the token.
  static bool refuses(int httpStatus, const Json& data);

  // `session` is the session (SessionEpoch) the refused request was sent under.
  void report(quint64 session) { emit refused(session); }

 signals:
  void refused(quint64 session);

 private:
  SessionRefusal() = default;
};
