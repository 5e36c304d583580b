#pragma once
// The user's cloud file store as far as the application uses it: pushes are kept and listed, the
// listing and the poll answer signed-in users, kept files download from /storage/ixa_files/, and a
// little after start a sample PDF arrives "from the phone".
#include "support/fake_backend.h"

#include <functional>
#include <optional>

namespace StandInCloud {

using SignedIn = std::function<bool(const FakeRequest&)>;

// Registers the cloud operations on `backend`; the phone's file arrives `phoneDelayMs` after this call,
// or never without one.
void serve(FakeBackend& backend, SignedIn isSignedIn, std::optional<qint64> phoneDelayMs = 20000);

}  // namespace StandInCloud
