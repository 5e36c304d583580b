/*
 * Supplies deadlines backed by QTimer unless another implementation has been installed.
 */
#include "core/deadlines.h"

#include <QPointer>
#include <QTimer>

namespace {

class TimerDeadlines : public Deadlines {
 public:
  std::function<void()> start(QObject* exchange, const QUrl&, int ms, std::function<void()> passed) override {
    // The exchange is the timer's parent, so destroying it also ends the wait.
    auto* timer = new QTimer(exchange);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, exchange, std::move(passed));
    timer->start(ms);
    // The QPointer turns null with the timer, which makes a late restart do nothing.
    return [timer = QPointer<QTimer>(timer), ms] {
      if (timer) timer->start(ms);
    };
  }
};

std::shared_ptr<Deadlines>& installed() {
  static std::shared_ptr<Deadlines> deadlines;
  return deadlines;
}

}  // namespace

Deadlines& Deadlines::instance() {
  static TimerDeadlines timers;
  return installed() ? *installed() : static_cast<Deadlines&>(timers);
}

void Deadlines::setInstance(std::shared_ptr<Deadlines> deadlines) { installed() = std::move(deadlines); }
