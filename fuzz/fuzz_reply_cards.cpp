// The reply card reader and the payment filter over any reply: cards or a JsonShapeError.
#include "core/json.h"
#include "fuzz_input.h"
#include "services/assistant/ixa_agent_service.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_reply_cards";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const std::optional<Json> reply = JsonValues::parseObject(fuzzText(data, size));
  if (!reply) return 0;
  const Json* cards = JsonValues::arrayAt(*reply, "cards");
  if (!cards) return 0;
  const QString text = JsonValues::text(*reply, {"reply"});
  try {
    IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(text, *cards, JsonValues::text(*reply, {"question"}));
  } catch (const JsonShapeError&) {
  }
  try {
    IxaAgentService::instance()._parseBackendCards(*cards, AiDecisionMetadata{QStringLiteral("ventas")});
  } catch (const JsonShapeError&) {
  }
  return 0;
}
