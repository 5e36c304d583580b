#pragma once
#include "platform/engine.h"

#include <QString>

// Loads the application module and finds its entry; null with `error` set when either fails.
// The module stays loaded until the process ends: its code runs until the very last moment.
IxaAppMain loadAppModuleEntry(const QString& modulePath, QString& error);
