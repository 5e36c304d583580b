#pragma once
// What the benchmarks that drive whole screens share: the process's peak resident memory, with a
// reset, so a case can report what it took at its highest (Linux: /proc/self/status VmHWM, reset
// through /proc/self/clear_refs), and a main that runs them offscreen.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace PeakMemory {

inline void reset() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// A line of /proc/self/status in megabytes; 0 where the system does not say.
inline double statusMegabytes(const QByteArray& field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
}

// The peak since the last reset.
inline double megabytes() { return statusMegabytes("VmHWM:"); }
// What the process holds now.
inline double residentMegabytes() { return statusMegabytes("VmRSS:"); }

}  // namespace PeakMemory

// Runs the program's benchmarks offscreen, with a configuration folder of its own.
inline int runOffscreen(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("IXA_CONFIG_DIR", config.path().toUtf8());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
