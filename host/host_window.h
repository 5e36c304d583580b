#pragma once
#include "host/host_window_actions.h"
#include "platform/window_channel.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class ColourKeyLayer;
class TeamChatTray;

// The main window. It is created hidden; once the application hands over its root view, which then
// fills it, the window draws its first frame and only then shows itself (firstFrameDrawn). Over the
// window channel it turns into the floating overlay and back, moves, takes focus and raises the
// team notification; it tells the application when the user minimises it or clicks the notice.
class HostWindow : public QWidget, public HostWindowActions {
  Q_OBJECT

 public:
  HostWindow();
  ~HostWindow() override;

  // Creates the native window, still hidden, at the origin with the size (logical pixels).
  bool createNativeWindow(const QString& title, QPoint origin, QSize size);
  bool hasNativeWindow() const override;

  // Opens the window channel on the host's end of the messenger.
  void setupWindowChannel(BinaryMessenger& messenger);
  void setRootView(QWidget* view);

  bool isFloating() const { return _isFloating; }
  // The floating window's outline without a compositor; empty while the whole window shows.
  QRegion shape() const;
  // Asked on each entry into floating; tests put a fixed answer in place.
  void setCompositorCheck(std::function<bool()> check) { _compositorRunning = std::move(check); }

  void applyWindowMode(const QString& mode, int width, int height) override;
  void startDrag() override;
  void setAlwaysOnTop(bool enabled) override;
  void minimizeWindow() override;
  void focusWindow() override;
  void showTeamChatTrayNotification(int groupId, const QString& title, const QString& body) override;

  // Back to the normal window, in front (a later start of the program asks for it).
  void bringForward();
  // The user clicked the tray icon or its balloon: back to the normal window, in front, and the
  // application opens the last notice's group.
  void onTrayClicked();

 signals:
  void firstFrameDrawn();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void drawFirstFrame();
  void setTranslucent(bool translucent);
  void setShape(const QRegion& shape);
  double scale() const;
  QRect physicalWorkArea() const;

  std::unique_ptr<WindowChannel> _windowChannel;
  QPointer<QWidget> _rootView;
  bool _firstFrameSeen = false;
  bool _isFloating = false;
  // Physical pixels, as the window stood when floating began.
  QRect _savedNormalRect;
  int _lastNotificationGroupId = 0;
  TeamChatTray* _tray;
  // A minimise the application asked for is not turned into floating.
  bool _minimizeRequested = false;
  bool _undoingMinimize = false;
  std::function<bool()> _compositorRunning;
  // Floating under a compositor the window is translucent and the key colour made transparent;
  // without one the window is shaped to what is not the key colour.
  bool _translucent = false;
  ColourKeyLayer* _keyLayer;
};
