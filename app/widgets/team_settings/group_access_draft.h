#pragma once
// The permissions sheet's working copy of who may enter a group and what it may do. Nothing
// reaches the group before the save; the sheet rebuilds from this after every change.
#include <QList>
#include <QSet>
#include <QString>

#include "core/json.h"

struct TeamMemberRow {
  qint64 id = 0;
  QString name;
  QString role;
  QString initials;
  QString colorHex;
  // Administrators always have access; their rows cannot be toggled.
  bool isAdmin = false;

  static TeamMemberRow of(const Json& member);
  // The role as shown: administrators get " · Acceso permanente".
  QString roleLine() const;
};

class GroupAccessDraft {
 public:
  static GroupAccessDraft of(const Json& group);

  bool isSelectedMode() const { return _selectedMode; }
  QString accessMode() const { return _selectedMode ? QStringLiteral("selected") : QStringLiteral("all"); }
  void setSelectedMode(bool selected) { _selectedMode = selected; }

  bool isChecked(const TeamMemberRow& member) const { return member.isAdmin || _selected.contains(member.id); }
  void toggleMember(const TeamMemberRow& member);
  // Sorted, as the save sends them.
  QList<qint64> selectedIds() const;

  const Json& capabilities() const { return _capabilities; }
  bool capability(const QString& key) const;
  // Sets one capability and keeps the coupling: the assistant capabilities need invoke_ixa.
  void setCapability(const QString& key, bool on);
  void applyPreset(const Json& presetCapabilities);
  bool matchesPreset(const Json& presetCapabilities) const;
  int activeCount() const;

 private:
  bool _selectedMode = false;
  QSet<qint64> _selected;
  Json _capabilities;
};
