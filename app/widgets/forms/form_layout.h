#pragma once
// Layout pieces of the operation forms: a bare column, a heading line with a leading symbol and a
// framed box.
#include "widgets/panel/panel_icons.h"

#include <QColor>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace FormLayout {

// A holder that wraps `chips` into as many rows as its width needs.
QWidget* chipFlow(const QList<QWidget*>& chips);
// A column without margins on `host`.
QVBoxLayout* column(QWidget* host, int spacing);
// Symbol and a wrapping text line; `trailing` (optional) at the right end.
QHBoxLayout* heading(PanelIcon icon, const QColor& iconColor, const QString& text, double size, const QColor& textColor,
                     QWidget* trailing = nullptr);

// A rounded box with a fill and a border around `content`.
QWidget* framed(const QColor& fill, const QColor& border, QLayout* content, const QString& objectName = {},
                double radius = 10);

}  // namespace FormLayout
