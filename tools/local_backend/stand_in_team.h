#pragma once
// The team workspace as the stand-in serves it: one sample team in memory (groups, messages,
// tasks, notes, automatic sends) behind the sixteen team operations, so the workspace can be used
// and tested over HTTP without the platform's server.
#include <QString>
#include <functional>
#include <optional>

#include "support/fake_backend.h"

namespace StandInTeam {

// Who a request comes from: the user's id and full name.
struct Member {
  qint64 uid = 0;
  QString name;
};

// Answers every team operation of `backend` as the signed-in user `signedIn` names; requests
// without a valid session (nullopt) get a 401.
void serve(FakeBackend& backend, std::function<std::optional<Member>(const FakeRequest&)> signedIn);

}  // namespace StandInTeam
