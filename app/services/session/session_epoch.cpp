#include "services/session/session_epoch.h"

namespace {
quint64 epoch = 0;
}  // namespace

namespace SessionEpoch {
quint64 current() { return epoch; }
void advance() { ++epoch; }
}  // namespace SessionEpoch
