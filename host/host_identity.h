#pragma once
// What the host tells the system about itself: the application's name, version and maker, and the
// logo its window and tray icon show.
#include <QIcon>

class HostIdentity {
 public:
  // Names the running application; call once the QApplication exists.
  static void apply();
  static QIcon logo();
};
