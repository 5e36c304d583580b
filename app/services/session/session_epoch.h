#pragma once
// The sessions of the run, counted: the count moves on whenever a session begins or ends (the
// profile service moves it), so an answer that arrives after a wait can tell whether the session
// that asked for it is still the current one, and change nothing when it is not. What a service
// keeps for the signed-in user belongs to the current session and is dropped when it moves on.
#include <QtGlobal>

#include <functional>

class QObject;

namespace SessionEpoch {
quint64 current();
void advance();
// `drop` runs after every advance for as long as `owner` lives: whatever `owner` kept for the
// session that ended goes, before anyone of the next one can see it.
void onAdvance(QObject* owner, std::function<void()> drop);
}  // namespace SessionEpoch
