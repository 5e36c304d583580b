#include "widgets/common/frame_clock.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <utility>

FrameClock* FrameClock::of(QWidget* widget) {
  QWidget* window = widget->window();
  if (auto* clock = window->findChild<FrameClock*>(QString(), Qt::FindDirectChildrenOnly)) return clock;
  return new FrameClock(window);
}

FrameClock* FrameClock::attachShown(QWidget* listener, FrameClock* current, std::function<Pace()> onFrame) {
  FrameClock* clock = of(listener);
  if (current && current != clock) current->detach(listener);
  clock->attach(listener, std::move(onFrame));
  return clock;
}

bool FrameClock::windowInSight(const QWidget* widget) {
  const QWidget* window = widget->window();
  return window->isVisible() && !(window->windowState() & Qt::WindowMinimized);
}

namespace {
// Every window's clock; all live on the GUI thread.
std::vector<FrameClock*>& allClocks() {
  static std::vector<FrameClock*> clocks;
  return clocks;
}

qint64 monotonicNs() {
  static const QElapsedTimer monotonic = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return monotonic.nsecsElapsed();
}

// One time line through both switches: virtual time starts where the monotonic clock was, and the
// monotonic clock goes on from where virtual time stopped.
bool virtualTime = false;
qint64 virtualNs = 0;
qint64 monotonicOffsetNs = 0;
}  // namespace

qint64 FrameClock::timeLineNs() { return virtualTime ? virtualNs : monotonicNs() + monotonicOffsetNs; }

double FrameClock::now() { return double(timeLineNs()) / 1e9; }

void FrameClock::spendVirtualTime(int ms) {
  if (virtualTime) virtualNs += qint64(ms) * 1000000;
}

bool FrameClock::setVirtualTime(bool on) {
  if (on == virtualTime) return on;
  if (on) virtualNs = monotonicNs() + monotonicOffsetNs;
  else monotonicOffsetNs = virtualNs - monotonicNs();
  virtualTime = on;
  for (FrameClock* clock : allClocks()) {
    if (!clock->_running) continue;
    if (on) clock->_timer.stop();
    else clock->followSchedule();
  }
  return !on;
}

bool FrameClock::step(int lateMs) {
  if (!virtualTime || !_running) return false;
  virtualNs = std::max(virtualNs, _nextDueNs) + qint64(lateMs) * 1000000;
  tick();
  return true;
}

void FrameClock::wakeAll() {
  for (FrameClock* clock : allClocks()) clock->wake();
}

FrameClock::~FrameClock() { std::erase(allClocks(), this); }

FrameClock::FrameClock(QWidget* window) : QObject(window), _window(window) {
  allClocks().push_back(this);
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, &FrameClock::tick);
  window->installEventFilter(this);
}

void FrameClock::attach(QObject* listener, std::function<Pace()> onFrame) {
  auto found = std::find_if(_listeners.begin(), _listeners.end(), [&](const Listener& l) { return l.object == listener; });
  if (found != _listeners.end()) {
    found->onFrame = std::move(onFrame);
  } else {
    _listeners.push_back({listener, std::move(onFrame)});
    connect(listener, &QObject::destroyed, this, [this, listener] { detach(listener); });
    // Its first tick comes after one frame, whatever the others are doing.
    wake();
  }
  updateTimer();
}

void FrameClock::detach(QObject* listener) {
  std::erase_if(_listeners, [&](const Listener& l) { return l.object == listener || !l.object; });
  disconnect(listener, &QObject::destroyed, this, nullptr);
  updateTimer();
}

bool FrameClock::isAttached(const QObject* listener) const {
  return std::any_of(_listeners.begin(), _listeners.end(), [&](const Listener& l) { return l.object == listener; });
}

bool FrameClock::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window &&
      (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
    // After the window has applied the change.
    QMetaObject::invokeMethod(this, &FrameClock::updateTimer, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void FrameClock::tick() {
  _dueNs = _nextDueNs;
  _schedule.tick();
  ++_ticksRunning;
  // Runs the callbacks from a copy, as a callback may attach or detach; a nested tick (a callback
  // running the event loop) finds the kept vector taken and makes its own.
  std::vector<Listener> ticking = std::exchange(_ticking, {});
  ticking.assign(_listeners.begin(), _listeners.end());
  Pace pace = Pace::restFrames;
  for (const Listener& listener : ticking) {
    if (listener.object && isAttached(listener.object)) pace = std::min(pace, listener.onFrame());
  }
  ticking.clear();
  _ticking = std::move(ticking);
  --_ticksRunning;
  // The frames no listener needs would only wake the thread.
  _schedule.told(pace);
  followSchedule();
}

qint64 FrameClock::nextDueNs() const {
  constexpr qint64 frameNs = qint64(kFrameMs) * 1000000;
  const qint64 due = _dueNs + _schedule.framesToNext() * frameNs;
  // Late past it (a stalled thread, a wake long after the last tick): the grid's next frame.
  const qint64 now = timeLineNs();
  return due >= now ? due : due + (now - due + frameNs - 1) / frameNs * frameNs;
}

void FrameClock::followSchedule() {
  // Counted from when the tick was due, not from when it ran: the ticks stay on one grid of frames
  // however late each runs and whatever the frames between them.
  _nextDueNs = nextDueNs();
  if (!_running || virtualTime) return;
  _timer.start(int((_nextDueNs - timeLineNs() + 999999) / 1000000));
}

void FrameClock::wake() {
  // A tick in progress decides the next one from what its listeners report.
  if (_ticksRunning > 0 || !_schedule.hurry()) return;
  followSchedule();
}

void FrameClock::updateTimer() {
  const bool shown = !_listeners.empty() && windowInSight(_window);
  if (shown && !_running) {
    // Back in sight: the listeners report afresh, on a grid of frames from now.
    _schedule.hurry();
    _dueNs = timeLineNs();
    _running = true;
    followSchedule();
  }
  if (!shown) {
    _running = false;
    _timer.stop();
  }
}
