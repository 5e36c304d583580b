/*
 * Builds the forms' action button, an icon and a label centred in a tappable box, in a filled or
 * an outlined look. The spec is applied once, so a change of label or enabled state needs a new
 * button.
 */
#include "widgets/forms/form_button.h"

#include "widgets/panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace FormButton {

PanelTapTarget* build(const FormButtonSpec& spec, std::function<void()> onTap) {
  // A disabled button keeps its colours but fades them all: the outline's 0.7 becomes 0.315.
  const double fade = spec.enabled ? 1.0 : 0.45;
  const QColor ink = spec.outlined ? spec.color : QColor(Qt::white);
  PanelBox::Look look;
  look.radius = 11;
  if (spec.outlined) {
    look.border = PanelColors::alpha(spec.color, 0.7 * fade);
    look.borderWidth = 1.3;
  } else {
    look.fill = PanelColors::alpha(spec.color, fade);
    // Without a valid end colour the fill has no second colour.
    if (spec.colorEnd.isValid()) look.fillEnd = PanelColors::alpha(spec.colorEnd, fade);
    if (spec.enabled) look.shadow = PanelColors::alpha(spec.color, 0.3);
  }
  auto* button = new PanelTapTarget(look, std::move(onTap));
  button->setObjectName(spec.objectName);
  button->setAccessibleName(spec.label);
  button->setEnabled(spec.enabled);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(6);
  row->addStretch();
  row->addWidget(new PanelIconView(spec.icon, PanelColors::alpha(ink, fade), 15));
  auto* text = new QLabel(spec.label);
  // Otherwise QLabel would guess the format and could render a label containing tags as rich text.
  text->setTextFormat(Qt::PlainText);
  text->setFont(panelFont(11.5, 800));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, PanelColors::alpha(ink, fade));
  palette.setColor(QPalette::ButtonText, PanelColors::alpha(ink, fade));
  text->setPalette(palette);
  row->addWidget(text);
  // Together with the stretch before the icon, this keeps the content centred when the button
  // grows wide.
  row->addStretch();
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace FormButton
