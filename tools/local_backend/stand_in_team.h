#pragma once
// The team workspace as the stand-in serves it: one sample team in memory (groups, messages,
// tasks, notes, automatic sends) behind the sixteen team operations, so the workspace can be used
// and tested over HTTP without the platform's server.
#include <QString>
#include <functional>
#include <optional>

#include "support/fake_backend.h"

namespace StandInTeam {

// Answers every team operation of `backend` as the signed-in user, named by `signedInName`;
// requests without a valid session (nullopt) get a 401.
void serve(FakeBackend& backend, std::function<std::optional<QString>(const FakeRequest&)> signedInName);

}  // namespace StandInTeam
