#pragma once
// A choice chip of an operation form: a centred label, marked in its accent colour when selected
// (tint, border in the accent, heavy label in the accent), neutral otherwise.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PanelTapTarget;
class QWidget;

struct FormChipSpec {
  QString label;
  QString objectName;
  bool selected = false;
  QColor accent;
  // Opacity of the accent's tint behind a selected chip.
  double tint = 0.16;
  bool isDark = false;
  // Equal-width chips of a row stretch; the others keep their text's width.
  bool stretch = false;
};

namespace FormChip {

PanelTapTarget* build(const FormChipSpec& spec, std::function<void()> onTap);
// The marked look, to restyle a chip in place while its input is typed into.
void setSelected(PanelTapTarget* chip, const FormChipSpec& spec);
// One chip per receiving account, named `objectNamePrefix` + the account, the one equal to `selected`
// marked; a tap hands its account to `onPick`.
QList<QWidget*> accountChips(const QStringList& accounts, const std::optional<QString>& selected,
                             const QString& objectNamePrefix, const QColor& accent, bool isDark,
                             const std::function<void(const QString&)>& onPick);
// A full-width row with a round mark and its label, for picking one of a list of accounts.
PanelTapTarget* buildChoiceRow(const QString& label, const QString& objectName, bool chosen, const QColor& accent,
                               bool isDark, std::function<void()> onTap);

}  // namespace FormChip
