#pragma once
// The user's cloud file store as far as the application uses it: pushes are kept and listed, the
// listing and the poll answer signed-in users, kept files download from /storage/ixa_files/, and a
// little after start a sample PDF arrives "from the phone".
#include "support/fake_backend.h"

#include <functional>

namespace StandInCloud {

using SignedIn = std::function<bool(const FakeRequest&)>;

// Registers the cloud operations on `backend`; the phone's file arrives IXA_STAND_IN_PHONE_FILE_AFTER
// seconds after this call (20 by default, never at 0).
void serve(FakeBackend& backend, SignedIn isSignedIn);

}  // namespace StandInCloud
