#pragma once
// What the window channel can ask of the main window. The channel's handler reads the calls; the
// main window does the work.
#include <QString>

class HostWindowActions {
 public:
  virtual ~HostWindowActions() = default;

  virtual bool hasNativeWindow() const = 0;
  // "normal" returns to the framed window; any other mode floats at width × height logical pixels.
  virtual void applyWindowMode(const QString& mode, int width, int height) = 0;
  virtual void startDrag() = 0;
  virtual void setAlwaysOnTop(bool enabled) = 0;
  virtual void minimizeWindow() = 0;
  virtual void focusWindow() = 0;
  virtual void showTeamChatTrayNotification(int groupId, const QString& title, const QString& body) = 0;
};
