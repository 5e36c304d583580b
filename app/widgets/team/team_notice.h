#pragma once
// A line on the team workspace's notice bar; the workspace and its settings sheets both raise them.
// `durationMs` 0 stays until dismissed.
#include "core/json.h"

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
  // A team reply that did not say done: amber when what became of the order is not known ("no sé"),
  // red when nothing was done.
  static QColor notDone(const Json& reply) { return JsonValues::isTrue(reply, "uncertain") ? warning() : refusal(); }
  bool operator==(const TeamNotice&) const = default;
};
