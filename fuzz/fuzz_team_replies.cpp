// Team replies over any JSON object: the overview mirrored into the local store, the poll's
// groups_meta, reactions and capabilities. A shape error is the only failure allowed.
#include "core/json.h"
#include "fuzz_input.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/ixa_team_notification_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzApplication();
  const std::optional<Json> reply = JsonValues::parseObject(fuzzText(data, size));
  if (!reply) return 0;
  IxaAgentService& agent = IxaAgentService::instance();
  try {
    agent._syncLocalFromOverviewPayload(*reply);
    if (const Json* overview = JsonValues::objectAt(*reply, "overview")) agent._syncLocalFromOverviewPayload(*overview);
  } catch (const JsonShapeError&) {
  }
  IxaAgentService::normalizeTeamReactions(reply->value("reactions", Json()));
  IxaAgentService::normalizeGroupCapabilities(reply->value("capabilities", Json()));
  try {
    IxaTeamNotificationService::instance().processPollPayload(*reply, true, false);
    IxaTeamNotificationService::instance().processPollPayload(*reply, false, true);
  } catch (const JsonShapeError&) {
  }
  agent.resetForTests();
  return 0;
}
