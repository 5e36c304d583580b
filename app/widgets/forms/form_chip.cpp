/*
 * Builds tappable choice chips and rows whose box look, checked state and text style all follow
 * from one selected flag. `lookFor` and `styleLabel` turn a FormChipSpec into colours, border and
 * font; `build` applies them to a new chip and `setSelected` applies them again to an existing
 * one, so both paths give the same appearance. `accountChips` goes through `build` for each
 * account, while `buildChoiceRow` works out its own look from `chosen`.
 */
#include "widgets/forms/form_chip.h"

#include "widgets/common/word_breaking_label.h"
#include "widgets/forms/form_text.h"
#include "widgets/panel/panel_widgets.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace {

// A chip's text: one line where its row has room, broken (a long word too) only where it has not.
class ChipText : public WordBreakingLabel {
 public:
  using WordBreakingLabel::WordBreakingLabel;
  // A QLabel with word wrap on picks a hint of its own shape, often narrower than the text. This
  // hint is the text measured on one line, rounded up so that a lost fraction cannot force a
  // break: 61.2 asks for 62.
  QSize sizeHint() const override {
    if (!wordWrap()) return WordBreakingLabel::sizeHint();
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
  }
};

PanelBox::Look lookFor(const FormChipSpec& spec) {
  const PanelColors colors = PanelColors::forMode(spec.isDark);
  if (spec.selected) return {PanelColors::alpha(spec.accent, spec.tint), {}, spec.accent, 1.4, 9, {}};
  return {spec.isDark ? QColor(0xFF23262A) : QColor(Qt::white), {}, PanelColors::alpha(colors.secondary, 0.3), 1, 9, {}};
}

void styleLabel(QLabel* text, const FormChipSpec& spec) {
  text->setFont(panelFont(10.5, spec.selected ? 900 : 600));
  QPalette palette = text->palette();
  const QColor ink = spec.selected ? spec.accent : PanelColors::forMode(spec.isDark).secondary;
  // Both roles get the ink: inside a tap target the label draws with ButtonText, and WindowText
  // alone would leave it in the default colour.
  palette.setColor(QPalette::WindowText, ink);
  palette.setColor(QPalette::ButtonText, ink);
  text->setPalette(palette);
}

}  // namespace

namespace FormChip {

PanelTapTarget* build(const FormChipSpec& spec, std::function<void()> onTap) {
  auto* chip = new PanelTapTarget(lookFor(spec), std::move(onTap));
  chip->setObjectName(spec.objectName);
  chip->setAccessibleName(spec.label);
  chip->setCheckable(true);
  chip->setChecked(spec.selected);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(10, 7, 10, 7);
  // A chip sized to its text (an account holder's name, one long word) breaks it inside the chip
  // when its row is narrower, never widening the form; chips that share a row keep one line.
  auto* text = new ChipText(spec.label);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(!spec.stretch);
  text->setAlignment(Qt::AlignCenter);
  styleLabel(text, spec);
  row->addWidget(text);
  // Maximum lets a chip shrink below its hint but not grow past it; Expanding shares the row's
  // spare width. The Minimum height lets the chip grow taller when its text breaks.
  chip->setSizePolicy(spec.stretch ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Minimum);
  return chip;
}

// Only look, checked state and label style change, so `spec` needs the accent, tint and mode used
// in `build`; a new label or object name in it has no effect.
void setSelected(PanelTapTarget* chip, const FormChipSpec& spec) {
  chip->setLook(lookFor(spec));
  chip->setChecked(spec.selected);
  if (auto* text = chip->findChild<QLabel*>()) styleLabel(text, spec);
}

QList<QWidget*> accountChips(const QStringList& accounts, const std::optional<QString>& selected,
                             const QString& objectNamePrefix, const QColor& accent, bool isDark,
                             const std::function<void(const QString&)>& onPick) {
  QList<QWidget*> chips;
  for (const QString& account : accounts) {
    // An empty `selected` equals no account, so no chip is marked. The lambda copies `onPick` and
    // the account because a tap comes after these references have ended.
    chips.append(build({account, objectNamePrefix + account, selected == account, accent, 0.16, isDark, false},
                       [onPick, account] { onPick(account); }));
  }
  return chips;
}

PanelTapTarget* buildChoiceRow(const QString& label, const QString& objectName, bool chosen, const QColor& accent,
                               bool isDark, std::function<void()> onTap) {
  const PanelColors colors = PanelColors::forMode(isDark);
  auto* row = new PanelTapTarget({chosen ? PanelColors::alpha(accent, 0.14) : Qt::transparent, {},
                                  chosen ? accent : PanelColors::alpha(colors.secondary, 0.3), chosen ? 1.3 : 1.0, 9, {}},
                                 std::move(onTap));
  row->setObjectName(objectName);
  row->setCheckable(true);
  row->setChecked(chosen);
  // As narrow as its column, and as tall as the label that breaks a long word needs.
  row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 8, 10, 8);
  line->setSpacing(8);
  // A radius of 7 on a 14 by 14 box makes a circle: filled with the accent when chosen, a bare
  // ring otherwise.
  auto* mark = new PanelBox({chosen ? accent : Qt::transparent, {}, chosen ? accent : colors.secondary, 1.6, 7, {}});
  mark->setFixedSize(14, 14);
  line->addWidget(mark);
  line->addWidget(FormText::line(label, 10.5, chosen ? 800 : 600, chosen ? accent : colors.primary), 1);
  return row;
}

}  // namespace FormChip
