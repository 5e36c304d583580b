#pragma once
#include <QString>

namespace AppPaths {
// The per-user folder for preferences, the protection key and the config file; IXA_CONFIG_DIR
// moves it (tests, several local users side by side).
QString configDir();
}
