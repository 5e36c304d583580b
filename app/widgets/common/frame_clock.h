#pragma once
// One frame clock per window: everything that animates in a window steps on the same tick, so the
// window repaints once per frame instead of once per animation. It runs while a listener is
// attached and the window is shown and not minimised.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

class FrameClock : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;
  // What a listener needs until its next tick, from most to least: a tick on every frame
  // (something eases), on the calm frames, or on the rest frames only.
  enum class Pace { everyFrame, calmFrames, restFrames };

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
  bool isRunning() const { return _timer.isActive(); }
  // Views at rest draw on every third frame only (about 20 a second): their slow loops move less
  // than a pixel between such frames. All of them draw on the same ticks, so the window repaints
  // once for them all. The clock sleeps through the frames that no listener's pace needs.
  static constexpr int kCalmEvery = 3;
  // Every other calm frame is a rest frame (about 10 a second). Views at rest whose motion allows
  // half the calm rate draw on these only, all on the same ones, so the window repaints once for
  // them all instead of once on each calm frame.
  static constexpr int kRestEvery = 2 * kCalmEvery;
  // Every other rest frame is a still frame (about 5 a second), for a figure alone that barely moves.
  static constexpr int kStillEvery = 2 * kRestEvery;
  static constexpr double kCalmFrameSec = kCalmEvery * kFrameMs / 1000.0;
  bool isCalmFrame() const { return _frame % kCalmEvery == 0; }
  bool isRestFrame() const { return _frame % kRestEvery == 0; }
  // Whether the next tick, at the pace the listeners last told, comes on a calm (a rest) frame. A
  // view drawn on the pool asks for its frame then, so the frame shows on that tick with the views
  // that show a picture they keep, in the same repaint.
  bool isBeforeCalmFrame() const { return nextTickFrame() % kCalmEvery == 0; }
  bool isBeforeRestFrame() const { return nextTickFrame() % kRestEvery == 0; }
  bool isBeforeStillFrame() const { return nextTickFrame() % kStillEvery == 0; }
  // How many frames this tick stands for: more than one after the clock slept through some, so
  // that motions stepped per frame can take every step.
  int framesElapsed() const { return _framesElapsed; }
  // Something just asked a calm view to move: a sleeping clock ticks again after one frame.
  void wake();
  // The same for every window's clock, for input that reaches views through the whole application.
  static void wakeAll();
  ~FrameClock() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FrameClock(QWidget* window);
  void tick();
  void updateTimer();

  struct Listener {
    QPointer<QObject> object;
    std::function<Pace()> onFrame;
  };
  // Ticks after `frames` frames from now on.
  void tickAfter(int frames);
  // Frames from this tick's to the next one at `pace`.
  int framesTo(Pace pace) const;
  quint64 nextTickFrame() const { return _frame + quint64(framesTo(_pace)); }
  QWidget* _window;
  QTimer _timer;
  std::vector<Listener> _listeners;
  // The listeners of the tick being run: a callback may attach or detach. Kept between ticks so a
  // tick allocates nothing.
  std::vector<Listener> _ticking;
  quint64 _frame = 0;
  int _framesElapsed = 1;
  // Frames from the last tick to the next one.
  int _framesToNext = 1;
  // The pace the listeners told on the last tick; every frame after a wake.
  Pace _pace = Pace::everyFrame;
  int _ticksRunning = 0;
};
