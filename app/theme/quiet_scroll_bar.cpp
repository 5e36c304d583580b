#include "theme/quiet_scroll_bar.h"

#include <QScrollBar>

void QuietScrollBar::apply(QScrollBar* bar, int thickness) {
  const bool vertical = bar->orientation() == Qt::Vertical;
  const QString kind = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
  const QString across = vertical ? QStringLiteral("width") : QStringLiteral("height");
  const QString along = vertical ? QStringLiteral("height") : QStringLiteral("width");
  // Set on the bar itself: the sheet of a view around it, or the application's palette that such
  // a sheet falls back to, would otherwise paint a light groove in the dark theme.
  bar->setStyleSheet(QStringLiteral("QScrollBar:%1 { %2: %4px; background: transparent; border: none; margin: 0; }"
                                    "QScrollBar::handle:%1 { background: rgba(127,127,127,115); border-radius: %5px; min-%3: 24px; }"
                                    "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %3: 0; border: none; background: transparent; }"
                                    "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: transparent; }")
                         .arg(kind, across, along, QString::number(thickness), QString::number(thickness / 2)));
}
