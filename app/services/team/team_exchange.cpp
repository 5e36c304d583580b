/*
 * Turns a raw backend reply into one of three outcomes and builds the five calls that carry user
 * work. judge checks for success first, then for a refusal through saysNothingDone, and leaves the
 * rest Local. refusalResult then shapes a refused reply for the caller. The rule in a TeamCall
 * reaches judge as an argument, and judge leaves `session` at 0.
 */
#include "services/team/team_exchange.h"

#include "services/session/backend_request.h"

bool TeamExchange::isSuccess(const Json& object, TeamSuccessRule rule) {
  if (!object.is_object()) return false;
  if (rule == TeamSuccessRule::Either && JsonValues::isTrue(object, "ok")) return true;
  return BackendReply::hasStatusOk(object);
}

TeamExchange TeamExchange::judge(BackendReply&& reply, TeamSuccessRule rule) {
  TeamExchange exchange;
  exchange.mayStillRun = reply.mayStillRun;
  exchange.answered = reply.answered;
  if (reply.answered) {
    exchange.bodyHash = reply.bodyHash;
    // An unchanged body leaves `reply` null, so callers must test `unchanged` before reading it.
    if (reply.unchanged && reply.httpStatus == 200) {
      exchange.outcome = Outcome::Success;
      exchange.unchanged = true;
      return exchange;
    }
    // A 4xx can only refuse: with `status` "ok" it is neither success nor refusal and stays Local.
    const bool word = !reply.failed() && reply.isObject() && (reply.httpStatus == 200 || (reply.httpStatus >= 400 && reply.httpStatus < 500));
    // Under StatusOnly, a 200 holding just `ok` true fails here and in saysNothingDone, so it ends
    // Local.
    if (word && reply.httpStatus == 200 && isSuccess(reply.data, rule))
      exchange.outcome = Outcome::Success;
    else if (word && saysNothingDone(reply.data))
      exchange.outcome = Outcome::Refused;
  }
  // Anything but a success or the server's word that it did nothing (a 4xx page, an object with
  // neither word, a 500, an unreadable or empty body, a cut, a deadline) may stand for work it
  // did; only 429, 503 or no connection say it took nothing.
  exchange.mayHaveArrived = exchange.outcome == Outcome::Local && reply.mayHaveBeenTaken;
  // Moves the data out, so it must follow both checks above.
  if (exchange.outcome != Outcome::Local) exchange.reply = std::move(reply.data);
  return exchange;
}

// Any word of success outweighs a refusal, whatever the call's rule. `ok` counts as a no only as a
// boolean, so 0 or "false" does not, while `status` " Error " does.
bool TeamExchange::saysNothingDone(const Json& object) {
  if (!object.is_object() || JsonValues::isTrue(object, "ok") || BackendReply::hasStatusOk(object)) return false;
  const auto ok = object.find("ok");
  const bool saidNo = ok != object.end() && ok->is_boolean() && !ok->get<bool>();
  return saidNo || JsonValues::text(object, {"status"}).trimmed().toLower() == QStringLiteral("error");
}

Json TeamExchange::refusalResult() const {
  Json result = Json::object();
  result["ok"] = false;
  const QString message = reply.is_object() ? JsonValues::text(reply, {"message", "error"}).trimmed() : QString();
  result["message"] = JsonValues::fromQString(
      message.isEmpty() ? QStringLiteral("El servidor no aceptó la operación; no se hizo ningún cambio.") : message);
  // Copied as it came, keeping its JSON type.
  if (reply.is_object() && reply.contains("error_code")) result["error_code"] = reply["error_code"];
  return result;
}

namespace TeamCalls {

// The only call here that `ok` true alone cannot confirm, and the one with the longest deadline.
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
