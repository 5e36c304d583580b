#pragma once
// The main of a benchmark that draws widgets: an offscreen application with the theme's fonts and a
// throw-away configuration folder.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "theme/ixa_theme.h"

inline int runWidgetBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("IXA_CONFIG_DIR", config.path().toUtf8());
  QApplication app(argc, argv);
  IxaTheme::loadAssets();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
