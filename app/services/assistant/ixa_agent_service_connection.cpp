/*
 * Talks to the assistant's backend endpoint for a connection ping and for mailing a sale voucher.
 * The voucher call checks its input and the session locally, sends through the acting-order gate,
 * and then sorts the reply into an uncertain, failed or accepted outcome. Failures come back as a
 * JSON object instead of an exception, so the caller handles one return shape.
 */
#include "core/ecma_pattern.h"
#include "services/session/acting_order_gate.h"
#include "services/session/backend_request.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"


namespace {

const QString kEndpoint = QStringLiteral("businessagent");

// Builds a refusal with "ok" false, a code to branch on and a message in Spanish for the user.
Json localVoucherResult(const char* code, const QString& message) {
  Json result = Json::object();
  result["ok"] = false;
  result["code"] = code;
  result["message"] = JsonValues::fromQString(message);
  return result;
}

}  // namespace

// Waits for the ping under a short deadline and drops the reply, so the caller gets no outcome
// from it.
QCoro::Task<void> IxaAgentService::checkConnection() {
  co_await BackendRequest::get(kEndpoint, QStringLiteral("ping")).decodeByDeclaredCharset().deadline(4000).send();
}

// Both arguments are taken by value, so they live in the coroutine frame across the wait. The
// address, session and sale number are checked in that order, and a refusal returns before any
// request is built.
QCoro::Task<Json> IxaAgentService::sendVoucherEmail(QString email, qint64 saleId) {
  const QString address = email.trimmed();
  static const QRegularExpression addressPattern = EcmaPattern::compile(QStringLiteral("^[a-zA-Z0-9._%+\\-]+@[a-zA-Z0-9.\\-]+\\.[a-zA-Z]{2,}$"));
  if (address.isEmpty() || !addressPattern.match(address).hasMatch()) {
    co_return localVoucherResult(
        "invalid_email", QStringLiteral("Ingresa un correo electrónico válido (ejemplo: cliente@correo.com)."));
  }
  // One copy of the profile supplies the token, company and establishment, so a profile change
  // during the send cannot mix two sessions in one request.
  const UserProfile profile = ProfileService::instance().profile();
  const QString token = profile.token.value_or(QString());
  if (!ProfileService::mayReachServer(ProfileService::ServerUse::VoucherEmail, profile)) {
    co_return localVoucherResult("no_session",
                                 QStringLiteral("Inicia sesión para enviar el comprobante por correo."));
  }
  if (saleId <= 0) {
    co_return localVoucherResult(
        "invalid_sale", QStringLiteral("Este comprobante no tiene un número de venta para enviarlo por correo."));
  }

  BackendRequest request =
      BackendRequest::post(kEndpoint, QStringLiteral("send_voucher_email"), BackendRequest::NameIn::UrlAndBody);
  request.bearer(token)
      .field("token", JsonValues::fromQString(token))
      .field("sale_id", saleId)
      .field("email", JsonValues::fromQString(address))
      .field("establishment_id", profile.company.idForEstablishment(profile.currentEstablishment))
      .deadline(25000);
  ActingOrderGate& gate = ActingOrderGate::instance();
  const BackendReply reply = co_await gate.send(gate.press(), std::move(request));
  // No read tells whether a mail went out: it stays uncertain, and nothing sends it again.
  if (reply.takenWithoutWord()) {
    co_return localVoucherResult("uncertain", QStringLiteral("No sé si se envió el correo: su respuesta se perdió. "
                                                             "Revisa la bandeja del cliente antes de enviarlo otra vez."));
  }
  const auto httpError = [&] {
    return localVoucherResult(
        "http_error",
        QStringLiteral("No se pudo conectar con el servidor de correo (HTTP %1).").arg(reply.httpStatus));
  };
  // Covers no answer at all and a 200 whose content reports failure; both carry the failure text.
  // Other statuses, say 500, go on to the HTTP message below, as does a 200 whose body is not a
  // JSON object.
  if (!reply.answered || (reply.httpStatus == 200 && reply.failed())) {
    co_return localVoucherResult("network_error",
                                 QStringLiteral("No se pudo enviar el correo en este momento: ") + reply.failure);
  }
  if (reply.httpStatus != 200 || !reply.data.is_object()) co_return httpError();
  co_return reply.data;
}
