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
  const auto row = [](const QImage& image, int y) { return reinterpret_cast<const quint32*>(image.constScanLine(y)); };
  const auto same = [](const quint32* a, const quint32* b, int from, int to) {
    return from >= to || std::memcmp(a + from, b + from, std::size_t(to - from) * sizeof(quint32)) == 0;
  };
  int top = 0;
  while (top < drawn.height() && same(row(drawn, top), row(shown, top), 0, width)) ++top;
  if (top == drawn.height()) return QRect();
  int bottom = drawn.height() - 1;
  while (same(row(drawn, bottom), row(shown, bottom), 0, width)) --bottom;
  // Between the first and last rows that differ, only the columns beyond the sides found so far can
  // widen them: the rest of those rows is never read.
  int left = width, right = -1;
  for (int y = top; y <= bottom && (left > 0 || right < width - 1); ++y) {
    const quint32* a = row(drawn, y);
    const quint32* b = row(shown, y);
    if (!same(a, b, 0, left)) {
      int x = 0;
      while (a[x] == b[x]) ++x;
      left = x;
    }
    if (!same(a, b, right + 1, width)) {
      int x = width - 1;
      while (a[x] == b[x]) --x;
      right = x;
    }
  }
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRegion PooledFrames::staleInTarget() const {
  // The image holds the frame before the last one, which the last one's change turns into it.
  if (!_comparesFrames || _next.isNull() || _next.size() != _frame.size()) return QRect(QPoint(0, 0), _next.size());
  return _drawnChange;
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
  _shown = _frame;
}

void PooledFrames::drop() {
  finish();
  _frame = QImage();
  _next = QImage();
  _shown = QImage();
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

bool PooledFrames::takeDrawn() {
  // Already taken when the owner drew on its own thread meanwhile.
  if (!_drawing || !_done.tryAcquire()) return false;
  taken();
  _unshown = true;
  _unshownChange |= _drawnChange;
  return true;
}

void PooledFrames::takeFinished() {
  if (takeDrawn() && _pending) request(std::exchange(_pending, nullptr));
}

void PooledFrames::showFinished() {
  const bool took = takeDrawn();
  if (std::exchange(_unshown, false)) {
    _shown = _frame;
    _onReady(std::exchange(_unshownChange, QRegion()));
  }
  // Started after the show: its image, which held the frame shown before, is no longer shared then,
  // so the drawing need not copy it.
  if (took && _pending) request(std::exchange(_pending, nullptr));
}
