#pragma once
// Draws a view's frames one at a time on the frames' thread of the shared pool (FrameThread), where
// the raster engine fills large shapes itself instead of handing each one to the pool and waiting
// for it; the view paints the frame its last tick showed. A frame asked for while one is drawn
// follows it. A finished frame is taken on the view's next tick, so finishing wakes the view's
// thread only when a frame waits; one taken sooner, to start the next, is painted from the next
// tick on, since a repaint asked for before covers only where the frame shown then changed.
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QRunnable>
#include <QSemaphore>
#include <atomic>
#include <functional>
#include <optional>

class PooledFrames {
 public:
  // Runs on the pool's thread and draws a whole frame into the image (kept from two frames ago);
  // returns the device pixels in which it made the frame differ from the one drawn before it, where
  // it knows them, and none to have them found by comparing the frames.
  using Draw = std::function<std::optional<QRegion>(QImage&)>;

  // `onReady` runs on `owner`'s thread from showFinished(), when a frame has finished since.
  PooledFrames(QObject* owner, std::function<void()> onReady);
  // The same for a view that repaints only what changed: `onChanged` gets the device pixels in
  // which the frames finished since differ from the one shown before them, as their drawings tell
  // or else found on the pool's thread by comparing each new frame with the last.
  PooledFrames(QObject* owner, std::function<void(const QRegion& changed)> onChanged);
  // Waits for a frame in progress: its drawing reads the owner's members.
  ~PooledFrames();

  // `prepare` runs on the owner's thread when the frame starts and returns its drawing.
  void request(std::function<Draw()> prepare);
  // Ends the frame in progress, if any, and draws `draw` into frame() on the frames' thread,
  // waiting for it: the buffers a drawing keeps per thread stay on that one thread.
  void drawNow(Draw draw);
  // Ends the frame in progress, if any, and lets go of the images, for a view that is hidden.
  void drop();
  // Called on each tick of the view's clock: frames finished at odd moments are shown on the tick,
  // so every view of a window shows its new frame in the same repaint.
  void showFinished();
  // What the view paints: the frame the last tick showed, or the one drawNow() drew.
  const QImage& frame() const { return _shown; }
  // For the drawing in progress, on the frames' thread: the device pixels in which the image it
  // draws into differs from the frame drawn before, all of it where that is not known.
  QRegion staleInTarget() const;
  // For the drawing in progress, on the frames' thread: the frame drawn before, to read only.
  const QImage& lastDrawn() const { return _frame; }

  // The device pixels in which `drawn` differs from `shown`: all of it when their sizes, ratios or
  // formats differ.
  static QRect differingPixels(const QImage& drawn, const QImage& shown);

 private:
  // Ends the frame in progress, if any.
  void finish();
  // Takes the frame in progress if it is drawn, and starts the one asked for meanwhile.
  void takeFinished();
  // Takes the frame in progress if it is drawn; false when none was.
  bool takeDrawn();
  // The frame in progress is drawn and its drawing released.
  void taken();

  // Draws the frame in progress on the pool; one kept task, so starting a frame makes none.
  class Task : public QRunnable {
   public:
    explicit Task(PooledFrames& frames) : _frames(frames) { setAutoDelete(false); }
    void run() override;

   private:
    PooledFrames& _frames;
  };

  QObject* _owner;
  std::function<void(const QRegion&)> _onReady;
  bool _comparesFrames;
  // Written on the pool for the frame in progress; read once it is taken.
  QRegion _drawnChange;
  QRegion _unshownChange;
  std::function<Draw()> _pending;
  Draw _draw;
  Task _task{*this};
  QImage _frame;
  QImage _next;
  // The frame shown, sharing its image with _frame or _next: a drawing into _next that is still
  // shown copies it first, as writing into a shared image does.
  QImage _shown;
  bool _drawing = false;
  bool _unshown = false;
  // A frame waits for the one in progress: its end is posted to the owner's thread.
  std::atomic<bool> _noticeWanted = false;
  QSemaphore _done;
};
