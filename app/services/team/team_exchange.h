#pragma once
// How one team operation's reply is judged. A success is used as it is; a refusal (the server's
// own readable word that it did nothing: a JSON object, with 200 or a 4xx, that says `ok` false or
// `status` "error" and no word of success) is passed to the caller as a failure and changes
// nothing. Anything else is Local: it may take its local path only when the server provably took
// nothing (no connection, 429, 503); else it `mayHaveArrived`.
#include <QString>

#include "core/json.h"

struct BackendReply;

enum class TeamSuccessRule {
  StatusOnly,  // `status` must be "ok"
  Either,      // `ok` the boolean true, else `status` "ok"
};

// What a successful change copies into the local store.
enum class TeamMirror { Nothing, Overview, OverviewElseTasks, OverviewElseMemories, OverviewElseRoutines };

struct TeamCall {
  QString actionType;
  int deadlineMs = 12000;
  TeamSuccessRule rule = TeamSuccessRule::Either;
  // The operation's name in the failure log line; empty: no line.
  QString logName;
  QString logSuffix = QStringLiteral("fallback local");
  // The body hash of the reply read last time; a byte-identical body comes back `unchanged`.
  QByteArray knownBodyHash = {};
  // A change goes out at most once per call (a read may be sent again by the network layer).
  bool once = true;
  // A read the program makes by itself: see BackendRequest::background.
  bool background = false;

  bool operator==(const TeamCall& other) const = default;
};

// The calls that carry work the user made; pending work goes out through the same ones.
namespace TeamCalls {
TeamCall sendMessage();
TeamCall saveTask();
TeamCall updateTask();
TeamCall saveMemory();
TeamCall deleteMemory();
}  // namespace TeamCalls

struct TeamExchange {
  enum class Outcome { Success, Refused, Local };
  Outcome outcome = Outcome::Local;
  // The server's object on success or refusal; null when `unchanged`.
  Json reply;
  // A success whose body was byte for byte the call's knownBodyHash, so it was not read again.
  bool unchanged = false;
  QByteArray bodyHash;
  // The session the call was sent in (SessionEpoch).
  quint64 session = 0;
  // The server may have taken the request, yet gave no word of what it did (a cut, a deadline, a
  // 5xx other than 503, a body that is not a JSON object, an object with neither word): it is
  // looked up, never sent again nor done here instead.
  bool mayHaveArrived = false;
  // See BackendReply::mayStillRun.
  bool mayStillRun = false;
  // The server answered, whatever it said: it was reached.
  bool answered = false;

  bool succeeded() const { return outcome == Outcome::Success; }
  bool refused() const { return outcome == Outcome::Refused; }

  static TeamExchange judge(BackendReply&& reply, TeamSuccessRule rule);
  static bool isSuccess(const Json& object, TeamSuccessRule rule);
  // `ok` false or `status` "error", and neither `ok` true nor `status` "ok".
  static bool saysNothingDone(const Json& object);
  // {"ok": false, "message": the server's message (or a general one), "error_code" when given}.
  Json refusalResult() const;
};
