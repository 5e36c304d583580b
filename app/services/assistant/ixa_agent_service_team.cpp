#include "services/assistant/ixa_agent_service.h"

#include "services/session/profile_service.h"

namespace {
// The company when it has an id, else the establishment, else the shared scope 1.
qint64 activeTeamScope(const UserProfile& profile) {
  if (profile.company.id > 0) return profile.company.id;
  const qint64 establishmentId = profile.currentEstablishmentId();
  return establishmentId >= 1 ? establishmentId : 1;
}
}  // namespace

QCoro::Task<void> IxaAgentService::syncCompanyTeamThemeForActiveCompany(std::optional<Json> serverConfig) {
  if (serverConfig && serverConfig->is_object() && !serverConfig->empty()) {
    teamConfigs.insert(activeTeamScope(ProfileService::instance().profile()), *serverConfig);
  }
  co_return;
}
