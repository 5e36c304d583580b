#pragma once
// A line on the team workspace's notice bar; the workspace and its settings sheets both raise them.
// `durationMs` 0 stays until dismissed.
#include <QColor>
#include <QString>

struct TeamNotice {
  QString text;
  QColor color;
  int durationMs = 4000;
  // Adds "Ver", which opens the board's tasks.
  bool opensTasks = false;

  static QColor success() { return QColor(0x05, 0x96, 0x69); }
  static QColor refusal() { return QColor(0xDC, 0x26, 0x26); }
  static QColor warning() { return QColor(0xD9, 0x77, 0x06); }
  bool operator==(const TeamNotice&) const = default;
};
