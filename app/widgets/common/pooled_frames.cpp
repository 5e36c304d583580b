#include "widgets/common/pooled_frames.h"

#include "widgets/common/frame_thread.h"

#include <cstring>
#include <utility>

PooledFrames::PooledFrames(QObject* owner, std::function<void()> onReady)
    : _owner(owner), _onReady([onReady = std::move(onReady)](const QRegion&) { onReady(); }), _comparesFrames(false) {}

PooledFrames::PooledFrames(QObject* owner, std::function<void(const QRegion& changed)> onChanged)
    : _owner(owner), _onReady(std::move(onChanged)), _comparesFrames(true) {}

QRect PooledFrames::differingPixels(const QImage& drawn, const QImage& shown) {
  if (drawn.size() != shown.size() || drawn.format() != shown.format() || drawn.depth() != 32 ||
      drawn.devicePixelRatio() != shown.devicePixelRatio()) {
    return drawn.rect();
  }
  const int width = drawn.width();
  int top = -1, bottom = -1, left = width, right = -1;
  for (int y = 0; y < drawn.height(); ++y) {
    const auto* a = reinterpret_cast<const quint32*>(drawn.constScanLine(y));
    const auto* b = reinterpret_cast<const quint32*>(shown.constScanLine(y));
    if (std::memcmp(a, b, std::size_t(width) * sizeof(quint32)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Only columns beyond the sides found so far can widen them.
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = x;
    x = width - 1;
    while (x > right && a[x] == b[x]) --x;
    right = x;
  }
  return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

PooledFrames::~PooledFrames() {
  if (_drawing) _done.acquire();
}

void PooledFrames::request(std::function<Draw()> prepare) {
  // This frame replaces one still waiting.
  _pending = nullptr;
  takeFinished();
  if (_drawing) {
    _pending = std::move(prepare);
    _noticeWanted = true;
    return;
  }
  _drawing = true;
  _draw = prepare();
  FrameThread::instance().start(&_task);
}

void PooledFrames::Task::run() {
  const std::optional<QRegion> changed = _frames._draw(_frames._next);
  if (_frames._comparesFrames) {
    _frames._drawnChange = changed ? *changed : QRegion(differingPixels(_frames._next, _frames._frame));
  }
  // A frame asked for after this test is started on the owner's next tick instead, as is one
  // whose notice comes before the release below.
  if (_frames._noticeWanted) {
    QMetaObject::invokeMethod(_frames._owner, [frames = &_frames] { frames->takeFinished(); }, Qt::QueuedConnection);
  }
  // The last touch: the owner may go once the frame is released.
  _frames._done.release();
}

void PooledFrames::drawNow(Draw draw) {
  finish();
  _draw = std::move(draw);
  _drawing = true;
  FrameThread::instance().start(&_task);
  finish();
}

void PooledFrames::drop() {
  finish();
  _frame = QImage();
  _next = QImage();
}

void PooledFrames::finish() {
  if (!_drawing) return;
  _done.acquire();
  taken();
}

void PooledFrames::taken() {
  _drawing = false;
  _noticeWanted = false;
  // What the drawing holds (the backdrop it shares) goes with it.
  _draw = nullptr;
  std::swap(_frame, _next);
}

void PooledFrames::takeFinished() {
  // Already taken when the owner drew on its own thread meanwhile.
  if (!_drawing || !_done.tryAcquire()) return;
  taken();
  _unshown = true;
  _unshownChange |= _drawnChange;
  if (_pending) request(std::exchange(_pending, nullptr));
}

void PooledFrames::showFinished() {
  takeFinished();
  if (std::exchange(_unshown, false)) _onReady(std::exchange(_unshownChange, QRegion()));
}
