#pragma once
// What the mascot's two action sheets show, without the sheets: the tiles built from the offered
// actions, the stage chips with their selection, and each sheet's grid measures.
#include "mascot/ixa_action_meta.h"

#include <QList>
#include <QString>

struct MascotActionTile {
  MascotState state;
  // "emoji label" and the prop line, each shown on one line.
  QString title;
  QString subtitle;
  bool highlighted = false;
};

struct MascotStageChip {
  QString id;
  QString text;
  bool selected = false;
};

// The own sheet (acts on its view) and the picker (reports a pick and closes).
enum class MascotSheetKind { own, picker };

struct MascotSheetGrid {
  int columns;
  int spacing;
  // Tile width over tile height.
  double aspect;
  // Largest grid height as a share of the screen height.
  double heightShare;
};

namespace MascotSheetContent {

inline constexpr char kTitle[] = "Ixa 3D — Acciones y Aventuras";

MascotSheetGrid gridFor(MascotSheetKind kind);

// One tile per row, in the rows' order; the row of `current` (normalised) is highlighted.
QList<MascotActionTile> tiles(const QList<IxaActionMeta>& rows, MascotState current);

// "auto", "holo_ring" and "none"; "auto" also stands for any configured or seasonal theme.
QList<MascotStageChip> stageChips(const QString& effectivePortalBg);

// The status sentence of the current action.
QString statusLine(MascotState current);

// "42%": the leaf closing as a whole percentage.
QString leafPercent(double closing);

}  // namespace MascotSheetContent
