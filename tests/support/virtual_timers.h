#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "core/clock.h"
#include "widgets/common/screen_timers.h"

// Timers that fire only when the test moves time on; the fixed clock moves with them.
class VirtualTimers : public ScreenTimers {
 public:
  explicit VirtualTimers(std::shared_ptr<FixedClock> clock) : _clock(std::move(clock)) {}

  Id start(qint64 delayMs, std::function<void()> callback, bool repeat) override {
    const Id id = ++_lastId;
    _timers[id] = {_clock->nowMs() + std::max<qint64>(1, delayMs), std::max<qint64>(1, delayMs), repeat, std::move(callback)};
    return id;
  }
  void cancel(Id id) override { _timers.erase(id); }
  bool isActive(Id id) const override { return _timers.count(id) > 0; }

  // Fires every timer due within `ms`, in time order, moving the clock to each one.
  void advance(qint64 ms) {
    const qint64 end = _clock->nowMs() + ms;
    while (true) {
      auto next = _timers.end();
      for (auto it = _timers.begin(); it != _timers.end(); ++it)
        if (it->second.dueMs <= end && (next == _timers.end() || it->second.dueMs < next->second.dueMs)) next = it;
      if (next == _timers.end()) break;
      _clock->set(next->second.dueMs);
      std::function<void()> callback = next->second.callback;
      if (next->second.repeat)
        next->second.dueMs += next->second.intervalMs;
      else
        _timers.erase(next);
      callback();
    }
    _clock->set(end);
  }

 private:
  struct Entry {
    qint64 dueMs;
    qint64 intervalMs;
    bool repeat;
    std::function<void()> callback;
  };
  std::shared_ptr<FixedClock> _clock;
  Id _lastId = 0;
  std::map<Id, Entry> _timers;
};
