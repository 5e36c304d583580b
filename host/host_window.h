#pragma once
#include "platform/window_channel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// The main window. It is created hidden and shows itself once the application hands over its root
// view, which then fills it; firstFrameDrawn follows the first paint of any widget in it.
class HostWindow : public QWidget {
  Q_OBJECT

 public:
  HostWindow();
  ~HostWindow() override;

  // Creates the native window, still hidden, at the origin with the size (logical pixels).
  bool createNativeWindow(const QString& title, QPoint origin, QSize size);
  bool hasNativeWindow() const;

  // Opens the window channel on the host's end of the messenger.
  void setupWindowChannel(BinaryMessenger& messenger);
  void setRootView(QWidget* view);

 signals:
  void firstFrameDrawn();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleWindowChannelCall(const MethodCall& call, const WindowChannel::ReplyHandler& reply);

  std::unique_ptr<WindowChannel> _windowChannel;
  QPointer<QWidget> _rootView;
  bool _firstFrameSeen = false;
};
