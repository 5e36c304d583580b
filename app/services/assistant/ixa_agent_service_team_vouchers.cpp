/*
 * Settles a voucher preview in the team chat, as a confirmation or a cancellation. The request
 * goes to the server first: a refusal is handed back as it came, and an accepted write has its
 * credits synced before its reply is returned. A write still waiting falls to the local path,
 * which works on localTeamMessages. There a preview can be cancelled but not emitted, and the chat
 * gets a line telling the group what happened. Local replies cost no credits and carry an overview
 * of the active group.
 */
#include "core/clock.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/team/team_catalogues.h"

namespace {

using TeamCatalogues::idOf;

// The newest message that holds the preview: by message id, else by preview number, else the
// newest preview card when the caller gave neither.
qsizetype findPreview(const QList<Json>& messages, qint64 messageId, qint64 salePrevId) {
  // Walking back from the end makes the newest match win when several messages carry the same
  // preview. When both ids are given, either one is enough for a message to match.
  for (qsizetype at = messages.size() - 1; at >= 0; --at) {
    const Json& message = messages.at(at);
    const Json* payload = JsonValues::objectAt(message, "payload");
    const Json* voucher = payload ? JsonValues::objectAt(*payload, "voucher") : nullptr;
    if (messageId > 0 && idOf(message) == messageId) return at;
    if (salePrevId > 0 && voucher && idOf(*voucher, "sale_prev_id") == salePrevId) return at;
    // Reached only when both ids are zero or negative. An id that was given but matches nothing
    // ends in -1, so another preview is never picked in its place.
    if (messageId <= 0 && salePrevId <= 0 && payload &&
        JsonValues::text(*payload, {"card_type"}) == QStringLiteral("voucher_preview")) {
      return at;
    }
  }
  return -1;
}

// The step that waited for a person's decision now says what the person decided.
void settleAwaitingStep(Json& payload, const char* status, const QString& label) {
  // Points into the caller's payload, so the edits below land there. Each key is checked with
  // contains first, because operator[] on a mutable JSON object would insert the missing key.
  Json* steps = payload.contains("work_trace") && payload["work_trace"].is_object() &&
                        payload["work_trace"].contains("steps") && payload["work_trace"]["steps"].is_array()
                    ? &payload["work_trace"]["steps"]
                    : nullptr;
  if (!steps) return;
  for (Json& step : *steps) {
    if (step.is_object() && JsonValues::text(step, {"status"}) == QStringLiteral("awaiting-approval")) {
      step["status"] = status;
      step["label"] = label.toStdString();
    }
  }
}

// Both local outcomes, cancelled and not emitted, use this shape, so the credits are fixed at 0
// and actionType is what tells the two apart.
Json billingMessage(qint64 groupId, const QString& text, const char* actionType, const QString& time) {
  return {{"group_id", groupId},
          {"sender_type", "ixa"},
          {"sender_name", "IXA · Facturador SUNAT"},
          {"sender_role", "Facturación y Preventa (@ixa)"},
          {"agent_persona", "billing"},
          {"message_text", text.toStdString()},
          {"mentions_ixa", true},
          {"action_type", actionType},
          {"credits_used", 0},
          {"time", time.toStdString()}};
}

}  // namespace

QCoro::Task<Json> IxaAgentService::confirmTeamVoucherPreview(bool cancel, qint64 groupId, qint64 messageId,
                                                             qint64 salePrevId) {
  // Comes before the write because the waiting branch searches localTeamMessages for the preview.
  co_await _ensureLocalTeamStoreLoaded();
  const Json fields = {{"group_id", groupId},
                       {"message_id", messageId},
                       {"sale_prev_id", salePrevId},
                       {"sub_action", cancel ? "cancel" : "confirm"},
                       {"sender_name", ProfileService::instance().profile().friendlyUserName().toStdString()}};
  // The state the voucher reaches if the change goes through; it travels in the same item as the
  // request fields.
  const TeamChangeEffect settled = TeamChangeEffect::voucher(
      groupId, messageId, salePrevId, cancel ? QStringLiteral("cancelled") : QStringLiteral("emitted"));
  const TeamWriteResult written = co_await _teamWriteWhenReachable(
      TeamOutboxItem::change({QStringLiteral("team_confirm_preview"), 18000, TeamSuccessRule::Either,
                              QStringLiteral("confirmTeamVoucherPreview")},
                             fields, TeamMirror::Overview, settled));
  // The server has decided, so its reply goes out unaltered and this method leaves the local
  // messages as they are.
  if (written.outcome == TeamWriteResult::Outcome::Refused) co_return written.reply;
  if (written.outcome == TeamWriteResult::Outcome::Waiting) {
    // Discarding a preview the server made is a change only the server can keep.
    if (cancel && _teamSessionMayReachServer() && findPreview(localTeamMessages, messageId, salePrevId) < 0)
      co_return _offlineTeamRefusal();
    // Gets here for a waiting confirmation, which ends as not emitted unless the voucher was
    // already settled, and for a waiting cancellation that the check above let through.
    co_return co_await _confirmLocalTeamVoucherPreview(cancel, groupId, messageId, salePrevId);
  }
  co_await _syncTeamCredits(written.reply, written.session);
  co_return written.reply;
}

QCoro::Task<Json> IxaAgentService::_confirmLocalTeamVoucherPreview(bool cancel, qint64 groupId, qint64 messageId,
                                                                   qint64 salePrevId) {
  // A group id below 1 leaves the active group as it was. From here on, messages and overviews use
  // _localActiveGroupId, not the parameter.
  if (groupId >= 1) _localActiveGroupId = groupId;
  const QString name = ProfileService::instance().profile().friendlyUserName();
  const QString time = Clock::instance().nowLocal().toString(QStringLiteral("HH:mm"));
  const qsizetype at = findPreview(localTeamMessages, messageId, salePrevId);
  // payload and voucher are copies, so changes to them count only once they are written back into
  // the message. When no message was found, both start as empty objects.
  Json payload =
      at >= 0 && localTeamMessages.at(at).contains("payload") && localTeamMessages.at(at)["payload"].is_object()
          ? localTeamMessages.at(at)["payload"]
          : Json::object();
  Json voucher = payload.contains("voucher") && payload["voucher"].is_object() ? payload["voucher"] : Json::object();
  const bool emitted = JsonValues::isTrue(voucher, "emitted");
  const bool cancelled = JsonValues::isTrue(voucher, "cancelled");
  const QString number = JsonValues::text(voucher, {"emitted_number"});
  const QString preview = QString::number(salePrevId);
  // Captures by reference, so it may only be used inside this call. The overview is built when the
  // refusal is made, not when the lambda is defined.
  const auto refusal = [&](const char* code, const QString& message) {
    return Json{{"ok", false},
                {"error_code", code},
                {"credits_used", 0},
                {"message", message.toStdString()},
                {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
  };

  // The emitted flag is tested before the cancelled one here, and in the reverse order when
  // confirming. A voucher carrying both flags is therefore refused either way.
  if (cancel) {
    if (emitted) {
      co_return refusal("already_emitted", QStringLiteral("⚠️ El comprobante %1 ya fue emitido en SUNAT y no puede "
                                                          "descartarse como borrador.")
                                               .arg(number));
    }
    // Cancelling twice counts as success, but it changes nothing and adds no second line to the
    // chat.
    if (cancelled) {
      co_return Json{{"ok", true},
                     {"cancelled", true},
                     {"already_cancelled", true},
                     {"credits_used", 0},
                     {"message", QStringLiteral("🚫 La Preventa #%1 ya había sido cancelada previamente (0 créditos).")
                                     .arg(preview)
                                     .toStdString()},
                     {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
    }
    // The order matters, as each copy goes back into the one that holds it: voucher into payload,
    // then the trace step is settled in that payload, and only then does payload replace the one
    // in the message.
    voucher["is_preview"] = false;
    voucher["cancelled"] = true;
    voucher["cancelled_by"] = name.toStdString();
    payload["voucher"] = voucher;
    settleAwaitingStep(payload, "error", QStringLiteral("Preventa cancelada por ") + name);
    // Without a matching message there is nothing to update, yet the cancellation is still
    // announced and answered with ok.
    if (at >= 0) localTeamMessages[at]["payload"] = payload;
    const QString message =
        QStringLiteral("🚫 **Preventa #%1 cancelada** por **%2** *(0 créditos consumidos)*.").arg(preview, name);
    _appendLocalTeamMessage(billingMessage(_localActiveGroupId, message, "voucher_cancelled", time));
    // Saved after both the edited preview and the announcement are in place, so one save covers
    // the two.
    co_await _persistLocalTeamStore();
    co_return Json{{"ok", true},
                   {"cancelled", true},
                   {"credits_used", 0},
                   {"message", message.toStdString()},
                   {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
  }

  if (cancelled) {
    co_return refusal(
        "already_cancelled",
        QStringLiteral("🚫 Esta Preventa #%1 fue cancelada por %2 y no puede emitirse en SUNAT (0 créditos).")
            .arg(preview, JsonValues::text(voucher, {"cancelled_by"}, QStringLiteral("un compañero"))));
  }
  // Confirming twice is answered as success with already_emitted and no further credits, so a
  // repeated press does not look like a failure.
  if (emitted) {
    const QString confirmedBy = JsonValues::text(voucher, {"confirmed_by"});
    co_return Json{
        {"ok", true},
        {"emitted", true},
        {"already_emitted", true},
        {"emitted_number", number.toStdString()},
        {"confirmed_by", (confirmedBy.isEmpty() ? name : confirmedBy).toStdString()},
        {"credits_used", 0},
        {"voucher", voucher},
        {"message",
         QStringLiteral("ℹ️ Este comprobante (%1) ya fue emitido previamente por %2 (0 créditos adicionales).")
             .arg(number, confirmedBy.isEmpty() ? QStringLiteral("tu equipo") : confirmedBy)
             .toStdString()},
        {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
  }
  // Only the tax authority's answer through the server issues a document: offline, the preview
  // stays as it is, nothing is charged, and the group sees why.
  const QString message =
      QStringLiteral(
          "⚠️ **Preventa #%1 no emitida**: sin conexión con el servidor no se puede emitir en SUNAT. "
          "Sigue como vista previa; confírmala de nuevo cuando vuelva la conexión *(0 créditos "
          "consumidos)*.")
          .arg(preview);
  // Only this line is added; the preview's payload is not touched, so a later confirmation still
  // finds it pending.
  _appendLocalTeamMessage(billingMessage(_localActiveGroupId, message, "voucher_not_emitted", time));
  co_return Json{{"ok", false},
                 {"error_code", "server_unreachable"},
                 {"credits_used", 0},
                 {"message", message.toStdString()},
                 {"overview", _buildLocalTeamOverview(_localActiveGroupId)}};
}
