#include "widgets/common/pooled_frames.h"

#include <QThreadPool>
#include <utility>

PooledFrames::PooledFrames(QObject* owner, std::function<void()> onReady)
    : _owner(owner), _onReady(std::move(onReady)) {}

PooledFrames::~PooledFrames() {
  if (_drawing) _done.acquire();
}

void PooledFrames::request(std::function<Draw()> prepare) {
  if (_drawing) {
    _pending = std::move(prepare);
    return;
  }
  _drawing = true;
  _pending = nullptr;
  _draw = prepare();
  QThreadPool::globalInstance()->start(&_task);
}

void PooledFrames::Task::run() {
  _frames._draw(_frames._next);
  QMetaObject::invokeMethod(_frames._owner, [frames = &_frames] { frames->finished(); }, Qt::QueuedConnection);
  _frames._done.release();
}

void PooledFrames::finish() {
  if (!_drawing) return;
  _done.acquire();
  _drawing = false;
  // What the drawing holds (the backdrop it shares) goes with it.
  _draw = nullptr;
  std::swap(_frame, _next);
}

void PooledFrames::finished() {
  // Already taken by finish() when the owner drew on its own thread meanwhile.
  if (!_drawing) return;
  finish();
  _unshown = true;
  if (_pending) request(std::exchange(_pending, nullptr));
}

void PooledFrames::showFinished() {
  if (std::exchange(_unshown, false)) _onReady();
}
