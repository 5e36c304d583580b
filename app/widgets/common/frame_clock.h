#pragma once
// One frame clock per window: everything that animates in a window steps on the same tick, so the
// window repaints once per frame instead of once per animation. It runs while a listener is
// attached and the window is shown and not minimised.
#include "core/frame_schedule.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

class FrameClock : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = FrameSchedule::kFrameMs;
  using Pace = FrameSchedule::Pace;

  // The clock of `widget`'s window, made on first use; it lives as long as that window.
  static FrameClock* of(QWidget* widget);

  // For a view just shown: attaches it to its window's clock (leaving `current`, the clock it
  // had, when its window changed) and returns that clock.
  static FrameClock* attachShown(QWidget* listener, FrameClock* current, std::function<Pace()> onFrame);

  // Whether `widget`'s window is shown and not minimised. Views of a window out of sight skip
  // their work; each gets a show event when the window comes back.
  static bool windowInSight(const QWidget* widget);

  // `onFrame` runs on every tick until `listener` detaches or is destroyed and tells its pace;
  // attaching again replaces the callback. One attached during a tick runs from the next; one
  // detached during a tick is not called again, not even in that tick.
  void attach(QObject* listener, std::function<Pace()> onFrame);
  void detach(QObject* listener);
  bool isAttached(const QObject* listener) const;
  bool isRunning() const { return _running; }
  // Views at rest draw on calm frames (about 17 a second), rest frames (8) or still frames (4)
  // where what they show moves little enough between them. All of them draw on the same ticks, so
  // the window repaints once for them all. The clock sleeps through the frames that no listener's
  // pace needs.
  static constexpr int kCalmEvery = FrameSchedule::kCalmEvery;
  static constexpr int kRestEvery = FrameSchedule::kRestEvery;
  static constexpr int kStillEvery = FrameSchedule::kStillEvery;
  // Which frame this tick stands for, and where the next one comes.
  const FrameSchedule& schedule() const { return _schedule; }
  bool isCalmFrame() const { return _schedule.isCalmFrame(); }
  bool isRestFrame() const { return _schedule.isRestFrame(); }
  bool isBeforeCalmFrame() const { return _schedule.isBeforeCalmFrame(); }
  bool isBeforeRestFrame() const { return _schedule.isBeforeRestFrame(); }
  bool isBeforeStillFrame() const { return _schedule.isBeforeStillFrame(); }
  // How many frames this tick stands for: more than one after the clock slept through some, so
  // that motions stepped per frame can take every step.
  int framesElapsed() const { return _schedule.framesElapsed(); }
  // Something just asked a calm view to move: a sleeping clock ticks again on the next frame.
  void wake();
  // The same for every window's clock, for input that reaches views through the whole application.
  static void wakeAll();
  // Seconds on the clocks' time line, for motion that follows time between ticks.
  static double now();

  // Tests put every clock on virtual time: no timer runs, a tick comes only from step(), and now()
  // moves on by the frames each tick stands for. Returns the setting it replaces.
  static bool setVirtualTime(bool on);
  // On virtual time: runs the next tick at once, `lateMs` after it was due, as a busy thread runs
  // a timer's; false while the clock is stopped.
  bool step(int lateMs = 0);
  // On virtual time: the time a listener's work takes within a tick.
  static void spendVirtualTime(int ms);
  ~FrameClock() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FrameClock(QWidget* window);
  void tick();
  void updateTimer();
  // The timer follows the schedule's next tick.
  void followSchedule();
  // When the schedule's next tick is due on the clock's time line.
  qint64 nextDueNs() const;
  static qint64 timeLineNs();

  struct Listener {
    QPointer<QObject> object;
    std::function<Pace()> onFrame;
  };
  QWidget* _window;
  QTimer _timer;
  std::vector<Listener> _listeners;
  // The listeners of the tick being run: a callback may attach or detach. Kept between ticks so a
  // tick allocates nothing.
  std::vector<Listener> _ticking;
  FrameSchedule _schedule;
  // When the last tick was due, and the next: the ticks keep to whole frames from when the clock
  // started.
  qint64 _dueNs = 0;
  qint64 _nextDueNs = 0;
  int _ticksRunning = 0;
  // Shown with listeners; the timer runs then, but on virtual time.
  bool _running = false;
};
