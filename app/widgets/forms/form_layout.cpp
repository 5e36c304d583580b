/*
 * Assembles the recurring pieces of the forms from Qt layouts, PanelBox and FormText; the widgets
 * and the heading row come back without a parent, so the caller must place each one to give it an
 * owner.
 */
#include "widgets/forms/form_layout.h"

#include "widgets/common/flow_layout.h"
#include "widgets/forms/form_text.h"
#include "widgets/panel/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace FormLayout {

QWidget* chipFlow(const QList<QWidget*>& chips) {
  auto* holder = new QWidget;
  auto* flow = new FlowLayout(holder, 6, 6);
  for (QWidget* chip : chips) flow->addWidget(chip);
  return holder;
}

QVBoxLayout* column(QWidget* host, int spacing) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QHBoxLayout* heading(PanelIcon icon, const QColor& iconColor, const QString& text, double size, const QColor& textColor,
                     QWidget* trailing) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  // The symbol is drawn 5 larger than the text size: a 9.5 heading gets 14.5.
  row->addWidget(new PanelIconView(icon, iconColor, size + 5));
  row->addWidget(FormText::line(text, size, 800, textColor), 1);
  if (trailing) row->addWidget(trailing);
  return row;
}

QWidget* framed(const QColor& fill, const QColor& border, QLayout* content, const QString& objectName, double radius) {
  auto* box = new PanelBox({fill, {}, border, 1, radius, {}});
  if (!objectName.isEmpty()) box->setObjectName(objectName);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(4);
  // The box takes over `content` and the widgets in it, so the layout must not already belong to
  // another widget or layout.
  layout->addLayout(content);
  return box;
}

}  // namespace FormLayout
