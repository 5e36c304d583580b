#pragma once
// The mascot's actions: one constant row per state (icon, name, prop line, status sentence, how
// far the leaf closes), the lookup every caller goes through and the filter of offered actions.
#include "models/mascot_records.h"

#include <QList>
#include <QString>
#include <functional>

struct IxaActionMeta {
  MascotState state;
  const char* emoji;
  const char* label;
  const char* subtitle;
  const char* description;
  double leafClosing;

  QString emojiText() const { return QString::fromUtf8(emoji); }
  QString labelText() const { return QString::fromUtf8(label); }
  QString subtitleText() const { return QString::fromUtf8(subtitle); }
  QString descriptionText() const { return QString::fromUtf8(description); }
};

// greeting shows as speaking, celebrating as success, alert as warning, shock as idea.
MascotState normalizeMascotState(MascotState state);

// The 36 rows in state order, idle first.
const QList<IxaActionMeta>& ixaActionTable();

// The row of the normalised state; the idle row when none matches.
const IxaActionMeta& getIxaActionMeta(MascotState state);

// The rows, in table order, whose state name `isEnabled` accepts; without one, the profile's
// mascot configuration decides.
QList<IxaActionMeta> getEnabledIxaActions(const std::function<bool(const QString&)>& isEnabled = {});
