#pragma once
// The strip of three interleaved sine waves that shows voice activity: calm when idle, pulsing
// while the assistant speaks or works, following the microphone level while it listens. It moves on
// its window's frame clock and paints over a picture of what lies behind it.
#include "widgets/common/frame_clock.h"
#include "widgets/common/pooled_frames.h"
#include "widgets/common/widget_backdrop.h"
#include "widgets/mascot/calm_wave_frames.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>

class AudioWaveformWidget : public QWidget {
  Q_OBJECT

 public:
  // `width` <= 0 makes the strip as wide as its parent allows.
  AudioWaveformWidget(double width, double height, QWidget* parent = nullptr);

  void setListening(bool listening);
  void setActive(bool active);
  void setLevel(double level);
  void setStripHeight(double height);
  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

  // Amplitude in pixels for a phase in radians.
  static double amplitude(bool listening, bool active, double level, double phase);
  // One wave across `width` on `baseline`, points 2 px apart, pinned to the baseline at both ends.
  static QPainterPath wavePath(double width, double baseline, double amplitude, double cycles, double phase);
  // A whole frame: `backdrop` (device pixels) with the waves of a strip of `size` (logical
  // pixels) drawn over it; one not `busy` shows the calm waves, as kept, whatever `amplitude`.
  static void drawFrame(QImage& target, const QImage& backdrop, QSizeF size, double amplitude, bool busy,
                        double phase);
  // How much each calm wave covers of each pixel of the calm rows of a strip of `size` at `ratio`
  // (device pixels), at `phase`: a byte a pixel, the first wave's sixteenth parts in the high four
  // bits, the second's in the low four.
  static QImage calmCoverage(QSizeF size, double ratio, double phase);
  // Blends the calm waves of `coverage` over `target`'s rows from `top` on; allocates nothing.
  static void blendCalmWaves(QImage& target, int top, const QImage& coverage);
  // The device-pixel rows of a strip of `size` at `ratio` that the calm waves may touch.
  static QRect calmRows(QSizeF size, double ratio);
  // How far a point of a calm wave moves in one frame of the clock on a strip `width` wide, at
  // most: along the strip with its crests, or up and down.
  static double calmStepPerFrame(double width);
  // The phase (radians) of the waves on the clock's `frame`: 2π every 2 s.
  static double phaseAt(quint64 frame);

  // Memory held by the calm frames kept so far.
  qsizetype keptCalmBytes() const { return _calmFrames.bytes(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // A change that may set the waves moving: a sleeping clock ticks again at once.
  void wakeClock();
  // The drawing of a frame over the backdrop, with the values of this moment.
  PooledFrames::Draw frameDrawing();
  // One tick of the clock; tells the pace the waves need.
  FrameClock::Pace tick();
  // Shows the kept calm waves `coverage` over the backdrop `backdropKey`, if `backdrop` is still it.
  void showCalmWaves(const QImage& coverage, qint64 backdropKey, const QImage& backdrop);
  // The strip's calm rows in logical pixels.
  QRect calmRect() const;
  // Follows the part of the strip under covering views: it shows the backdrop alone there, so
  // the waves' frames repaint only the rest and never the views over it.
  void followCover();
  void repaintUncovered(const QRect& area);

  bool _listening = false;
  bool _active = false;
  double _level = 0;
  // Advances 2π every 2 s and never wraps, so the wave drawn at 1.5 × phase moves on smoothly
  // where a 2 s loop would restart.
  double _phase = 0;
  // The calm step drawn next.
  int _calmStep = 0;
  std::function<void()> _onTap{};
  QPointer<FrameClock> _frameClock;
  WidgetBackdrop _backdrop;
  CalmWaveFrames _calmFrames;
  // The calm rows shown instead of the last pooled frame: the backdrop's rows with kept waves
  // blended over them, made again in place for each step. `_shownCoverage` is the kept coverage
  // they show (its cache key), 0 while the pooled frame is shown.
  QImage _calmRows;
  qint64 _shownCoverage = 0;
  qint64 _shownCalmBackdrop = 0;
  // Kept waves found on the tick before the frame they show on, shown on it; null when none is due.
  QImage _dueCalmWaves;
  qint64 _dueCalmBackdrop = 0;
  // What is shown outside the calm rows is the backdrop, so a kept frame repaints only its rows.
  bool _shownCalm = false;
  // The part of the strip under covering views, and the backdrop it was last shown with.
  QRegion _covered;
  qint64 _coveredBackdrop = 0;
  // Last: destroyed first, it waits for a frame in progress.
  PooledFrames _frames;
};
