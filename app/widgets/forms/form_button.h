#pragma once
// The action buttons of the operation forms: filled (plain or gradient) and outlined, an icon and a
// label, faded and untappable while disabled.
#include "widgets/panel/panel_icons.h"

#include <QColor>
#include <QString>
#include <functional>

class PanelTapTarget;

struct FormButtonSpec {
  QString label;
  QString objectName;
  PanelIcon icon;
  QColor color;
  // A second colour makes a gradient fill.
  QColor colorEnd{};
  bool outlined = false;
  bool enabled = true;
  bool isDark = false;
};

namespace FormButton {

PanelTapTarget* build(const FormButtonSpec& spec, std::function<void()> onTap);

}  // namespace FormButton
