#pragma once
// Layout pieces of the operation forms: a bare column and a heading line with a leading symbol.
#include "widgets/panel/panel_icons.h"

#include <QColor>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace FormLayout {

// A column without margins on `host`.
QVBoxLayout* column(QWidget* host, int spacing);
// Symbol and a wrapping text line; `trailing` (optional) at the right end.
QHBoxLayout* heading(PanelIcon icon, const QColor& iconColor, const QString& text, double size, const QColor& textColor,
                     QWidget* trailing = nullptr);

}  // namespace FormLayout
