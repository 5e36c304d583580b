#include "services/team/team_exchange.h"

#include "services/session/backend_request.h"

bool TeamExchange::isSuccess(const Json& object, TeamSuccessRule rule) {
  if (!object.is_object()) return false;
  if (rule == TeamSuccessRule::Either && JsonValues::isTrue(object, "ok")) return true;
  return BackendReply::hasStatusOk(object);
}

TeamExchange TeamExchange::judge(BackendReply&& reply, TeamSuccessRule rule) {
  TeamExchange exchange;
  // Anything but the server's own word (a 500, a page, an unreadable or empty body, a cut, a
  // deadline) may stand for work it did; only 429, 503 or no connection say it took nothing.
  exchange.mayHaveArrived = reply.takenWithoutWord();
  exchange.mayStillRun = reply.mayStillRun;
  if (!reply.answered) return exchange;
  exchange.bodyHash = reply.bodyHash;
  if (reply.unchanged && reply.httpStatus == 200) {
    exchange.outcome = Outcome::Success;
    exchange.unchanged = true;
    return exchange;
  }
  if (reply.httpStatus >= 400 && reply.httpStatus < 500) {
    exchange.outcome = Outcome::Refused;
  } else if (reply.httpStatus == 200 && !reply.failed() && reply.isObject()) {
    if (isSuccess(reply.data, rule))
      exchange.outcome = Outcome::Success;
    else if (JsonValues::isTrue(reply.data, "ok"))
      // "ok" in one word and not in the other: no refusal, so the server may have done it.
      exchange.mayHaveArrived = true;
    else
      exchange.outcome = Outcome::Refused;
  }
  if (exchange.outcome != Outcome::Local && reply.isObject()) exchange.reply = std::move(reply.data);
  return exchange;
}

Json TeamExchange::refusalResult() const {
  Json result = Json::object();
  result["ok"] = false;
  const QString message = reply.is_object() ? JsonValues::text(reply, {"message", "error"}).trimmed() : QString();
  result["message"] = JsonValues::fromQString(
      message.isEmpty() ? QStringLiteral("El servidor no aceptó la operación; no se hizo ningún cambio.") : message);
  if (reply.is_object() && reply.contains("error_code")) result["error_code"] = reply["error_code"];
  return result;
}

namespace TeamCalls {

TeamCall sendMessage() {
  return {QStringLiteral("team_send_message"), 18000, TeamSuccessRule::StatusOnly, QStringLiteral("sendTeamMessage")};
}

TeamCall saveTask() {
  return {QStringLiteral("team_save_task"), 12000, TeamSuccessRule::Either, QStringLiteral("saveTeamTask")};
}

TeamCall updateTask() {
  return {QStringLiteral("team_update_task"), 12000, TeamSuccessRule::Either, QStringLiteral("updateTeamTask")};
}

TeamCall saveMemory() {
  return {QStringLiteral("team_save_memory"), 12000, TeamSuccessRule::Either, QStringLiteral("saveTeamMemory")};
}

TeamCall deleteMemory() { return {QStringLiteral("team_delete_memory"), 12000, TeamSuccessRule::Either, {}}; }

}  // namespace TeamCalls
