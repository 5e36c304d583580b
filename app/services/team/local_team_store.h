#pragma once
// The stored form of the per-company team set-up: one JSON text under one preference key with
// the sections configs, groups, routines, tasks, memories and newest_messages (the newest message
// id seen of each group's chat), each keyed by the company scope key as decimal text, and the
// outbox (the work the server has not taken yet), so all are written in one go. Reading never
// fails: damaged entries are dropped one by one, and named.
#include <QList>
#include <QMap>
#include <QString>

#include "core/json.h"
#include "services/team/team_outbox.h"

struct LocalTeamStore {
  QMap<qint64, Json>& configs;
  QMap<qint64, QList<Json>>& groups;
  QMap<qint64, QList<Json>>& routines;
  QMap<qint64, QList<Json>>& tasks;
  QMap<qint64, QList<Json>>& memories;
  TeamOutbox& outbox;
  // Group id to the newest message id seen of its chat, per scope.
  QMap<qint64, QMap<qint64, qint64>>& newestMessages;

  static QString preferenceKey() { return QStringLiteral("ixa_team_company_customization_v1"); }
  // Where a stored text that could not be read is kept.
  static QString damagedKey() { return preferenceKey() + QStringLiteral("_unreadable"); }

  // What a server list (`section`: groups, routines, tasks or memories) leaves in the store: the
  // local records still waiting for the server first, then the server's objects within sane
  // bounds (open tasks and a few done ones per group for a bounded number of groups, a bounded
  // number of notes, groups and routines, no oversized record, a bounded size per list), so a
  // server cannot grow the preferences without end.
  static QList<Json> mirrored(const QList<Json>& local, const Json& incoming, const char* section);

  // A part of a stored text that could not be read: its section (empty for the whole text) and how
  // many of its entries were lost, 0 when the section could not be read at all.
  struct Unreadable {
    QString section;
    qsizetype entries = 0;
    bool operator==(const Unreadable&) const = default;
  };
  // Takes the readable entries of a stored text; each replaces what memory held for its key.
  // Returns what could not be read, empty when everything could.
  QList<Unreadable> merge(const QString& stored);
  QString encode() const;
  // What the user is told when a stored text could not all be read: what was kept, and what not.
  static QString unreadableNotice(const QList<Unreadable>& unreadable);
  // What the user is told when the store could not be written: the team's latest work is then
  // only in memory. `folder` is where the store lives.
  static QString unkeptNotice(const QString& folder);

 private:
  void mergeOutbox(const Json& stored, QList<Unreadable>& lost);
  void mergeNewestMessages(const Json& stored, QList<Unreadable>& lost);
  void encodeOutbox(Json& stored) const;
};
