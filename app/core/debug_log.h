#pragma once
// One debug line per failure: "[ClassName] what failed: error". Never pass a body, token or password.
#include <QString>
#include <functional>

namespace DebugLog {

void write(const QString& className, const QString& what, const QString& error);
void line(const QString& text);

// Tests capture the lines; nullptr restores writing to the debug output.
void setSink(std::function<void(const QString&)> sink);

}  // namespace DebugLog
