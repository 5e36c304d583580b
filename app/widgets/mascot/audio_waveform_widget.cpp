/*
 * Draws an animated strip of sine waves over a picture of what lies behind the widget. The clock
 * calls `tick`, which works out the phase and picks one of two routes. While listening or active,
 * a whole frame is requested from `_frames` on each tick. At rest, the waves are stored per step
 * as small coverage images in `_calmFrames` and blended over the backdrop, so a step seen before
 * needs no new stroking. `paintEvent` shows either the kept calm rows or the pooled frame, and
 * `_shownCoverage`, zero for a pooled frame, tells which.
 */
#include "widgets/mascot/audio_waveform_widget.h"

#include "mascot/column_stroke.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
// Device columns a wave is stroked in (the cheapest measured).
constexpr int kColumnWidth = 192;

// One sine wave: `cycles` periods fit in the strip's width, `amplitudeFactor` scales the shared
// amplitude, and `phaseFactor` scales how fast the wave travels, so 1.5 runs through its phase
// half again as fast as 1.
struct Wave {
  quint32 argb;
  double alpha, amplitudeFactor, cycles, phaseOffset, phaseFactor, strokeWidth;
  bool onlyWhenBusy;
};
constexpr Wave kWaves[] = {
    {0xFF2A9D5C, 0.75, 0.85, 2.2, 0, 1, 3, false},
    {0xFF00E5FF, 0.9, 1.15, 2.6, 3 * kPi / 4, 1, 3.5, false},
    {0xFF6EFAFF, 0.6, 0.5, 3.4, 0, 1.5, 1.8, true},
};
// The calm waves are the first two, kept as a coverage each.
static_assert(!kWaves[0].onlyWhenBusy && !kWaves[1].onlyWhenBusy && kWaves[2].onlyWhenBusy);
constexpr int kCalmWaves = 2;
// The highest value that fits in four bits, which lets the two calm waves share one byte of a
// coverage image.
constexpr int kCoverageLevels = 15;

QPen wavePen(const QColor& colour, const Wave& wave) {
  return QPen(colour, wave.strokeWidth, Qt::SolidLine, Qt::RoundCap);
}

// A calm wave's premultiplied colour at each level of coverage, and what it leaves of the pixel below.
struct CalmInk {
  quint32 pixel[kCoverageLevels + 1];
  quint32 left[kCoverageLevels + 1];
};
constexpr quint32 scaled(quint32 channel, quint32 alpha) { return (channel * alpha + 127) / 255; }
constexpr CalmInk calmInk(const Wave& wave) {
  CalmInk ink{};
  for (int level = 0; level <= kCoverageLevels; ++level) {
    // For the first wave, alpha 0.75 gives 191 at level 15 and 102 at level 8, leaving 64 and 153
    // of the pixel below.
    const auto alpha = quint32(wave.alpha * 255 * level / kCoverageLevels + 0.5);
    ink.pixel[level] = alpha << 24 | scaled((wave.argb >> 16) & 0xFF, alpha) << 16 |
                       scaled((wave.argb >> 8) & 0xFF, alpha) << 8 | scaled(wave.argb & 0xFF, alpha);
    ink.left[level] = 255 - alpha;
  }
  return ink;
}
constexpr CalmInk kCalmInk[kCalmWaves] = {calmInk(kWaves[0]), calmInk(kWaves[1])};

// `target` made a copy of `backdrop`, reusing its pixels when it has the size.
void copyBackdrop(QImage& target, const QImage& backdrop) {
  // The copy below takes the buffer as one block, so both images need the same bytes per line as
  // well as the same size; a 32-bit backdrop meets this.
  if (target.size() != backdrop.size()) target = QImage(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(backdrop.devicePixelRatio());
  std::memcpy(target.bits(), backdrop.constBits(), size_t(backdrop.sizeInBytes()));
}

// Each channel of `pixel` times `alpha` / 255, rounded as `scaled` does; two channels at a time.
quint32 scaledPixel(quint32 pixel, quint32 alpha) {
  // Each channel gets a 16-bit lane. The largest value, 255 × 255 + 127 = 65152, still fits, so no
  // carry reaches the neighbouring channel. For channel 200 and alpha 64 the lane holds 12927,
  // which the division below turns into 50.
  quint32 redBlue = (pixel & 0xFF00FF) * alpha + 0x7F007F;
  quint32 alphaGreen = ((pixel >> 8) & 0xFF00FF) * alpha + 0x7F007F;
  // Dividing by 255 with the rounding of integer division, for values under 255 × 256.
  redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FF) + 0x010001) >> 8) & 0xFF00FF;
  // Alpha and green were shifted down by 8 for the product, so their results already stand in the
  // right bytes and are masked without a shift.
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FF) + 0x010001) & 0xFF00FF00;
  return alphaGreen | redBlue;
}

// Source-over for premultiplied pixels. A plain addition is enough: a channel of the ink is at
// most its alpha and the scaled one at most 255 minus that alpha, so no sum passes 255.
quint32 over(quint32 below, const CalmInk& ink, int level) {
  return ink.pixel[level] + scaledPixel(below, ink.left[level]);
}

}  // namespace

AudioWaveformWidget::AudioWaveformWidget(double width, double height, QWidget* parent)
    : QWidget(parent), _frames(this, [this] {
        // The new frame replaces kept waves shown meanwhile.
        _shownCoverage = 0;
        repaintUncovered(rect());
      }) {
  setAttribute(Qt::WA_NoSystemBackground);
  // A width of zero or less means the strip has no fixed width and takes what its layout gives.
  if (width > 0) setFixedWidth(qRound(width));
  else setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setStripHeight(height);
}

void AudioWaveformWidget::setListening(bool listening) {
  _listening = listening;
  wakeClock();
}
void AudioWaveformWidget::setActive(bool active) {
  _active = active;
  wakeClock();
}
void AudioWaveformWidget::wakeClock() {
  // The clock is set in `showEvent`; before the first show a change of state is only recorded.
  if (_frameClock) _frameClock->wake();
}
// Only stores the value: no repaint is asked for, as the next busy frame reads it in
// `frameDrawing`.
void AudioWaveformWidget::setLevel(double level) { _level = std::clamp(level, 0.0, 1.0); }
void AudioWaveformWidget::setStripHeight(double height) { setFixedHeight(qRound(height)); }

// Listening wins over active. It gives 12 to 34 with the level (23 at 0.5), active pulses between
// 14 and 26 with the phase, and rest is a constant 6, which is why the calm code can pass zeros
// for the other arguments.
double AudioWaveformWidget::amplitude(bool listening, bool active, double level, double phase) {
  if (listening) return 12 + 22 * level;
  if (active) return 14 + 12 * std::abs(std::sin(2 * phase));
  return 6;
}

QPainterPath AudioWaveformWidget::wavePath(double width, double baseline, double amplitude, double cycles,
                                           double phase) {
  QPainterPath path;
  for (double x = 0; x <= width; x += 2) {
    // The first sine is an envelope that is zero at both ends and full in the middle, so the wave
    // is pinned to the baseline at the edges whatever its phase.
    const double y = baseline + amplitude * std::sin(kPi * x / width) * std::sin(2 * kPi * cycles * x / width + phase);
    if (x == 0) path.moveTo(x, y);
    else path.lineTo(x, y);
  }
  return path;
}

void AudioWaveformWidget::drawFrame(QImage& target, const QImage& backdrop, QSizeF size, double amplitude,
                                    bool busy, double phase) {
  copyBackdrop(target, backdrop);
  // The calm branch ignores `amplitude` and goes through the same coverage and blending as the
  // kept frames, so a calm frame looks alike whichever way it is produced.
  if (!busy) {
    const double ratio = backdrop.devicePixelRatio();
    blendCalmWaves(target, calmRows(size, ratio).top(), calmCoverage(size, ratio, phase));
    return;
  }
  QPainter painter(&target);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Wave& wave : kWaves) {
    QColor colour = QColor::fromRgba(wave.argb);
    colour.setAlphaF(float(wave.alpha));
    painter.setPen(wavePen(colour, wave));
    ColumnStroke::strokePath(painter,
                             wavePath(size.width(), size.height() / 2.0, wave.amplitudeFactor * amplitude,
                                      wave.cycles, wave.phaseFactor * phase + wave.phaseOffset),
                             kColumnWidth);
  }
}

// Strokes each calm wave in white on a scratch image holding just the calm rows, then reduces its
// alpha to 0–15. The result has no colour or backdrop in it.
QImage AudioWaveformWidget::calmCoverage(QSizeF size, double ratio, double phase) {
  const QRect rows = calmRows(size, ratio);
  QImage coverage(rows.size(), QImage::Format_Grayscale8);
  coverage.fill(0);
  QImage stroke = transparentDevicePixels(QSize(qRound(size.width()), int(std::ceil(rows.height() / ratio)) + 1), ratio);
  for (int index = 0; index < kCalmWaves; ++index) {
    const Wave& wave = kWaves[index];
    stroke.fill(Qt::transparent);
    {
      QPainter painter(&stroke);
      painter.setRenderHint(QPainter::Antialiasing);
      // Moves the first calm row to the top of the scratch image, so the path can keep the
      // coordinates of the full strip.
      painter.translate(0, -rows.top() / ratio);
      painter.setPen(wavePen(Qt::white, wave));
      ColumnStroke::strokePath(
          painter,
          wavePath(size.width(), size.height() / 2.0, wave.amplitudeFactor * amplitude(false, false, 0, 0), wave.cycles,
                   wave.phaseFactor * phase + wave.phaseOffset),
          kColumnWidth);
    }
    // The first wave takes the high four bits and the second the low four. Alpha 128 becomes (128
    // × 15 + 127) / 255 = 8, stored as 0x80 or 0x08; the OR keeps the other wave's half.
    const int shift = index == 0 ? 4 : 0;
    for (int y = 0; y < rows.height(); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(stroke.constScanLine(y));
      uchar* to = coverage.scanLine(y);
      for (int x = 0; x < rows.width(); ++x)
        to[x] = uchar(to[x] | ((qAlpha(from[x]) * kCoverageLevels + 127) / 255) << shift);
    }
  }
  return coverage;
}

// `top` is the row of `target` that receives the first coverage row. The pixels are read as 32-bit
// premultiplied values, and sizes that differ are cut to the common part.
void AudioWaveformWidget::blendCalmWaves(QImage& target, int top, const QImage& coverage) {
  const int rows = std::min(coverage.height(), target.height() - top);
  const int columns = std::min(coverage.width(), target.width());
  for (int y = 0; y < rows; ++y) {
    const uchar* levels = coverage.constScanLine(y);
    auto* pixels = reinterpret_cast<quint32*>(target.scanLine(top + y));
    for (int x = 0; x < columns; ++x) {
      // Most of the rows lie clear of both waves.
      if (levels[x] == 0) continue;
      // The order matters: the second wave is laid over the result of the first, as in `kWaves`.
      if (const int first = levels[x] >> 4) pixels[x] = over(pixels[x], kCalmInk[0], first);
      if (const int second = levels[x] & 0xF) pixels[x] = over(pixels[x], kCalmInk[1], second);
    }
  }
}

QRect AudioWaveformWidget::calmRows(QSizeF size, double ratio) {
  // The widest reach of a calm wave's stroke from the baseline, and a pixel for the anti-aliasing.
  double reach = 0;
  for (const Wave& wave : kWaves) {
    if (!wave.onlyWhenBusy)
      reach = std::max(reach, wave.amplitudeFactor * amplitude(false, false, 0, 0) + wave.strokeWidth / 2);
  }
  const double baseline = size.height() / 2;
  // Whole logical rows, so a repaint of them covers exactly these device rows.
  const double top = std::max(0.0, std::floor(baseline - reach - 1));
  const double bottom = std::min(size.height(), std::ceil(baseline + reach + 1));
  const QSize device = (size * ratio).toSize();
  const int first = int(std::floor(top * ratio));
  const int last = std::min(device.height(), int(std::ceil(bottom * ratio)));
  return QRect(0, first, device.width(), std::max(0, last - first));
}

// The furthest a calm wave moves in one frame, in logical pixels: `along` is the sideways travel
// of a crest, which grows with the width, and `across` the steepest vertical change, which does
// not. In strips under about 95 wide the vertical one is the larger.
double AudioWaveformWidget::calmStepPerFrame(double width) {
  const double phaseStep = kPi * FrameSchedule::kFrameSec;
  double step = 0;
  for (const Wave& wave : kWaves) {
    if (wave.onlyWhenBusy) continue;
    const double along = wave.phaseFactor * phaseStep * width / (2 * kPi * wave.cycles);
    const double across = wave.amplitudeFactor * amplitude(false, false, 0, 0) * wave.phaseFactor * phaseStep;
    step = std::max({step, along, across});
  }
  return step;
}

double AudioWaveformWidget::phaseAt(quint64 frame) { return double(frame) * FrameSchedule::kFrameSec * kPi; }

QRect AudioWaveformWidget::calmRect() const {
  const double ratio = devicePixelRatioF();
  const QRect rows = calmRows(size(), ratio);
  const int top = int(std::floor(rows.top() / ratio));
  // `QRect::bottom` is the last row inside the rectangle, hence the + 1 before rounding outwards.
  return QRect(0, top, width(), int(std::ceil((rows.bottom() + 1) / ratio)) - top);
}

// Packs the current state into a function that draws it later. The closures hold their own copies
// and do not read the widget's state while drawing; the exception is the pointer to `_calmFrames`,
// which must outlive them.
PooledFrames::Draw AudioWaveformWidget::frameDrawing() {
  const QImage backdrop = _backdrop.image(this);
  setAttribute(Qt::WA_OpaquePaintEvent, _backdrop.opaque());
  const QSizeF size = this->size();
  if (_listening || _active) {
    return [backdrop, size, phase = _phase, a = amplitude(_listening, _active, _level, _phase)](
               QImage& target) -> std::optional<QRegion> {
      drawFrame(target, backdrop, size, a, true, phase);
      return std::nullopt;
    };
  }
  // Calm frames are kept for the next cycles.
  _calmFrames.follow(backdrop.cacheKey());
  return [backdrop, size, step = _calmStep, kept = &_calmFrames](QImage& target) -> std::optional<QRegion> {
    const double ratio = backdrop.devicePixelRatio();
    QImage coverage = calmCoverage(size, ratio, CalmWaveFrames::phaseOf(step));
    copyBackdrop(target, backdrop);
    blendCalmWaves(target, calmRows(size, ratio).top(), coverage);
    // Stored under the step and backdrop key that `tick` looks up later. The coverage is moved
    // away, so this has to follow the blending.
    kept->keep(step, backdrop.cacheKey(), std::move(coverage));
    return std::nullopt;
  };
}

void AudioWaveformWidget::showCalmWaves(const QImage& coverage, qint64 backdropKey, const QImage& backdrop) {
  // Nothing to do when this coverage is on screen already; and one looked up for an earlier
  // backdrop is discarded.
  if (coverage.cacheKey() == _shownCoverage || backdrop.cacheKey() != backdropKey) return;
  const QRect rows = calmRows(size(), backdrop.devicePixelRatio());
  if (_calmRows.size() != rows.size() || _calmRows.format() != backdrop.format())
    _calmRows = QImage(rows.size(), backdrop.format());
  // The backdrop's rows, one block, then the waves over them.
  std::memcpy(_calmRows.bits(), backdrop.constScanLine(rows.top()), size_t(_calmRows.sizeInBytes()));
  blendCalmWaves(_calmRows, 0, coverage);
  _shownCoverage = coverage.cacheKey();
  _shownCalmBackdrop = backdropKey;
  // Outside its rows a calm frame shows the backdrop: when one is shown already, only the rows change.
  repaintUncovered(_shownCalm ? calmRect() : rect());
  _shownCalm = true;
}

// Keeps `_covered` up to date with what lies above the strip. A change of backdrop matters here
// only when something covers the strip, because the usual repaints leave the covered part out;
// then everything is repainted.
void AudioWaveformWidget::followCover() {
  const QRegion covered = WidgetBackdrop::coveredAbove(this);
  const qint64 backdrop = _backdrop.image(this).cacheKey();
  if (covered == _covered && (covered.isEmpty() || backdrop == _coveredBackdrop)) return;
  _covered = covered;
  _coveredBackdrop = backdrop;
  update();
}

void AudioWaveformWidget::repaintUncovered(const QRect& area) { update(QRegion(area) - _covered); }

FrameClock::Pace AudioWaveformWidget::tick() {
  _frames.showFinished();
  followCover();
  const FrameSchedule& schedule = _frameClock->schedule();
  _phase = phaseAt(schedule.frame());
  if (_listening || _active) {
    // Forgets the calm state, so that the first kept waves after a busy spell repaint the whole
    // strip and wipe the taller waves.
    _dueCalmWaves = QImage();
    _shownCalm = false;
    _frames.request([this] { return frameDrawing(); });
    return FrameClock::Pace::everyFrame;
  }
  // At rest the waves step as often as they must to move under the frames' limit between shown
  // frames (on every frame, but for a very narrow strip), with the figure's frames: each step is made
  // ready on the tick before and shown on its frame.
  const FrameClock::Pace pace = FrameSchedule::paceForMotion(calmStepPerFrame(width()));
  const QImage& backdrop = _backdrop.image(this);
  if (schedule.isFrameOf(pace) && !_dueCalmWaves.isNull()) {
    showCalmWaves(std::exchange(_dueCalmWaves, QImage()), _dueCalmBackdrop, backdrop);
  }
  // Only the tick just before a step's frame prepares it, using the step of the coming frame
  // rather than the current one.
  if (!schedule.isBeforeFrameOf(pace)) return pace;
  _calmStep = CalmWaveFrames::stepAt(schedule.nextTickFrame());
  _dueCalmBackdrop = backdrop.cacheKey();
  _dueCalmWaves = _calmFrames.find(_calmStep, _dueCalmBackdrop);
  // No kept coverage for this step: a frame is requested, and drawing it also keeps its coverage.
  // The callback of `_frames` repaints the full strip, so later kept steps may limit themselves to
  // the calm rows.
  if (_dueCalmWaves.isNull()) {
    _shownCalm = true;
    _frames.request([this] { return frameDrawing(); });
  }
  return pace;
}

void AudioWaveformWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage& backdrop = _backdrop.image(this);
  const std::optional<QRegion> uncovered =
      _covered.isEmpty() ? std::nullopt : std::optional(QRegion(rect()) - _covered);
  // Covered parts get the plain backdrop, without waves; the drawing below is then limited to the
  // uncovered region.
  if (uncovered) paintDevicePixels(painter, backdrop, _backdrop.opaque(), _covered);
  if (_shownCoverage != 0 && backdrop.cacheKey() == _shownCalmBackdrop) {
    // A repaint that stays within the calm rows skips the backdrop, since `_calmRows` already
    // contains it.
    if (!calmRect().contains(event->region().boundingRect()))
      paintDevicePixels(painter, backdrop, _backdrop.opaque(), uncovered);
    const double top = calmRows(size(), devicePixelRatioF()).top() / devicePixelRatioF();
    painter.translate(0, top);
    // The painter has been moved down by `top`, so the region is moved up by the same amount to
    // stay in place.
    paintDevicePixels(painter, _calmRows, _backdrop.opaque(),
                      uncovered ? std::optional(uncovered->translated(0, -qRound(top))) : std::nullopt);
    return;
  }
  _shownCoverage = 0;
  const QImage& frame = _frames.frame();
  const bool ticking = _frameClock && _frameClock->isAttached(this) && _frameClock->isRunning();
  // Without a running clock no tick would deliver a frame, and a missing or wrongly sized one
  // cannot be shown, so it is drawn here at once. A strip of 300 × 64 at ratio 1.5 needs 450 × 96.
  if (!ticking || frame.isNull() || frame.size() != (QSizeF(size()) * devicePixelRatioF()).toSize()) {
    _frames.drawNow(frameDrawing());
  }
  paintDevicePixels(painter, frame, _backdrop.opaque(), uncovered);
}

void AudioWaveformWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _frameClock = FrameClock::attachShown(this, _frameClock, [this] { return tick(); });
  // What lies behind may have changed while the strip was hidden.
  _backdrop.invalidate();
}

void AudioWaveformWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (_frameClock) _frameClock->detach(this);
  // Hidden (or minimised), the strip keeps no pictures; shown again, it draws and keeps them anew.
  _frames.drop();
  _calmFrames.drop();
  _backdrop.drop();
  _calmRows = QImage();
  // Must be cleared along with `_calmRows`, or the next paint could try to show the dropped
  // picture.
  _shownCoverage = 0;
  _dueCalmWaves = QImage();
  _shownCalm = false;
  _covered = QRegion();
}

void AudioWaveformWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (WidgetBackdrop::changesBehind(event)) _backdrop.invalidate();
}

void AudioWaveformWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A left button released outside the strip does not count as a tap, and without a handler
  // nothing happens.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}
