#pragma once
// The line icons of the export dialogs and the card toolbar.
#include <QColor>
#include <QPixmap>

enum class ExportIcon {
  folder,
  document,
  pdf,
  spreadsheet,
  table,
  image,
  share,
  chat,
  receipt,
  microphone,
  sparkle,
  chevron,
  forward,
  assistant,
  checkCircle,
  close,
};

class ExportIcons {
 public:
  static QPixmap pixmap(ExportIcon icon, const QColor& color, int size);
};
