#include "widgets/common/pooled_frames.h"

#include <QThreadPool>
#include <utility>

PooledFrames::PooledFrames(QObject* owner, std::function<void()> onReady)
    : _owner(owner), _onReady(std::move(onReady)) {}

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
  QThreadPool::globalInstance()->start(&_task);
}

void PooledFrames::Task::run() {
  _frames._draw(_frames._next);
  // A frame asked for after this test is started on the owner's next tick instead, as is one
  // whose notice comes before the release below.
  if (_frames._noticeWanted) {
    QMetaObject::invokeMethod(_frames._owner, [frames = &_frames] { frames->takeFinished(); }, Qt::QueuedConnection);
  }
  // The last touch: the owner may go once the frame is released.
  _frames._done.release();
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
  if (_pending) request(std::exchange(_pending, nullptr));
}

void PooledFrames::showFinished() {
  takeFinished();
  if (std::exchange(_unshown, false)) _onReady();
}
