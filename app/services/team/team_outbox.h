#pragma once
// The team work the server has not taken yet, in the order it was done: every team write goes
// through it, live or not, so nothing overtakes what waits. An item leaves only when the server
// accepted it; one the server refused, or one that was on its way and is not found on the server,
// is set aside until the user sends it again or lets it go. A set-aside item has left the line, so
// what follows it goes on; sent again, it is a new press and goes last. A newer change of a server
// record replaces an older one of the same author still waiting. Items are kept with the local team store, so closing
// the application loses none.
#include <QList>
#include <QString>
#include <optional>

#include "core/json.h"
#include "services/team/team_change_effect.h"
#include "services/team/team_exchange.h"

struct TeamOutboxItem {
  // Message, Task and Note carry a record made on this machine (`id` is its local id); TaskStatus
  // and NoteDeletion change a record the server holds (`id` is the server's). Change is any other
  // write (a reaction, a group, a routine, a cleared chat, a confirmed preview): it goes now, after
  // what waits, or never.
  enum class Kind { Message, Task, Note, TaskStatus, NoteDeletion, Change };
  // Unsure: it went out and no answer came (the line was cut, the deadline passed, the
  // application closed meanwhile), so the server may hold it already.
  enum class State { Pending, Sending, Unsure, Refused };

  qint64 serial = 0;
  Kind kind = Kind::Message;
  qint64 scope = 0;
  // The branch it was made in: it goes out under that one, whichever is chosen meanwhile.
  qint64 establishmentId = 0;
  // Whose session may send it: the signed-in user's key when it was typed.
  QString author;
  // Message and Task: the newest id of the server's list (the group's messages, the tasks) known
  // before it went out, so a copy of it on the server is one with a larger id; none while unknown.
  std::optional<qint64> seenUpTo;
  State state = State::Pending;
  // Refused: set aside because it went out and the server did not show it (yet), not refused by
  // the server; it may still arrive.
  bool mayHaveArrived = false;
  // Unsure: no answer of the server's own came (a cut, a deadline, a gateway's 502 or 504), so it
  // may still reach the server after a look-up finds nothing of it.
  bool mayStillRun = false;
  // TaskStatus: the server's task as it was before this change (null when an earlier change may
  // have reached it): a look-up that finds the task just so says the change was not made.
  Json before;
  // 0 for a message that has no bubble of its own yet.
  qint64 id = 0;
  // TaskStatus: the new status. Task and Note: "delete" when the record was deleted while its
  // creation was on its way, so the server's copy goes too.
  QString status;
  // Messages live in memory only, so the item keeps the bubble itself.
  Json record;
  QString refusal;
  // A command to the assistant or a Change: it goes now or never (answered here instead), so it is
  // not kept, unless it is a command set aside: it stays for the user to send again or let go.
  bool liveOnly = false;
  // Change: the call, its fields, what of the reply the application keeps, and what it leaves on
  // the server, where a lost answer is looked up.
  struct LiveCall {
    TeamCall call;
    Json fields;
    TeamMirror mirror = TeamMirror::Nothing;
    TeamChangeEffect effect = {};
    bool operator==(const LiveCall& other) const = default;
  };
  std::optional<LiveCall> live;

  static TeamOutboxItem change(TeamCall call, Json fields, TeamMirror mirror, TeamChangeEffect effect = {});

  // A note deletion, or a task status that deletes the task.
  bool deletes() const;
  // What a TaskStatus or NoteDeletion leaves in the server's overview.
  TeamChangeEffect changeEffect() const;
  bool operator==(const TeamOutboxItem& other) const = default;

  Json toJson() const;
  static std::optional<TeamOutboxItem> fromJson(const Json& stored);
};

class TeamOutbox {
 public:
  using Kind = TeamOutboxItem::Kind;
  using State = TeamOutboxItem::State;

  // Refused items kept to show; the oldest go first.
  static constexpr qsizetype kRefusedKept = 50;

  const QList<TeamOutboxItem>& items() const { return _items; }
  // Adds `item` last. A status change of a server task replaces its author's changes of the same
  // task that have not gone out yet (or were refused): only the newest is sent. Another user's
  // waiting change is theirs and stays.
  qint64 add(TeamOutboxItem item);
  // The first item `author` may send in `scope`: none that is refused or already on its way.
  std::optional<TeamOutboxItem> nextToSend(qint64 scope, const QString& author) const;
  // Whether anything of `author` in `scope` still waits to go (refused items aside).
  bool holdsWaiting(qint64 scope, const QString& author) const;
  // A refused item goes last in the line again, as the user sends it anew.
  void retry(qint64 serial);
  void setState(qint64 serial, State state, const QString& refusal = {}, bool mayHaveArrived = false);
  void remove(qint64 serial);
  // The item that carries the local record `id` of that kind.
  const TeamOutboxItem* carrying(Kind kind, qint64 scope, qint64 id) const;
  TeamOutboxItem* carrying(Kind kind, qint64 scope, qint64 id);
  TeamOutboxItem* bySerial(qint64 serial);
  void clear() { _items.clear(); }

  Json toJson() const;
  // The readable items of a stored list (an item that was on its way comes back unsure); false
  // when anything in it could not be read. Of the commands only those set aside are stored.
  bool read(const Json& stored);

  // The mark a record shows after its time: " · 🕓 Sin enviar" while it waits, " · No enviado: "
  // and the reason when it will not go, " · No sé si llegó" (or its reason, when that says what is
  // not known) once it went out unanswered, " · Respuesta solo de este equipo" on an answer given
  // here; empty for a record the server holds.
  static QString markOf(const Json& record);
  // A record the server refused that the user may send again or let go (a command answered here
  // instead is not one: it never goes later).
  static bool isSetAside(const Json& record);
  // A set-aside record the user may send again: one that provably did not reach the server, and
  // no command answered here instead (what that answer did must not happen twice).
  static bool maySendAgain(const Json& record);
  // Record keys: made on this machine and not on the server yet (kept through server overviews),
  // whose it is, why it was not sent, and (on a shown copy of a server record) a change of it
  // still waiting.
  static constexpr const char* kLocalOnly = "pending";
  static constexpr const char* kAuthor = "pending_author";
  static constexpr const char* kNotSent = "not_sent";
  // It went out and no word of the server came back: the server may hold it.
  static constexpr const char* kMayHaveArrived = "may_have_arrived";
  static constexpr const char* kChangeWaits = "change_pending";
  // On a message made here: the newest server message id known when it was typed, which it follows.
  static constexpr const char* kAfter = "pending_after";
  // On a command the server did not take and on the answer this machine gave it instead: both stay
  // in the chat, never sent, until the user lets the command go.
  static constexpr const char* kAnsweredHere = "answered_here";

 private:
  QList<TeamOutboxItem> _items;
  qint64 _lastSerial = 0;
};
