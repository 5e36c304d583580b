/*
 * Formats a failure as one line and hands it to the installed sink or, without one, to qDebug,
 * where noquote keeps the text free of added quotes.
 */
#include "core/debug_log.h"

#include <QDebug>

namespace {
std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> current;
  return current;
}
}  // namespace

namespace DebugLog {

void write(const QString& className, const QString& what, const QString& error) {
  line(QStringLiteral("[%1] %2: %3").arg(className, what, error));
}

void line(const QString& text) {
  if (sink()) sink()(text);
  else qDebug().noquote() << text;
}

void setSink(std::function<void(const QString&)> newSink) { sink() = std::move(newSink); }

}  // namespace DebugLog
