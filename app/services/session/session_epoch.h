#pragma once
// The sessions of the run, counted: the count moves on whenever a session begins or ends (the
// profile service moves it), so an answer that arrives after a wait can tell whether the session
// that asked for it is still the current one, and change nothing when it is not.
#include <QtGlobal>

namespace SessionEpoch {
quint64 current();
void advance();
}  // namespace SessionEpoch
