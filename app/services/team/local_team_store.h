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

  // Takes the readable entries of a stored text; each replaces what memory held for its key.
  void merge(const QString& stored);
  QString encode() const;
};
