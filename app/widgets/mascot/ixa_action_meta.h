#pragma once
// The mascot's action table as the screens read it. For now a minimal table: the idle row and a
// plain row per state; the mascot area replaces it with the full table.
#include "models/mascot_records.h"

#include <QString>

struct IxaActionMeta {
  MascotState state = MascotState::idle;
  QString emoji;
  QString label;
  QString description;
};

IxaActionMeta getIxaActionMeta(MascotState state);
