// The reply card reader and the payment filter over any reply: cards or a JsonShapeError. Run with
// inputs up to the reply cap's order (scripts/fuzz.sh), so a reply too big to show is reached.
#include "core/json.h"
#include "fuzz_input.h"
#include "services/assistant/ixa_agent_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<Json> reply = fuzzCardsReply(data, size);
  if (!reply) return 0;
  const Json* cards = JsonValues::arrayAt(*reply, "cards");
  const QString text = JsonValues::text(*reply, {"reply"});
  try {
    IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(text, Json(*cards), JsonValues::text(*reply, {"question"}));
  } catch (const JsonShapeError&) {
  }
  try {
    IxaAgentService::instance()._parseBackendCards(*cards, AiDecisionMetadata{QStringLiteral("ventas")});
  } catch (const JsonShapeError&) {
  }
  return 0;
}
