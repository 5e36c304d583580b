#include "core/clock.h"
#include "core/debug_log.h"
#include "core/ecma_pattern.h"
#include "services/session/acting_order_gate.h"
#include "services/session/backend_request.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "services/assistant/ixa_agent_service_text.h"
#include "services/assistant/issued_document_reader.h"
#include "services/assistant/order_outcome_keeper.h"
#include "services/session/credits_ledger.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"
#include "services/speech/voice_recognition_service.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>

namespace {

const QString kClassName = QStringLiteral("IxaAgentService");
// Well past the chat's bound on a turn: the answer of a text told as lost is still read, and told,
// when a slow server sends it.
constexpr int kChatDeadlineMs = 240000;
constexpr qsizetype kMinimumQuestionLength = 5;


ChatMessage assistantMessage(const QString& text, const QString& spokenText, bool isVoice,
                             std::optional<AiDecisionMetadata> decisionMeta = std::nullopt) {
  ChatMessage message;
  message.id = ChatMessage::freshId();
  message.sender = MessageSender::ixa;
  message.text = text;
  message.spokenText = spokenText;
  message.isVoice = isVoice;
  message.decisionMeta = std::move(decisionMeta);
  return message;
}

ChatMessage offlineReply(const UserProfile& profile, bool isVoice) {
  const QString& establishment = profile.currentEstablishment;
  return assistantMessage(
      QStringLiteral("No pude conectarme temporalmente con el servidor para consultar los datos en vivo de **") +
          establishment + QStringLiteral("**. Por favor, verifica tu conexión e inténtalo nuevamente."),
      QStringLiteral("No pude conectarme temporalmente con el servidor para consultar los datos de ") + establishment +
          QStringLiteral(". Inténtalo nuevamente."),
      isVoice);
}


// A refusal the server explains in its own words ("Tu usuario no tiene acceso a esta sede.") is
// shown as it says it; without words of its own it reads as the offline reply.
ChatMessage refusedReply(const BackendReply& reply, const UserProfile& profile, bool isVoice) {
  const QString said = reply.data.is_object() ? JsonValues::text(reply.data, {"message", "error"}).trimmed() : QString();
  if (said.isEmpty() || reply.httpStatus < 400 || reply.httpStatus >= 500) return offlineReply(profile, isVoice);
  return assistantMessage(said, said, isVoice);
}

QString greetingText(const UserProfile& profile) {
  return QStringLiteral("¡Hola, **") + profile.friendlyUserName() + QStringLiteral("**! Todo excelente por aquí en **") +
         profile.currentEstablishment + QStringLiteral("**. ¿En qué te puedo ayudar hoy?");
}

ChatMessage greetingAnswer(const UserProfile& profile, bool isVoice) {
  return assistantMessage(greetingText(profile),
                          QStringLiteral("¡Hola ") + profile.friendlyUserName() +
                              QStringLiteral("! Todo excelente por aquí en ") + profile.currentEstablishment +
                              QStringLiteral(". ¿En qué te puedo ayudar hoy?"),
                          isVoice, AiDecisionMetadata{QStringLiteral("greeting")});
}

// The user moved to another company or establishment since `asked` was current: what a text asked
// there leaves (its charge, its turn, its card, a look-up of its effects) belongs to that one, not to
// the one shown now.
bool leftPlaceOf(const UserProfile& asked) {
  const UserProfile& now = ProfileService::instance().profile();
  return now.company.id != asked.company.id || now.currentEstablishment != asked.currentEstablishment;
}

bool mayAskServer(const UserProfile& profile) {
  return ProfileService::mayReachServer(ProfileService::ServerUse::AssistantChat, profile);
}

ChatMessage signedOutReply(bool isVoice) {
  const QString text = QStringLiteral(
      "Necesito una sesión iniciada para consultar tus datos. Inicia sesión e inténtalo nuevamente.");
  return assistantMessage(text, text, isVoice);
}

QString topicHint(const QString& question, const QString& cleaned) {
  const QString lower = question.toLower();
  const bool plin = lower.contains(QStringLiteral("plin"));
  const bool yape = lower.contains(QStringLiteral("yape"));
  const bool cash = lower.contains(QStringLiteral("efectivo"));
  const char* hint = "";
  if (IxaAgentText::containsAny(cleaned, {"no tengo", "sin stock", "no hay en stock", "agotad", "en cero"})) {
    hint = R"~( IMPORTANTE: El usuario hizo una pregunta NEGATIVA de inventario (qué NO tiene / productos SIN STOCK o agotados en este establecimiento). Usa get_low_stock con mode="out_of_stock" y muestra ÚNICAMENTE los productos con stock 0 en este establecimiento (o confirma si ningún producto está en 0). NO muestres productos que sí tienen stock positivo.)~";
  } else if (IxaAgentText::containsAny(cleaned, {"que tengo", "con stock", "disponible", "hay en stock", "tengo en almacen",
                                   "que productos tengo"})) {
    hint = R"~( IMPORTANTE: El usuario preguntó AFIRMATIVAMENTE qué productos SÍ tiene con stock disponible en este establecimiento. Usa get_low_stock con mode="available" y muestra ÚNICAMENTE los productos con stock > 0 de este establecimiento. No titules la respuesta como "Alerta de stock crítico".)~";
  } else if (IxaAgentText::containsAny(cleaned, {"no se vend", "sin vender", "no vendi", "no han salido", "no salio", "cero ventas"})) {
    hint = R"~( IMPORTANTE: El usuario hizo una pregunta NEGATIVA de ventas (qué productos NO se vendieron). Usa get_top_products con order_by="unsold" y muestra ÚNICAMENTE los productos con 0 ventas en el periodo consultado.)~";
  } else if (plin && !yape && !cash) {
    hint = R"~( IMPORTANTE: El usuario preguntó EXCLUSIVAMENTE por PLIN. Filtra y suma únicamente los cobros de Plin / Servicios Digitales correspondientes (NO sumes ni mezcles Efectivo ni otros medios en el total de Plin). Si el sistema agrupa billeteras como Servicios Digitales, aclara el monto exacto de Servicios Digitales sin sumar Efectivo.)~";
  } else if (yape && !plin && !cash) {
    hint = R"~( IMPORTANTE: El usuario preguntó EXCLUSIVAMENTE por YAPE. Filtra y suma únicamente los cobros de Yape / Servicios Digitales correspondientes (NO sumes ni mezcles Efectivo ni otros medios en el total de Yape).)~";
  } else if (cash && !plin && !yape) {
    hint = R"~( IMPORTANTE: El usuario preguntó EXCLUSIVAMENTE por EFECTIVO. Filtra y suma únicamente los cobros en Efectivo (NO sumes Servicios Digitales, Yape ni Plin).)~";
  } else if (IxaAgentText::containsAny(lower, {"transferencia", "deposito", "depósito"})) {
    hint = R"~( IMPORTANTE: El usuario preguntó por TRANSFERENCIAS / DEPÓSITOS. Filtra únicamente los cobros por transferencia o depósito bancario.)~";
  } else if (IxaAgentText::containsAny(lower, {"tarjeta", "pos"})) {
    hint = R"~( IMPORTANTE: El usuario preguntó por TARJETA / POS. Filtra únicamente los cobros realizados con tarjeta.)~";
  } else if (IxaAgentText::containsAny(cleaned, {"compro", "adquirio", "observacion", "cliente", "debe", "deuda"})) {
    hint = R"~( IMPORTANTE: Cuando informes sobre un cliente, venta, deuda o pago, indica SIEMPRE el número de comprobante, el nombre exacto del producto o servicio adquirido (items_summary) y cualquier observación o nota registrada (observation).)~";
  } else if (IxaAgentText::containsAny(lower, {"pago", "cobro", "ingreso"})) {
    hint = R"~( IMPORTANTE: El usuario preguntó por los pagos en general. Muestra el total general recaudado del periodo consultado y desglosa cuánto corresponde a Efectivo y cuánto a cada medio digital (Yape, Plin / Servicios Digitales, Transferencia, Tarjeta), indicando también qué producto/servicio adquirió el cliente y su observación si existe.)~";
  }
  return QString::fromUtf8(hint);
}

// The persona and format block the assistant answers under, one sentence per line so it can be
// read and diffed: %1 is the user's first name, %2 the establishment, %3 its id, %4 the topic hint.
constexpr char kPersonaBlock[] =
    R"~([FORMATO OBLIGATORIO: Te llamas IXA (tus siglas significan "IXA • Intelligent eXecutive Advisor", es decir, Asesor Ejecutivo Inteligente) y eres el Guardián e Inteligencia de Negocios de Korvalis. )~"
    R"~(Si te preguntan quién eres, qué significa IXA o por qué tienes forma de hoja verde, explica con orgullo y en simple: "Soy IXA (Intelligent eXecutive Advisor), tu compañero y guardián de negocios con inteligencia artificial. )~"
    R"~(Mi exterior tiene la forma de una hoja verde firme porque represento el crecimiento, la vida y la protección de tu empresa; y mi rostro de carbono con ojos de energía es la tecnología que cuida tus ventas, tu caja y tu equipo las 24 horas." )~"
    R"~(Tus 3 partes son: 1) El Escudo de Hoja Verde (Crecimiento y Protección como la capa de un guardián), 2) El Rostro de Carbono (Firmeza y Tecnología como el casco de un estratega), y 3) Los Ojos de Energía Viva (Inteligencia que nunca duerme). )~"
    R"~(PROHIBIDO mostrar códigos de color hexadecimales (nunca escribas #2A9D5C, #222222 ni #00E5FF) y NUNCA uses las palabras "capullo", "brote" ni "coraza". )~"
    R"~(Usuario conectado: %1 en sede %2 (ID %3). )~"
    R"~(PROHIBIDO empezar tu respuesta diciendo "Hola %1" o "Hola", porque ya lo saludaste al abrir la app; ve directo al resultado o inicia solo ocasionalmente con "Claro que sí, %1" o "Listo, %1" (solo primer nombre, nunca apellidos). )~"
    R"~(Si el usuario solicita emitir un comprobante (boleta, factura, nota de venta o cotización) y aún no vio la Vista Previa (Preventa en sale_prev), muestra primero la Vista Previa con prepare_document (o emit_document_now con confirmed_preview=false) para que revise o modifique cualquier dato y pueda enviarlo por correo si está habilitado; SOLO emite el comprobante definitivo cuando confirme la Vista Previa. )~"
    R"~(Si no estás seguro de algún dato pregunta con claridad, y si te piden una acción que no puedes hacer explícalo amablemente. )~"
    R"~(En el PRIMER PÁRRAFO escribe una respuesta directa, concisa y natural (máximo 2 oraciones, ideal para voz, sin usar la palabra turno). )~"
    R"~(En el SEGUNDO BLOQUE deja una línea en blanco y muestra el desglose detallado con viñetas (• ) sin la palabra turno.%4])~";

// The question followed by the persona and format block.
QString composedMessage(const QString& question, const QString& firstName, const QString& establishment,
                        qint64 establishmentId, const QString& hint) {
  return question + QLatin1Char('\n') +
         QString::fromUtf8(kPersonaBlock).arg(firstName, establishment, QString::number(establishmentId), hint);
}

// Follow-ups (form commands, confirmations, answers to the assistant's own question) keep the
// conversation; a fresh question starts a new one.
bool continuesConversation(const QString& cleaned, const QList<Json>& history) {
  if (IxaAgentText::containsAny(cleaned, {"vista_previa_preventa", "confirmar_emision_preventa", "prepara la vista previa", "confirmo",
                            "confirmar", "emitelo"})) {
    return true;
  }
  const QString lastEntry = history.isEmpty() ? QString() : JsonValues::text(history.last(), {"text"}).toLower();
  if (IxaAgentText::containsAny(lastEntry, {"vista previa", "preventa", "deseas cambiar", "deseas modificar", "dni", "ruc",
                              "producto o servicio", "monto inicial"})) {
    return true;
  }
  static const QRegularExpression freshQuestion = EcmaPattern::compile(QStringLiteral(
      "\\b(dame|muestrame|dimelo|cuanto|cuantos|como|quien|quienes|cual|cuales|grafico|grafica|deudores|por cobrar|"
      "caja|arqueo|ventas|egresos|gastos|stock|inventario|ranking|primeros clientes|mejores clientes|"
      "productos mas vendidos|hagamos|hacer una|abrir caja|cerrar caja)\\b"));
  return !freshQuestion.match(cleaned).hasMatch();
}

struct ChatRequestParts {
  QString token;
  QString message;
  QString rawMessage;
  UserProfile profile;
};

BackendRequest chatRequest(const ChatRequestParts& parts, const QString& scope, qint64 estId, const QList<Json>& history) {
  const UserProfile& profile = parts.profile;
  Json context = Json::object();
  context["scope"] = JsonValues::fromQString(scope);
  context["establishment_id"] = estId;
  context["establishment"] = JsonValues::fromQString(profile.currentEstablishment);
  context["company_id"] = profile.company.id;
  context["company_name"] = JsonValues::fromQString(profile.company.name);
  context["user_name"] = JsonValues::fromQString(profile.friendlyUserName());
  Json historyValue = Json::array();
  for (const Json& entry : history) historyValue.push_back(entry);
  BackendRequest request =
      BackendRequest::post(QStringLiteral("businessagent"), QStringLiteral("agent_chat"), BackendRequest::NameIn::Body);
  request.bearer(parts.token)
      .field("token", JsonValues::fromQString(parts.token))
      .field("message", JsonValues::fromQString(parts.message))
      .field("raw_message", JsonValues::fromQString(parts.rawMessage))
      .field("history", std::move(historyValue))
      .field("establishment_id", estId)
      .field("context", std::move(context))
      .deadline(kChatDeadlineMs);
  return request;
}

// What a text whose answer was lost left in the server's charges between the read right before it
// went and the read after.
enum class ChargeTrace {
  // Either read failed.
  Unread,
  // No action was charged in between: the server carries out some orders without one, so this
  // says nothing of the text either.
  None,
  // An action was charged in between. A charge names no user, computer or order, so another user
  // of the company (or this one on another computer) may have made it.
  Unattributable,
};

// What the lost text left in the server's charges. It only words what the user is told: a new
// charge may be anyone's, and the server carries out some orders, whatever their words, without
// one, so the charges show neither that a chat text was done nor that it was not.
QCoro::Task<ChargeTrace> lostTextTrace(std::optional<Json> chargesBefore, UserProfile asked) {
  // Another establishment's charges say nothing of this text.
  if (!chargesBefore || leftPlaceOf(asked)) co_return ChargeTrace::Unread;
  const std::optional<Json> credits = co_await ProfileService::instance().readCreditsFromServer();
  const Json* history = credits ? JsonValues::arrayAt(*credits, "history") : nullptr;
  if (!history || leftPlaceOf(asked)) co_return ChargeTrace::Unread;
  co_return CreditsLedger::newActionCharges(*chargesBefore, *history) > 0 ? ChargeTrace::Unattributable : ChargeTrace::None;
}

// What of an answer is the server's own word, taken out of it: a gateway's page, a cut or a
// deadline carry none.
struct ServerWords {
  Json data;
  QString body;
};
ServerWords wordsOf(BackendReply& reply) {
  if (reply.mayStillRun) return {};
  return {std::move(reply.data), std::move(reply.text)};
}

// The series-number of the document the server's words say it issued for `order`; empty when they
// name none. Read on a worker: a body can be megabytes.
QCoro::Task<QString> issuedNumberIn(ServerWords words, QString order, ReplyScrub scrub) {
  if (!words.data.is_object() && words.body.isEmpty()) co_return QString();
  QFuture<QString> reading =
      QtConcurrent::run([words = std::move(words), order = std::move(order), scrub = std::move(scrub)] {
        return IssuedDocumentReader::read(words.data, words.body, order, scrub);
      });
  co_return co_await reading;
}

// What the user is told of an order whose answer was lost; it is never sent again by itself.
// `issued` is the number of the document the lost answer showed with the server's state behind it;
// `claimed` one it showed without.
ChatMessage lostOrderReply(ChargeTrace trace, const QString& issued, const QString& claimed, bool isVoice) {
  QString text;
  if (!issued.isEmpty()) {
    text = QStringLiteral("Tu orden sí se realizó: el servidor emitió el comprobante ") + issued +
           QStringLiteral(", aunque su respuesta se perdió en el camino. No la envié de nuevo.");
  } else if (!claimed.isEmpty()) {
    text = QStringLiteral("No sé si tu orden se realizó: la respuesta del servidor nombra el comprobante ") + claimed +
           QStringLiteral(", pero lo que el servidor registra no lo respalda (ese número ya figuraba antes de tu orden o "
                          "no registró una acción nueva). No la envié de nuevo; revisa en Korvalis si ese comprobante "
                          "es el de tu orden antes de repetirla.");
  } else if (trace == ChargeTrace::Unattributable) {
    text = QStringLiteral("No sé si tu orden se realizó: mientras su respuesta se perdía, el servidor registró una "
                          "acción, pero no dice de quién es (pudo ser otro usuario o equipo de tu empresa). No la envié "
                          "de nuevo; revisa en Korvalis si ya figura (el comprobante, la caja o el movimiento) antes "
                          "de repetirla.");
  } else if (trace == ChargeTrace::None) {
    // Read, and nothing there yet: a late request can still land, and some orders leave no charge.
    text = QStringLiteral("No sé si tu orden se realizó: su respuesta se perdió y no la encuentro en lo que el servidor "
                          "registra, pero pudo llegar después o no dejar rastro ahí. No la envié de nuevo; revisa tus "
                          "movimientos antes de repetirla.");
  } else {
    text = QStringLiteral("No sé si tu orden se realizó: su respuesta se perdió y no pude comprobarlo con el "
                          "servidor. No la envié de nuevo; revisa tus movimientos antes de repetirla.");
  }
  ChatMessage told = assistantMessage(text, text, isVoice);
  told.outcomeUnknown = issued.isEmpty();
  return told;
}

// What a press whose session ended while it was out leaves: the account that gave it hears at its
// next sign-in what became of it, whatever its words (an order in words the reader does not know
// may have been carried out); whoever is signed in now hears nothing of it, nor is invited to send
// it again before hearing that.
ChatMessage toldAfterItsSession(const QString& account, const QString& text, const QString& told, bool isVoice) {
  OrderOutcomeKeeper::instance().keep(account, text, told);
  const QString said = QStringLiteral(
      "Tu sesión terminó mientras tu mensaje estaba en camino, y no lo envié de nuevo. Inicia sesión: te diré "
      "entonces lo que sé de él, antes de que lo repitas.");
  return assistantMessage(said, said, isVoice);
}

// What the user hears at the next sign-in of a text whose answer refused the session: a server or a
// gateway may refuse it after carrying the text out, so nothing shows it was not done.
QString refusedSessionOutcome() {
  return QStringLiteral(
      "No sé si se realizó: el servidor respondió que tu sesión ya no era válida, y pudo haberlo hecho antes de "
      "responder. No lo envié de nuevo. Si era una orden, revisa en Korvalis tus movimientos (el comprobante, la "
      "caja o el pago) antes de repetirla; si era una pregunta, puedes escribirla otra vez.");
}

// What the user is told of a text the server may have taken without a readable answer: never that
// it was not done, as nothing the server keeps shows that of a chat text; the server's charges and
// the order reader only choose the words. `claimed` is the document number the answer still
// showed, if any: the server's words, which count only with its state behind them.
QCoro::Task<ChatMessage> lostAnswerReply(std::optional<Json> chargesBefore, QString text, QString claimed, bool isVoice,
                                         quint64 session, QString account, UserProfile asked) {
  // Another session's charges say nothing of this text, so the server's words cannot be checked.
  if (SessionEpoch::current() != session) {
    const QString told =
        claimed.isEmpty()
            ? QStringLiteral("No sé si tu orden se realizó: su respuesta se perdió y tu sesión terminó antes de que "
                             "pudiera comprobarlo con el servidor. No la envié de nuevo; revisa tus movimientos antes de "
                             "repetirla.")
            : QStringLiteral("No sé si tu orden se realizó: la respuesta del servidor nombra el comprobante ") + claimed +
                  QStringLiteral(", pero tu sesión terminó antes de que pudiera comprobarlo con el servidor. No la envié "
                                 "de nuevo; revisa en Korvalis si ese comprobante es el de tu orden antes de repetirla.");
    co_return toldAfterItsSession(account, text, told, isVoice);
  }
  emit ActingOrderGate::instance().checking(ActingOrderGate::checkingText());
  // Named: GCC 12 mishandles temporaries inside a co_await.
  QCoro::Task<ChargeTrace> reading = lostTextTrace(std::move(chargesBefore), std::move(asked));
  const ChargeTrace trace = co_await reading;
  // Issued only when the number is above every one of its series seen before (in answers, in the
  // charges read before the press) and the server registered a new action meanwhile.
  KnownDocumentNumbers& known = IxaAgentService::instance().knownDocuments;
  const QString issued = !claimed.isEmpty() && trace == ChargeTrace::Unattributable && known.isNew(claimed) ? claimed : QString();
  known.noteIn(issued);
  const ChatMessage told = !issued.isEmpty() || ActingOrderGate::isActingChatOrder(text)
                               ? lostOrderReply(trace, issued, claimed, isVoice)
                               : IxaAgentService::lostTextReply(text, isVoice);
  if (SessionEpoch::current() != session) co_return toldAfterItsSession(account, text, told.text, isVoice);
  co_return told;
}

// A reply's text and cards with everything shaping them reads, taken on the UI thread.
struct ReplyToShape {
  Json text;
  Json cards;
  QString question;
  QString decisionTitle;
  AiDecisionMetadata meta;
  UserProfile profile;
  ReplyScrub scrub;
  qint64 nowMs = 0;
};

// The reply as the chat shows it, its spoken summary and its cards; the reader's cards still need
// their ids drawn. `failure` says why nothing could be made of it.
struct ShapedReply {
  QString text;
  // The text as the conversation history keeps it.
  Json historyText;
  QString spoken;
  QList<InsightCardModel> cards;
  bool cardsRead = false;
  // The document numbers the text and cards name.
  QList<IssuedDocumentReader::Number> documents;
  std::optional<QString> cardsWarning;
  std::optional<QString> failure;
};

ShapedReply shapeReply(ReplyToShape& in) {
  ShapedReply out;
  try {
    const QString scrubbed = in.scrub.sanitize(JsonValues::textForm(std::exchange(in.text, nullptr)));
    PaymentFilterResult filtered;
    try {
      filtered = IxaAgentService::_filterPaymentCardsAndReplyIfNeeded(scrubbed, std::move(in.cards), in.question);
    } catch (const std::exception&) {
      filtered = {std::move(in.cards), scrubbed};
    }
    out.text = filtered.reply;
    out.historyText = IxaAgentService::historyAnswerText(out.text);
    out.spoken = IxaAgentService::_extractSpokenSummary(filtered.reply);
    try {
      out.cards = IxaAgentReply::readBackendCards(filtered.cards, in.meta, in.scrub);
    } catch (const std::exception& error) {
      out.cardsWarning = QString::fromUtf8(error.what());
      out.cards.clear();
    }
    out.cardsRead = !out.cards.isEmpty();
    out.documents = IssuedDocumentReader::numbersIn(out.text);
    for (const InsightCardModel& card : out.cards) {
      if (card.voucherData)
        out.documents += IssuedDocumentReader::numbersIn(JsonValues::text(*card.voucherData, {"document_number"}));
    }
    if (!out.cardsRead) {
      out.cards.append(IxaAgentReply::liveCardFromReply(in.decisionTitle, filtered.reply, in.meta, in.profile,
                                                          in.scrub.lastQuestion, in.nowMs));
    }
  } catch (const std::exception& error) {
    out.failure = QString::fromUtf8(error.what());
  }
  return out;
}

// Scrubbing a text of megabytes and building cards from tens of thousands of rows takes seconds:
// a worker does it on its own copies while the window goes on.
QFuture<std::shared_ptr<ShapedReply>> shapeOnWorker(std::shared_ptr<ReplyToShape> reply) {
  return QtConcurrent::run([reply = std::move(reply)] { return std::make_shared<ShapedReply>(shapeReply(*reply)); });
}

}  // namespace

bool IxaAgentService::_isPureGreetingMessage(const QString& cleaned) {
  static const QStringList phrases = {
      QStringLiteral("hola"),          QStringLiteral("hola ixa"),          QStringLiteral("hola como estas"),
      QStringLiteral("hola ixa como estas"), QStringLiteral("como estas"), QStringLiteral("como estas ixa"),
      QStringLiteral("que tal"),       QStringLiteral("que tal ixa"),       QStringLiteral("hola que tal"),
      QStringLiteral("buenos dias"),   QStringLiteral("buenos dias ixa"),   QStringLiteral("buen dia"),
      QStringLiteral("buenas tardes"), QStringLiteral("buenas tardes ixa"), QStringLiteral("buenas noches"),
      QStringLiteral("buenas noches ixa"), QStringLiteral("buenas"),        QStringLiteral("hola buenas"),
  };
  return phrases.contains(cleaned);
}

// Nothing the server keeps shows that a chat text was not carried out (questions, previews and
// payments leave no action charge, and there is no log of what was done), so nothing sends it again
// by itself. A button that sends the text again is offered only where the words read as a question
// both ways, a question mark or word and no order the reader knows: an order worded past the reader
// must not be one tap from happening twice. Anything else is left to the user to write again.
ChatMessage IxaAgentService::lostTextReply(const QString& text, bool isVoice) {
  const bool question = !ActingOrderGate::isActingChatOrder(text) && ActingOrderGate::readsAsQuestion(text);
  const QString said =
      QStringLiteral("No sé si se realizó: no recibí una respuesta legible del servidor y no envié tu mensaje de "
                     "nuevo, por si era una orden. Si era una orden, revisa en Korvalis tus movimientos (el "
                     "comprobante, la caja o el pago) antes de repetirla; si era una pregunta, ") +
      (question ? QStringLiteral("pulsa «Reintentar».") : QStringLiteral("puedes escribirla otra vez."));
  ChatMessage told = assistantMessage(said, said, isVoice);
  told.outcomeUnknown = true;
  if (question) told.retryText = text;
  return told;
}

QCoro::Task<ChatMessage> IxaAgentService::query(QString text, bool isVoice, bool recordUsage) {
  const QString normalized = VoiceRecognitionService::normalizeSpanishSpeech(text);
  const quint64 session = SessionEpoch::current();
  if (recordUsage) {
    lastUserMessage = normalized;
    ProfileService::instance().recordUserQueryUsage(isVoice, normalized, decideSituation(normalized).situation);
  }

  const bool wantsDesktopExcel = _hasDesktopExcelIntent(_clean(normalized));
  QString question = normalized;
  if (wantsDesktopExcel) {
    const QString rest = _stripDesktopExcelClause(normalized);
    if (rest.size() >= kMinimumQuestionLength) {
      question = rest;
    } else if (lastDataCard) {
      co_return co_await _exportDataCardAtOnce(normalized, isVoice, session);
    } else {
      question = QStringLiteral("como van los deudores");
    }
  }

  const UserProfile asked = ProfileService::instance().profile();
  ChatMessage answer = co_await _executeCoreQuery(question, isVoice, normalized);
  if (!answer.cards.isEmpty() && !answer.cards.first().id.startsWith(QStringLiteral("conv_")) && !leftPlaceOf(asked)) {
    lastDataCard = answer.cards.first();
  }
  if (wantsDesktopExcel) co_return co_await _withDesktopExport(std::move(answer), session);
  co_return answer;
}

QCoro::Task<ChatMessage> IxaAgentService::_executeCoreQuery(QString question, bool isVoice, QString rawMessage) {
  ProfileService& profiles = ProfileService::instance();
  UserProfile profile = profiles.profile();
  const quint64 session = SessionEpoch::current();
  const AiDecision decision = decideSituation(question);
  const QString cleaned = _clean(question);

  if (_isPureGreetingMessage(cleaned)) {
    _appendHistoryTurn(rawMessage, greetingText(profile));
    co_return greetingAnswer(profile, isVoice);
  }
  if (!mayAskServer(profile)) co_return signedOutReply(isVoice);
  if (profile.company.idForEstablishment(profile.currentEstablishment) < 1) {
    co_await profiles.refreshProfileFromServer();
    profile = profiles.profile();
    if (!mayAskServer(profile) || SessionEpoch::current() != session) co_return signedOutReply(isVoice);
  }

  const QString token = *profile.token;
  const qint64 establishmentId = profile.company.idForEstablishment(profile.currentEstablishment);
  const QString establishment = profile.currentEstablishment;
  const ChatRequestParts parts{
      token,
      composedMessage(question, profile.friendlyUserName(), establishment, establishmentId,
                      topicHint(question, cleaned)),
      rawMessage,
      profile,
  };

  // Document numbers belong to the session they were seen in.
  knownDocuments.scopeTo(session);
  const bool sameSession = sessionToken == token && sessionEstablishmentId == establishmentId &&
                           sessionEstablishmentName == establishment;
  if (!continuesConversation(cleaned, history) || !sameSession) {
    clearHistory();
    sessionToken = token;
    sessionEstablishmentId = establishmentId;
    sessionEstablishmentName = establishment;
  }

  const bool byEstablishment = establishmentId > 0;
  const QString scope = byEstablishment ? QStringLiteral("establishment") : QStringLiteral("all");
  const qint64 scopeId = byEstablishment ? establishmentId : 0;
  const QString failedQuery = QStringLiteral("Error consultando servidor en cuenta real");
  // The server's charges as they stand right before the text goes: what a lost answer is measured
  // by. Read each time: work another press finished late would otherwise pass for this one's.
  std::optional<Json> chargesBefore;
  const std::optional<Json> creditsBefore = co_await profiles.readCreditsFromServer();
  if (SessionEpoch::current() != session) co_return signedOutReply(isVoice);
  if (const Json* read = creditsBefore ? JsonValues::arrayAt(*creditsBefore, "history") : nullptr) {
    chargesBefore = *read;
    // A charge may name the document it was for: that number is known before the press.
    for (const Json& entry : *read) {
      if (entry.is_object()) knownDocuments.noteIn(JsonValues::text(entry, {"description"}));
    }
  }

  // Any text may be an order, whatever its words: each goes on the wire at most once, and a
  // further attempt goes only after one the server provably did not take.
  ActingOrderGate& gate = ActingOrderGate::instance();
  // Whose order it is, should its answer come after the session ended.
  const QString account = profile.email;
  const qint64 press = gate.press();
  BackendRequest first = chatRequest(parts, scope, scopeId, history);
  BackendReply reply = co_await gate.send(press, std::move(first));
  if (!reply.mayHaveBeenTaken && !reply.sessionRefused) {
    if (!reply.answered) DebugLog::write(kClassName, QStringLiteral("Reintentando tras aviso en 1er intento"), reply.failure);
    BackendRequest withoutHistory = chatRequest(parts, scope, scopeId, {});
    reply = co_await gate.send(press, std::move(withoutHistory));
    if (!reply.mayHaveBeenTaken && !reply.sessionRefused && reply.answered && byEstablishment) {
      BackendRequest wholeCompany = chatRequest(parts, QStringLiteral("all"), 0, {});
      reply = co_await gate.send(press, std::move(wholeCompany));
    }
  }
  if (reply.takenWithoutWord() && !reply.sessionRefused) {
    DebugLog::write(kClassName, failedQuery,
                    reply.failed() ? reply.failure : QStringLiteral("HTTP %1 without a readable answer").arg(reply.httpStatus));
    // Named: GCC 12 mishandles temporaries inside a co_await.
    QCoro::Task<QString> reading = issuedNumberIn(wordsOf(reply), rawMessage, ReplyScrub::of(*this));
    const QString issued = co_await reading;
    QCoro::Task<ChatMessage> told =
        lostAnswerReply(std::move(chargesBefore), rawMessage, issued, isVoice, session, account, profile);
    co_return co_await told;
  }

  // Signed out, or signed in anew, while the question was out: its answer charges nobody and
  // joins no conversation; what it tells is kept for the account that gave it.
  const bool ended = SessionEpoch::current() != session;

  if (!reply.answered || reply.httpStatus == 200) {
    // An answer that arrived but cannot be read is lost like any other: the server may have acted.
    QString error = reply.failure;
    if (error.isEmpty() && !reply.data.is_object()) error = QStringLiteral("the reply is not a JSON object");
    const Json* cardsValue = error.isEmpty() ? JsonValues::firstPresent(reply.data, {"cards"}) : nullptr;
    if (cardsValue && !cardsValue->is_array()) error = QStringLiteral("\"cards\" is not a list");
    if (!error.isEmpty()) {
      DebugLog::write(kClassName, failedQuery, error);
      if (!reply.mayHaveBeenTaken) co_return ended ? signedOutReply(isVoice) : offlineReply(profile, isVoice);
      QCoro::Task<QString> reading = issuedNumberIn(wordsOf(reply), rawMessage, ReplyScrub::of(*this));
      const QString issued = co_await reading;
      QCoro::Task<ChatMessage> told =
          lostAnswerReply(std::move(chargesBefore), rawMessage, issued, isVoice, session, account, profile);
      co_return co_await told;
    }
  }
  // The server refused the session it came under, an answer like any other: the text may have been
  // carried out, and that account hears so at its next sign-in.
  if (reply.sessionRefused) co_return toldAfterItsSession(account, rawMessage, refusedSessionOutcome(), isVoice);
  if (reply.httpStatus != 200) {
    const ChatMessage refused = refusedReply(reply, profile, isVoice);
    if (ended) co_return toldAfterItsSession(account, rawMessage, refused.text, isVoice);
    co_return refused;
  }

  const Json& data = reply.data;
  // The reply text is taken out of the reply, not copied, and read as text on the worker: it can be
  // megabytes.
  Json replyText;
  if (const auto found = reply.data.find("reply"); found != reply.data.end()) replyText = std::move(*found);
  const bool answered = !replyText.is_null() && !(replyText.is_string() && replyText.get_ref<const std::string&>().empty());
  const Json* credits = JsonValues::objectAt(data, "credits");
  ProfileService& ledger = ProfileService::instance();

  if (!answered) {
    // Nothing was answered, so nothing is charged; the server's own figures are still kept. The
    // server may still have acted on it: what became of it is looked up like a lost answer.
    if (credits && !ended && !leftPlaceOf(profile)) co_await ledger.syncCreditsFromMap(*credits);
    QCoro::Task<QString> reading = issuedNumberIn(wordsOf(reply), rawMessage, ReplyScrub::of(*this));
    const QString issued = co_await reading;
    QCoro::Task<ChatMessage> told =
        lostAnswerReply(std::move(chargesBefore), rawMessage, issued, isVoice, session, account, profile);
    co_return co_await told;
  }
  // So is the card list: it can hold tens of thousands of rows.
  Json replyCards = Json::array();
  if (const auto found = reply.data.find("cards"); found != reply.data.end() && !found->is_null()) {
    replyCards = std::move(*found);
  }
  // The server's figures price the turn: it is an action only when the server says it charged one.
  const bool chargedAsAction = credits && CreditsLedger::chargesAnAction(*credits);
  if (!ended && !leftPlaceOf(profile)) {
    const qint64 cost = chargedAsAction ? CreditsLedger::kActionCost : CreditsLedger::kQuestionCost;
    const QString creditLabel =
        (chargedAsAction ? QStringLiteral("Acción ejecutada (-%1 cr.)")
         : IxaAgentText::containsAny(cleaned, {"grafico", "grafica", "graficar", "barras", "circular", "ranking", "curva"})
             ? QStringLiteral("Gráfico generado (-%1 cr.)")
             : QStringLiteral("Pregunta respondida (-%1 cr.)"))
            .arg(cost);
    if (credits) {
      co_await ledger.syncCreditsFromMap(*credits, cost, creditLabel);
    } else {
      co_await ledger.consumeCredits(cost, creditLabel);
    }
  }

  const Json* decisionValue = JsonValues::objectAt(data, "decision");
  const std::optional<QString> situation =
      decisionValue ? JsonValues::optionalText(*decisionValue, {"situation"}) : std::nullopt;
  const AiDecisionMetadata meta{situation.value_or(decision.situation)};
  auto toShape = std::make_shared<ReplyToShape>(ReplyToShape{std::move(replyText), std::move(replyCards), question, decision.title,
                                                             meta, profile, ReplyScrub::of(*this), Clock::instance().nowMs()});
  QFuture<std::shared_ptr<ShapedReply>> shaping = shapeOnWorker(std::move(toShape));
  const std::shared_ptr<ShapedReply> shaped = co_await shaping;
  if (shaped->failure) {
    DebugLog::write(kClassName, failedQuery, *shaped->failure);
    co_return SessionEpoch::current() != session ? signedOutReply(isVoice) : offlineReply(profile, isVoice);
  }
  // Signed out, or signed in anew, before the reply was shaped: it joins no conversation.
  if (SessionEpoch::current() != session)
    co_return toldAfterItsSession(account, rawMessage, shaped->text, isVoice);
  if (shaped->cardsWarning) DebugLog::write(kClassName, QStringLiteral("Aviso parseando tarjetas"), *shaped->cardsWarning);
  if (shaped->cardsRead) IxaAgentReply::giveFreshIds(shaped->cards);
  knownDocuments.note(shaped->documents);
  if (!leftPlaceOf(profile)) _appendHistoryTurnText(rawMessage, std::move(shaped->historyText));

  ChatMessage message = assistantMessage(shaped->text, shaped->spoken, isVoice, meta);
  message.cards = std::move(shaped->cards);
  message.chargedAsAction = chargedAsAction;
  message.chargedAsQuestion = credits && CreditsLedger::chargesAQuestion(*credits);
  co_return message;
}
