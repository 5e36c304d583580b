#pragma once
// The team workspace as the stand-in serves it: one sample team in memory (groups, messages,
// tasks, notes, automatic sends) behind the sixteen team operations, so the workspace can be used
// and tested over HTTP without the platform's server.
#include <functional>

#include "support/fake_backend.h"

namespace StandInTeam {

// Answers every team operation of `backend`; requests without a valid session get a 401.
void serve(FakeBackend& backend, std::function<bool(const FakeRequest&)> isSignedIn);

}  // namespace StandInTeam
