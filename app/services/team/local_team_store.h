#pragma once
// The stored form of the per-company team set-up: one JSON text under one preference key with
// the sections configs, groups, routines, tasks and memories, each keyed by the company scope
// key as decimal text. Reading never fails: damaged entries are dropped one by one.
#include <QList>
#include <QMap>
#include <QString>

#include "core/json.h"

struct LocalTeamStore {
  QMap<qint64, Json>& configs;
  QMap<qint64, QList<Json>>& groups;
  QMap<qint64, QList<Json>>& routines;
  QMap<qint64, QList<Json>>& tasks;
  QMap<qint64, QList<Json>>& memories;

  static QString preferenceKey() { return QStringLiteral("ixa_team_company_customization_v1"); }
  // Where a stored text that could not be read is kept.
  static QString damagedKey() { return preferenceKey() + QStringLiteral("_unreadable"); }

  // What a server list (`section`: groups, routines, tasks or memories) leaves in the store: the
  // local records still waiting for the server first, then the server's objects within sane
  // bounds (open tasks and a few done ones per group for a bounded number of groups, a bounded
  // number of notes, groups and routines, no oversized record, a bounded size per list), so a
  // server cannot grow the preferences without end.
  static QList<Json> mirrored(const QList<Json>& local, const Json& incoming, const char* section);

  // Takes the readable entries of a stored text; each replaces what memory held for its key.
  void merge(const QString& stored);
  QString encode() const;
};
