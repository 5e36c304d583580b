// ixa_idle_cpu --seconds 10: runs the host window and the application module in this process
// against a fresh local stand-in (started here, with its own random key and password, and an empty
// configuration folder), signs in, and with nobody touching anything prints this process's share
// of one core (utime + stime over wall time, all threads) and its resident memory for each case:
//   desktop    the signed-in desktop layout at 1280 x 800, the response panel closed
//   panel      after a question whose reply opens the response panel
//   floating   the floating overlay
//   minimised  the floating window minimised
// Run it under Xvfb (xvfb-run -a -s "-screen 0 1600x1000x24" build/tools/ixa_idle_cpu) or with
// QT_QPA_PLATFORM=offscreen. --shots DIR keeps a picture of the window for each case, and one of
// the screen where the window stands (a shaped window's outline shows there); --app PATH
// loads another build of the application module, to compare two builds on one machine. Under each
// case the threads that used the most are named with their shares (threads of one name summed), to
// tell the figure's frames from what else wakes, and the mappings that hold the most resident memory
// (the heap, anonymous memory, each library by file) with their megabytes. --wakes also names, per
// case, what woke the GUI thread most: timer, paint, update-request, layout and queued-call events a
// second, each by the object it went to (a timer by the object that owns it). Each case also names
// what the figure's state pill and the chat's status said while it was measured: a figure still
// speaking its welcome, or in one of its scenes at rest, costs more than one idling. Where the X server
// runs on this machine, its share of one core over each case is printed too: reshaping or exposing
// a window costs the server as well. --cases floating,minimised measures only the cases named; the
// others are passed through without waiting.
#include "../process_cpu.h"
#include "host/host_start.h"
#include "platform/host_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <map>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// Resident megabytes per mapping, from /proc/self/smaps: files by name, the rest as the kernel
// names them ("[heap]", "[stack]"), or "anonymous".
std::map<QString, double> residentByMapping() {
  std::map<QString, double> megabytes;
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return megabytes;
  QString mapping;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
      // A mapping's header: range, permissions, offset, device, inode and maybe a name.
      mapping = fields.size() >= 6 ? QString::fromUtf8(fields[5]).section(QLatin1Char('/'), -1) : QStringLiteral("anonymous");
    } else if (fields.size() >= 2 && fields[0] == "Rss:") {
      megabytes[mapping] += fields[1].toDouble() / 1024;
    }
  }
  return megabytes;
}

// Processor seconds (user + system) of one /proc stat file and, in `name`, the name it gives;
// negative when it cannot be read.
double statCpuSeconds(const QString& path, QString* name = nullptr) {
  QFile stat(path);
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The name stands in parentheses and may hold spaces; the fields after it are plain.
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return -1;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  // utime and stime are the 14th and 15th fields of the whole line, the 12th and 13th after the name.
  if (fields.size() < 13) return -1;
  if (name) *name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
  return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Processor seconds per thread name so far, from /proc/self/task/*/stat.
std::map<QString, double> threadCpuSeconds() {
  std::map<QString, double> seconds;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QString name;
    const double used = statCpuSeconds(QStringLiteral("/proc/self/task/%1/stat").arg(task), &name);
    if (used >= 0) seconds[name] += used;
  }
  return seconds;
}

// The X server's process when it runs on this machine (the peer of a local connection), or 0.
pid_t displayServer() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return 0;
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return 0;
  return peer.pid;
}

// Processor seconds another process has used so far; negative when unknown.
double cpuSecondsOf(pid_t process) {
  return process > 0 ? statCpuSeconds(QStringLiteral("/proc/%1/stat").arg(process)) : -1;
}

QByteArray randomText(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  for (char& c : raw) c = char(QRandomGenerator::system()->bounded(256));
  return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QWidget* visibleWidget(const QString& objectName) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == objectName && widget->isVisible()) return widget;
  }
  return nullptr;
}

QCoro::Task<QWidget*> waitForWidget(const QString& objectName, std::chrono::milliseconds limit) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < limit.count()) {
    if (QWidget* widget = visibleWidget(objectName)) co_return widget;
    co_await QCoro::sleepFor(100ms);
  }
  co_return nullptr;
}

// The text of a visible label or button of that name, or none.
QString shownText(const QString& objectName) {
  QWidget* widget = visibleWidget(objectName);
  if (const auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  return {};
}

// Types as a user would, so the views hear of every edit, then presses Enter.
void typeAndEnter(QWidget* field, const QString& text) {
  field->setFocus(Qt::OtherFocusReason);
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &enter);
}

// The `count` largest of `values` on one line, largest first.
void printLargest(QTextStream& out, const char* title, const std::map<QString, double>& values, size_t count,
                  const char* unit) {
  std::vector<std::pair<double, QString>> largest;
  for (const auto& [name, value] : values) largest.emplace_back(value, name);
  std::sort(largest.rbegin(), largest.rend());
  out << QString(10, QLatin1Char(' ')) << title << ":";
  for (size_t k = 0; k < std::min(largest.size(), count); ++k) {
    out << (k ? ", " : " ") << largest[k].second << " " << QString::number(largest[k].first, 'f', 1) << unit;
  }
  out << Qt::endl;
}

// Counts the GUI thread's timer, paint, update-request, layout and queued-call events by the object
// they go to, and the pixels each widget repaints: a repaint wider than what moved shows there.
class WakeProbe : public QObject {
 public:
  void reset() {
    _counts.clear();
    _painted.clear();
  }
  const std::map<QString, double>& counts() const { return _counts; }
  const std::map<QString, double>& paintedPixels() const { return _painted; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const char* kind = nullptr;
    switch (event->type()) {
      case QEvent::Timer: kind = "timer"; break;
      case QEvent::Paint: kind = "paint"; break;
      case QEvent::UpdateRequest: kind = "update"; break;
      case QEvent::LayoutRequest: kind = "layout"; break;
      case QEvent::MetaCall: kind = "queued"; break;
      default: return false;
    }
    // A timer is named after its owner: the timer object itself tells nothing.
    const QObject* named = watched;
    if (qobject_cast<const QTimer*>(watched) && watched->parent()) named = watched->parent();
    QString name = QString::fromLatin1(named->metaObject()->className());
    if (!named->objectName().isEmpty()) name += QLatin1Char('#') + named->objectName();
    _counts[QString::fromLatin1(kind) + QLatin1Char(' ') + name] += 1;
    if (event->type() == QEvent::Paint) {
      double pixels = 0;
      for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) pixels += double(rect.width()) * rect.height();
      _painted[name] += pixels;
    }
    return false;
  }

 private:
  std::map<QString, double> _counts;
  std::map<QString, double> _painted;
};

struct Run {
  HostWindow& window;
  QString user{}, password{};
  double seconds = 10, settle = 3;
  QString shots{};
  WakeProbe* wakes = nullptr;
  QStringList cases{};
  int status = 0;
};

QCoro::Task<void> measure(Run& run, const QString& name) {
  if (!run.cases.contains(name)) co_return;
  co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(run.settle * 1000)));
  if (!run.shots.isEmpty()) {
    run.window.grab().save(run.shots + QStringLiteral("/idle_") + name + QStringLiteral(".png"));
    if (QScreen* screen = run.window.screen()) {
      const QRect frame = run.window.frameGeometry();
      screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
          .save(run.shots + QStringLiteral("/screen_") + name + QStringLiteral(".png"));
    }
  }
  if (run.wakes) run.wakes->reset();
  const double cpuStart = processCpuSeconds();
  const std::map<QString, double> threadsStart = threadCpuSeconds();
  const pid_t server = displayServer();
  const double serverStart = cpuSecondsOf(server);
  QElapsedTimer wall;
  wall.start();
  // Looked at twice a second: reading two labels costs next to nothing.
  QStringList shown;
  for (;;) {
    for (const char* label : {"statePill", "statusPill"}) {
      const QString text = shownText(QString::fromLatin1(label));
      if (!text.isEmpty() && !shown.contains(text)) shown.append(text);
    }
    // Taken after the labels were read: the time may have run out meanwhile, and a timer asked for
    // less than no time never fires.
    const std::chrono::milliseconds left(qint64(run.seconds * 1000) - wall.elapsed());
    if (left <= 0ms) break;
    co_await QCoro::sleepFor(std::min(500ms, left));
  }
  const double elapsed = double(wall.nsecsElapsed()) / 1e9;
  const double share = (processCpuSeconds() - cpuStart) / elapsed;
  QTextStream out(stdout);
  out << name.leftJustified(10) << "cpu " << QString::number(share * 100, 'f', 1) << " % of one core, rss "
      << QString::number(residentMegabytes(), 'f', 1) << " MB, " << QApplication::allWidgets().size() << " widgets"
      << Qt::endl;
  out << QString(10, QLatin1Char(' ')) << "shown: " << shown.join(QStringLiteral(", ")) << Qt::endl;
  std::map<QString, double> threads;
  for (const auto& [thread, seconds] : threadCpuSeconds()) {
    const auto before = threadsStart.find(thread);
    threads[thread] = (seconds - (before != threadsStart.end() ? before->second : 0)) / elapsed * 100;
  }
  printLargest(out, "by thread", threads, 4, " %");
  if (const double serverEnd = cpuSecondsOf(server); serverStart >= 0 && serverEnd >= 0)
    out << QString(10, QLatin1Char(' ')) << "X server: " << QString::number((serverEnd - serverStart) / elapsed * 100, 'f', 1)
        << " % of one core" << Qt::endl;
  printLargest(out, "by mapping", residentByMapping(), 8, " MB");
  if (run.wakes) {
    std::map<QString, double> perSecond;
    for (const auto& [what, count] : run.wakes->counts()) perSecond[what] = count / elapsed;
    printLargest(out, "wakes/s", perSecond, 12, "");
    std::map<QString, double> kiloPixels;
    for (const auto& [what, pixels] : run.wakes->paintedPixels()) kiloPixels[what] = pixels / elapsed / 1000;
    printLargest(out, "painted kpx/s", kiloPixels, 8, "");
  }
}

QCoro::Task<void> drive(Run& run) {
  QTextStream err(stderr);
  auto fail = [&](const char* what) {
    err << "ixa_idle_cpu: " << what << "\n";
    run.status = 1;
    QCoreApplication::quit();
  };
  QWidget* user = co_await waitForWidget(QStringLiteral("userField"), 30s);
  if (!user) co_return fail("no sign-in form");
  typeAndEnter(user, run.user);
  QWidget* password = visibleWidget(QStringLiteral("passwordField"));
  if (!password) co_return fail("no password field");
  typeAndEnter(password, run.password);
  if (!co_await waitForWidget(QStringLiteral("mascot"), 30s)) co_return fail("not signed in");
  QTextStream(stdout) << "idle " << run.seconds << " s per case after " << run.settle << " s to settle" << Qt::endl;
  co_await measure(run, QStringLiteral("desktop"));

  if (run.cases.contains(QStringLiteral("panel"))) {
    QWidget* input = visibleWidget(QStringLiteral("chatInput"));
    if (!input) co_return fail("no chat input");
    typeAndEnter(input, QStringLiteral("¿Cuánto vendí hoy?"));
    // The reply arrives, is spoken where speech exists, and its panel opens.
    co_await QCoro::sleepFor(8s);
    co_await measure(run, QStringLiteral("panel"));
  }

  auto* floating = qobject_cast<QAbstractButton*>(visibleWidget(QStringLiteral("floatingButton")));
  if (!floating) co_return fail("no floating button");
  floating->click();
  co_await QCoro::sleepFor(2s);
  co_await measure(run, QStringLiteral("floating"));

  run.window.minimizeWindow();
  co_await measure(run, QStringLiteral("minimised"));
  QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  // A fresh configuration: no stored session, nothing of the user's touched.
  QTemporaryDir home;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qputenv(name, home.path().toUtf8());
  qputenv("IXA_UI_TEST", "1");

  HostPlatform& platform = HostPlatform::current();
  platform.beginUiThread();
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Idle CPU of the signed-in application."));
  parser.addHelpOption();
  const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Seconds measured per case."),
                                   QStringLiteral("s"), QStringLiteral("10"));
  const QCommandLineOption settle(QStringLiteral("settle"), QStringLiteral("Seconds left to settle before each case."),
                                  QStringLiteral("s"), QStringLiteral("3"));
  const QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Folder for a picture of each case."),
                                 QStringLiteral("dir"));
  const QCommandLineOption module(QStringLiteral("app"), QStringLiteral("Application module to load."),
                                  QStringLiteral("path"), QStringLiteral(IXA_APP_MODULE));
  const QCommandLineOption wakes(QStringLiteral("wakes"), QStringLiteral("Also name what wakes the GUI thread most."));
  const QStringList known{QStringLiteral("desktop"), QStringLiteral("panel"), QStringLiteral("floating"),
                          QStringLiteral("minimised")};
  const QCommandLineOption cases(QStringLiteral("cases"), QStringLiteral("Cases to measure, separated by commas."),
                                 QStringLiteral("names"), known.join(QLatin1Char(',')));
  parser.addOptions({seconds, settle, shots, module, wakes, cases});
  parser.process(application);
  QTextStream err(stderr);

  const QByteArray signingKey = randomText(27);
  HostWindow window;
  Run run{window};
  run.user = QStringLiteral("ana.rios");
  run.password = QString::fromLatin1(randomText(9));
  bool okSeconds = false, okSettle = false;
  run.seconds = parser.value(seconds).toDouble(&okSeconds);
  run.settle = parser.value(settle).toDouble(&okSettle);
  run.shots = parser.value(shots);
  run.cases = parser.value(cases).split(QLatin1Char(','), Qt::SkipEmptyParts);
  WakeProbe probe;
  if (parser.isSet(wakes)) {
    application.installEventFilter(&probe);
    run.wakes = &probe;
  }
  const bool casesKnown = !run.cases.isEmpty() &&
                          std::all_of(run.cases.begin(), run.cases.end(), [&known](const QString& name) { return known.contains(name); });
  if (!okSeconds || !okSettle || run.seconds <= 0 || run.settle < 0 || !casesKnown) {
    err << "Invalid arguments; see --help.\n";
    return 2;
  }

  QProcess standIn;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("IXA_TOKEN_SIGNING_KEY"), QString::fromLatin1(signingKey));
  env.insert(QStringLiteral("IXA_LOCAL_USER"), run.user);
  env.insert(QStringLiteral("IXA_LOCAL_PASSWORD"), run.password);
  // Nobody writes in the team chat and no file comes from the phone while we measure: the reply
  // to either is spoken, which is not idle.
  env.insert(QStringLiteral("IXA_STAND_IN_TEAMMATE_AFTER"), QStringLiteral("0"));
  env.insert(QStringLiteral("IXA_STAND_IN_PHONE_FILE_AFTER"), QStringLiteral("0"));
  standIn.setProcessEnvironment(env);
  standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const QString urlFile = home.filePath(QStringLiteral("stand-in-url"));
  standIn.start(QStringLiteral(IXA_STAND_IN),
                {QStringLiteral("--url-file"), urlFile});
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(urlFile) && waited.elapsed() < 10000 && standIn.state() != QProcess::NotRunning) {
    standIn.waitForReadyRead(100);
  }
  QFile url(urlFile);
  if (!url.open(QIODevice::ReadOnly)) {
    err << "ixa_idle_cpu: the local stand-in did not start\n";
    return 1;
  }
  qputenv("IXA_BASE_URL", url.readAll().trimmed());
  qputenv("IXA_TOKEN_SIGNING_KEY", signingKey);

  if (!run.window.createNativeWindow(QStringLiteral("IXA"), QPoint(10, 10), QSize(1280, 800))) return 1;
  if (!startApplicationModule(run.window, parser.value(module), {})) return 1;
  drive(run);
  application.exec();
  standIn.kill();
  standIn.waitForFinished();
  platform.endUiThread();
  return run.status;
}
