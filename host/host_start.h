#pragma once
#include "host/host_window.h"

#include <QString>
#include <string>
#include <vector>

// Gives `window` its engine, plug-ins and window channel, loads the application module from
// `modulePath` and calls its entry with `arguments`; false (with a warning logged) when it fails.
bool startApplicationModule(HostWindow& window, const QString& modulePath, const std::vector<std::string>& arguments);
