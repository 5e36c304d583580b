#pragma once
// Where the figures of a chart's series are worked out: on the window's thread while the series is
// short, on a worker when it is long, so a series of 100,000 points never holds the window. Every
// view of a chart that works out figures goes through here.
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QFuture>

#include <chrono>

namespace SeriesWork {

// Points worked out at once on the window's thread: a few thousandths of a second.
constexpr qsizetype kPointsAtOnce = 2000;

inline bool isLong(qsizetype points) { return points > kPointsAtOnce; }

// The answer of work started on a worker (QtConcurrent::run in a plain function, never in a
// coroutine, so what the worker runs holds its own copies). It always comes from the event loop,
// never inside the call that asked for it, even when the worker is done first.
template <typename T>
QCoro::Task<T> answeredLater(QFuture<T> future) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  co_return co_await future;
}

}  // namespace SeriesWork
