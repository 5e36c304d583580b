#pragma once
// The frames of a window's frame clock, without the timer: which frame a tick stands for, which
// are calm, rest and still frames, and how far the next tick is at the pace its listeners need.
// Motion is paced here by how far it moves: at most kMaxStep pixels from one drawn frame to the
// next, else it is drawn on every frame.
#include <QtGlobal>

class FrameSchedule {
 public:
  // Fifty frames a second: the idle waves still step under kMaxStep on each, and a repaint costs
  // about the same however little changed, so each one saved counts while the window idles.
  static constexpr int kFrameMs = 20;
  static constexpr double kFrameSec = kFrameMs / 1000.0;
  // What a listener needs until its next tick, from most to least: a tick on every frame, on the
  // calm frames (every third), or on the rest frames (every other calm frame) only.
  enum class Pace { everyFrame, calmFrames, restFrames };
  static constexpr int kCalmEvery = 3;
  static constexpr int kRestEvery = 2 * kCalmEvery;
  // Every other rest frame is a still frame, for a figure alone that barely moves.
  static constexpr int kStillEvery = 2 * kRestEvery;
  // The most anything drawn may move between two drawn frames, in pixels at the figure's nominal
  // size, unless it is drawn on every frame.
  static constexpr double kMaxStep = 2.0;

  static constexpr int framesPer(Pace pace) {
    return pace == Pace::everyFrame ? 1 : pace == Pace::calmFrames ? kCalmEvery : kRestEvery;
  }
  // The slowest pace at which a motion of `stepPerFrame` pixels a frame stays under kMaxStep
  // between drawn frames.
  static Pace paceForMotion(double stepPerFrame);

  // A tick comes: it stands for the frame the last one scheduled.
  void tick();
  // The listeners told their pace on this tick: the frames to the next one. A slower pace starts
  // after the tick the listeners were told of, as they asked for their frames for it; after a tick
  // per frame none waits for a particular one.
  int told(Pace pace);
  // Something set a calm listener moving: the next tick comes after one frame. False when the
  // listeners asked for every frame already.
  bool hurry();

  quint64 frame() const { return _frame; }
  // How many frames this tick stands for: more than one after the clock slept through some.
  int framesElapsed() const { return _framesElapsed; }
  int framesToNext() const { return _framesToNext; }
  Pace pace() const { return _pace; }
  // Frames from this tick's to the next one at `pace`.
  int framesTo(Pace pace) const;

  bool isFrameOf(Pace pace) const { return _frame % quint64(framesPer(pace)) == 0; }
  bool isCalmFrame() const { return isFrameOf(Pace::calmFrames); }
  bool isRestFrame() const { return isFrameOf(Pace::restFrames); }
  // Whether the next tick, at the pace the listeners last told, comes on a frame of `pace`. A view
  // drawn on another thread asks for its frame then, so it shows on that tick with the views that
  // show a picture they keep, in the same repaint.
  bool isBeforeFrameOf(Pace pace) const { return nextTickFrame() % quint64(framesPer(pace)) == 0; }
  bool isBeforeCalmFrame() const { return isBeforeFrameOf(Pace::calmFrames); }
  bool isBeforeRestFrame() const { return isBeforeFrameOf(Pace::restFrames); }
  bool isBeforeStillFrame() const { return nextTickFrame() % kStillEvery == 0; }
  quint64 nextTickFrame() const { return _frame + quint64(framesTo(_pace)); }

 private:
  quint64 _frame = 0;
  int _framesElapsed = 1;
  int _framesToNext = 1;
  // The pace the listeners told on the last tick; every frame after a hurry.
  Pace _pace = Pace::everyFrame;
};
