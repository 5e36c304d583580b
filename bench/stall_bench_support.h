#pragma once
// What the benchmarks of hostile replies measure around each case: the longest gap between two
// turns of the UI thread's event loop (a 5 ms probe timer; "stall_ms"), the peak resident memory
// ("peak_MB"), the resident memory once the case is over ("after_MB") and, where a case fills them
// in, what the preferences hold ("prefs_KB") and the resident memory a few seconds after the case's
// last reply, while the window stays open ("settled_MB").
#include "screen_bench_support.h"
#include "widgets/panel/dynamic_environment_cards.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace StallBench {

// The longest the UI thread went without turning its event loop while the probe lives, seen by a
// timer of `intervalMs`.
class StallProbe {
 public:
  explicit StallProbe(int intervalMs = 5) {
    _clock.start();
    _timer.setInterval(intervalMs);
    QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
    _timer.start();
  }
  double longestMs() {
    tick();
    return double(_longest) / 1e6;
  }

 private:
  void tick() {
    const qint64 now = _clock.nsecsElapsed();
    _longest = std::max(_longest, now - _last);
    _last = now;
  }
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _last = 0;
  qint64 _longest = 0;
};

struct Figures {
  double stallMs = 0;
  double peakMb = 0;
  double afterMb = 0;
  double prefsKb = -1;
  double settledMb = -1;
};

inline void report(benchmark::State& run, const QList<Figures>& runs) {
  Figures worst;
  for (const Figures& figures : runs) {
    worst.stallMs = std::max(worst.stallMs, figures.stallMs);
    worst.peakMb = std::max(worst.peakMb, figures.peakMb);
    worst.afterMb = std::max(worst.afterMb, figures.afterMb);
    worst.prefsKb = std::max(worst.prefsKb, figures.prefsKb);
    worst.settledMb = std::max(worst.settledMb, figures.settledMb);
  }
  run.counters["stall_ms"] = worst.stallMs;
  run.counters["peak_MB"] = worst.peakMb;
  run.counters["after_MB"] = worst.afterMb;
  if (worst.prefsKb >= 0) run.counters["prefs_KB"] = worst.prefsKb;
  if (worst.settledMb >= 0) run.counters["settled_MB"] = worst.settledMb;
}

// Runs `body` once per iteration inside a fresh harness (a test fixture with open() and close()),
// measuring around it.
template <typename Harness, typename Body>
void measured(benchmark::State& run, Body body) {
  DynamicEnvironmentCards::setAnimationsInstant(true);
  QList<Figures> runs;
  for (auto _ : run) {
    Figures figures;
    {
      Harness harness;
      harness.open();
      PeakMemory::reset();
      StallProbe probe;
      QElapsedTimer elapsed;
      elapsed.start();
      body(harness, figures);
      run.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
      figures.stallMs = probe.longestMs();
      figures.peakMb = PeakMemory::megabytes();
      harness.close();
    }
    QCoreApplication::processEvents();
    figures.afterMb = PeakMemory::residentMegabytes();
    runs.append(figures);
  }
  report(run, runs);
}

}  // namespace StallBench
