// A stand-in application module for the host's window test. It hands over a root view, waits for the
// host to show the window, then drives the window channel: floats the window, minimises it from
// outside (the host must ask the application to float instead), returns to normal, and writes what
// the main window looked like at each step to the file named by IXA_TEST_ENTRY_LOG before it ends
// the program.
#include "platform/channel_value.h"
#include "platform/engine.h"
#include "platform/window_channel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

void record(const QByteArray& line) {
  QFile log(qEnvironmentVariable("IXA_TEST_ENTRY_LOG"));
  if (log.open(QIODevice::Append)) log.write(line + '\n');
}

QWidget* mainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowTitle() == QStringLiteral("IXA")) return widget;
  return nullptr;
}

QByteArray describeWindow(const QByteArray& step) {
  QWidget* window = mainWindow();
  if (!window) return step + " no window";
  const QRect frame = window->geometry();
  const Qt::WindowFlags flags = window->windowFlags();
  return step + " frameless " + QByteArray::number(flags.testFlag(Qt::FramelessWindowHint)) + " on_top " +
         QByteArray::number(flags.testFlag(Qt::WindowStaysOnTopHint)) + " minimized " +
         QByteArray::number(window->isMinimized()) + " visible " + QByteArray::number(window->isVisible()) + " at " +
         QByteArray::number(frame.x()) + "," + QByteArray::number(frame.y()) + " size " +
         QByteArray::number(frame.width()) + "x" + QByteArray::number(frame.height());
}

QByteArray replyText(const ChannelReply& reply) {
  const bool* value = reply.value.get<bool>();
  return reply.kind == ChannelReply::Kind::Success && value ? (*value ? "true" : "false") : "other";
}

ChannelValue::Map floatingArguments() {
  return {{QStringLiteral("mode"), QStringLiteral("mascot")},
          {QStringLiteral("width"), 300},
          {QStringLiteral("height"), 340}};
}

// Runs `then` once, after the window it watches is first shown.
class FirstShow : public QObject {
 public:
  explicit FirstShow(std::function<void()> then) : _then(std::move(then)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && _then) QTimer::singleShot(0, std::exchange(_then, {}));
    return false;
  }

 private:
  std::function<void()> _then;
};

void minimiseThenFloat(WindowChannel* channel) {
  record(describeWindow("shown"));
  // The user minimises the normal window: the host asks to float and keeps the window up.
  mainWindow()->showMinimized();
  QTimer::singleShot(50, [channel] {
    record(describeWindow("after minimise"));
    channel->invokeMethod(QStringLiteral("setFloatingMode"), floatingArguments(), [channel](const ChannelReply& reply) {
      record("float replied " + replyText(reply));
      record(describeWindow("floating"));
      channel->invokeMethod(QStringLiteral("setFloatingMode"), {}, [](const ChannelReply& reply) {
        record("normal replied " + replyText(reply));
        record(describeWindow("normal"));
        QCoreApplication::quit();
      });
    });
  });
}

}  // namespace

extern "C" int ixa_app_main(int, const char* const*, IxaEngine* engine) {
  auto* channel = new WindowChannel(engine->messenger());
  // Freed while the host's engine, whose messenger it is registered with, still runs.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [channel] { delete channel; });
  channel->setMethodCallHandler([](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
    record("host called " + call.method.toUtf8() + (call.arguments == ChannelValue(true) ? " true" : " other"));
    reply(ChannelReply::success(true));
  });
  engine->setRootView(new QLabel(QStringLiteral("stand-in")));
  record(describeWindow("start"));
  // The host shows the window once it has drawn its first frame.
  auto* firstShow = new FirstShow([channel] { minimiseThenFloat(channel); });
  firstShow->setParent(mainWindow());
  mainWindow()->installEventFilter(firstShow);
  return 0;
}
