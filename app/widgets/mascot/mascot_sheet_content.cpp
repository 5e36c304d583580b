/*
 * Turns action rows, the chosen background and a leaf closing value into ready-to-show texts,
 * selection flags and measures. The functions keep no state, so a new selection means calling them
 * again with the new value.
 */
#include "widgets/mascot/mascot_sheet_content.h"

#include "core/number_text.h"

#include <cmath>

namespace MascotSheetContent {

MascotSheetGrid gridFor(MascotSheetKind kind) {
  return kind == MascotSheetKind::own ? MascotSheetGrid{4, 6, 1.45, 0.42} : MascotSheetGrid{3, 7, 1.65, 0.48};
}

QList<MascotActionTile> tiles(const QList<IxaActionMeta>& rows, MascotState current) {
  // Rows are compared with the normalised state; when no row carries it, no tile is highlighted.
  const MascotState shown = normalizeMascotState(current);
  QList<MascotActionTile> out;
  out.reserve(rows.size());
  for (const IxaActionMeta& row : rows) {
    out.append({row.state, row.emojiText() + QLatin1Char(' ') + row.labelText(), row.subtitleText(),
                row.state == shown});
  }
  return out;
}

QList<MascotStageChip> stageChips(const QString& effectivePortalBg) {
  // Any id but these two, an empty one included, selects the "auto" chip, so one chip is selected
  // whatever comes in.
  const bool fixedChoice =
      effectivePortalBg == QLatin1String("none") || effectivePortalBg == QLatin1String("holo_ring");
  return {
      {QStringLiteral("auto"), QStringLiteral("🔄 Atmósfera 3D"),
       effectivePortalBg == QLatin1String("auto") || !fixedChoice},
      {QStringLiteral("holo_ring"), QStringLiteral("💎 Pedestal"), effectivePortalBg == QLatin1String("holo_ring")},
      {QStringLiteral("none"), QStringLiteral("🚫 Sin Fondo"), effectivePortalBg == QLatin1String("none")},
  };
}

QString statusLine(MascotState current) { return getIxaActionMeta(current).descriptionText(); }

QString leafPercent(double closing) {
  // Rounded, not cut: 0.426 gives 43%.
  return NumberText::fixed(std::round(closing * 100), 0) + QLatin1Char('%');
}

}  // namespace MascotSheetContent
