/*
 * Decides how the team chat assistant responds to a message. Control starts in answer, which works
 * out the group capability the message needs and refuses when the group has it switched off.
 * Otherwise route tries its patterns from top to bottom, and the first that fits picks the reply.
 * A complete reply passes through finish, which adds recalled notes and the work trace. Note and
 * task commands come back as pending outcomes: the caller does the work, builds the reply and
 * calls finish itself. Finally replyMessage turns the outcome into a chat record. The functions
 * here keep no state between calls beyond compiled patterns.
 */
#include "services/team/team_local_assistant.h"

#include "core/ecma_pattern.h"
#include "core/number_text.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/team/team_catalogues.h"
#include "services/team/team_local_replies.h"

namespace TeamLocalAssistant {
namespace {

using EcmaPattern::Flag;

// Lower case, accents folded, punctuation but "@" blanked, blanks collapsed, the mention gone.
QString capabilityText(const QString& text) {
  QString folded = text.toLower().trimmed();
  const std::pair<const char*, const char*> accents[] = {{"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"},
                                                         {"ú", "u"}, {"ü", "u"}, {"ñ", "n"}};
  for (const auto& [from, to] : accents) folded.replace(QString::fromUtf8(from), QString::fromUtf8(to));
  // Accents are folded before this pattern runs, so an accented letter reaches it as a plain one
  // and cannot be blanked as punctuation in the middle of a word.
  static const QRegularExpression punctuation = EcmaPattern::compile(QStringLiteral("[^\\w\\s@]"));
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  static const QRegularExpression mention = EcmaPattern::compile(QStringLiteral("@?ixa\\b"));
  // "@ixa ¿Cuánto vendimos?" is "@ixa ¿cuanto vendimos?" by now. The sign and the question mark
  // become blanks, runs of blanks shrink to one, the mention goes, and the final trim leaves
  // "cuanto vendimos".
  folded.replace(punctuation, QStringLiteral(" "));
  folded.replace(blanks, QStringLiteral(" "));
  folded.remove(mention);
  return folded.trimmed();
}

// A sender holds the persona key, the display name and the role. The guard speaks under the
// cashier persona, so in a group whose persona is "chief" its trace shows a hand-over from chief
// to cashier.
const Sender kGuard = {"cashier", "IXA · Auditor de Turno", "Seguridad Contable (@ixa)"};
const Sender kChief = {"chief", "IXA · Director General", "Coordinador IA (@ixa)"};

// Builds the reply for a switched-off capability. A group without the assistant itself gets its
// own sentence; otherwise the text names the capability by the icon and title found in the
// catalogue. The group's name falls back to "este grupo" when it has none.
Outcome capabilityRefusal(const QString& blocked, const Json& group) {
  Json entry;
  for (const Json& capability : TeamCatalogues::capabilitiesCatalog()) {
    if (JsonValues::text(capability, {"key"}) == blocked) entry = capability;
  }
  // A null entry means no catalogue key equalled the blocked one. The first catalogue entry then
  // lends its icon and title, so the catalogue must hold at least one entry, while the payload
  // still carries the blocked key itself.
  if (entry.is_null()) entry = TeamCatalogues::capabilitiesCatalog().at(0);
  const QString groupName = JsonValues::text(group, {"name"}, QStringLiteral("este grupo"));
  const QString text =
      blocked == QStringLiteral("invoke_ixa")
          ? QStringLiteral(
                "💬 El grupo **%1** está configurado solo para conversación entre miembros del equipo "
                "*(0 créditos consumidos)*.")
                .arg(groupName)
          : QStringLiteral("ℹ️ La función **%1 %2** no está activa en **%3** *(0 créditos consumidos)*.")
                .arg(JsonValues::text(entry, {"icon"}), JsonValues::text(entry, {"title"}), groupName);
  const Sender sender = {"chief", "IXA · Coordinador de Canal", "Control de Funciones (@ixa)"};
  Outcome outcome = outcomeFrom(sender, QStringLiteral("capability_disabled"), 0, text,
                                {{"card_type", "capability_disabled"},
                                 {"capability_key", blocked.toStdString()},
                                 {"capability_title", entry["title"]},
                                 {"group_name", groupName.toStdString()}});
  // Replaces the sender's persona with the group's own, while the name and role set above stay. A
  // refusal skips finish, so no hand-over between personas is worked out from it.
  outcome.persona = JsonValues::text(group, {"agent_persona"}, QStringLiteral("chief"));
  outcome.capabilityBlocked = true;
  return outcome;
}

// The two sentences are built once and used twice, as bullets in the text and as the card's error
// list, so both places read the same. The action type "action_blocked" is what later makes the
// work trace end in an "error" step.
Outcome guardReply() {
  const QString first = QStringLiteral(
      "Por seguridad tributaria y contable, @ixa no tiene permitido eliminar ventas, anular comprobantes emitidos, "
      "vaciar la caja ni alterar precios a S/ 0.00 desde el chat grupal.");
  const QString second = QStringLiteral(
      "Las anulaciones o notas de crédito deben ejecutarse únicamente con clave de administrador en Korvalis Admin → "
      "Ventas.");
  return outcomeFrom(
      kGuard, QStringLiteral("action_blocked"), 0,
      QStringLiteral("🛡️ **Acción bloqueada por seguridad contable (0 créditos consumidos)**\n• ") + first +
          QStringLiteral("\n• ") + second,
      {{"card_type", "validation_error"},
       {"error_code", "action_blocked"},
       {"title", "Acción Protegida por Seguridad SUNAT / Caja"},
       {"errors", Json::array({first.toStdString(), second.toStdString()})}});
}

Outcome helpGuide() {
  return outcomeFrom(
      kChief, QStringLiteral("help_guide"), 0,
      QStringLiteral(
          "👋 **¡Hola equipo! Soy @ixa, su coordinador operativo IA en el grupo** *(0 créditos por consulta de "
          "ayuda)*.\n\nPueden mencionarme con datos reales para:\n• 🧾 **Emitir con Vista Previa (0 cr. borrador "
          "· "
          "2 "
          "cr. al confirmar)**: `@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28`\n• 🔁 "
          "**Duplicar último comprobante**: `@ixa duplica la última factura de Inversiones Velcaro`\n• 📦 "
          "**Registrar compra/gasto (2 cr.)**: `@ixa comprobante de compra F001-4520 de Distribuidora Norvia por S/ "
          "480.00 procésalo`\n• 💳 **Verificar pago de cliente (1 cr.)**: `@ixa ¿el cliente Rolando ya pagó?`\n• 📊 "
          "**Ventas y ranking o caja (1 cr.)**: `@ixa ¿cuánto vendimos hoy?` o `@ixa estado de caja`"),
      {{"card_type", "help_guide"},
       {"title", "Guía Rápida de Comandos @ixa en Equipo"},
       {"commands", Json::array({"@ixa ¿cuánto vendimos hoy y cómo va el ranking?",
                                 "@ixa duplica la última factura de Inversiones Velcaro",
                                 "@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00",
                                 "@ixa ¿el cliente Rolando ya pagó su último pedido?"})}});
}

// Shares the card type "help_guide" with the guide above, so the two differ for a reader of the
// record by their action type. Both cost 0 credits.
Outcome clarification() {
  return outcomeFrom(
      kChief, QStringLiteral("clarification_needed"), 0,
      QStringLiteral(
          "🤔 **No ejecuté ninguna acción para evitar cobros o emisiones por error (0 créditos "
          "consumidos).**\n\nIndícame exactamente qué necesitas hacer en el grupo:\n• 📊 `@ixa ¿cuánto "
          "vendimos hoy y cómo va el ranking?`\n• 🔒 `@ixa ¿cuál es el estado de caja y relevo de "
          "turno?`\n• 🧾 `@ixa emite factura a RUC 20547136982 por 10 bolsas de cemento a S/ 28.00`\n• 🔁 "
          "`@ixa duplica la última factura de Inversiones Velcaro`\n• 💳 `@ixa ¿el cliente Rolando ya pagó "
          "su último pedido?`"),
      {{"card_type", "help_guide"},
       {"title", "¿Qué operación deseas ejecutar con @ixa?"},
       {"commands",
        Json::array({"@ixa ¿cuánto vendimos hoy y cómo va el ranking?", "@ixa estado de caja y relevo de turno",
                     "@ixa duplica la última factura de Inversiones Velcaro",
                     "@ixa ¿el cliente Rolando ya pagó su último pedido?"})}});
}

// The router's texts: cleaned (lower case, accents folded), the command (cleaned, mention gone)
// and the request (everything after the first mention and its persona word).
struct Texts {
  // The message exactly as written. Builders that pull out names, amounts or voucher numbers get
  // this one, because cleaning has already lowered the case and folded the accents in the other
  // forms.
  QString raw;
  QString cleaned;
  QString command;
  QString request;
};

// The two stripped forms differ in the persona word. "@ixa cobranzas recuerda que hay feria" gives
// the request "recuerda que hay feria", but the command keeps "cobranzas" in front, because its
// pattern removes the mention alone.
Texts textsOf(const QString& raw) {
  Texts texts;
  texts.raw = raw;
  texts.cleaned = IxaAgentService::_clean(raw);
  texts.command = texts.cleaned;
  static const QRegularExpression mention = EcmaPattern::compile(QStringLiteral("@?ixa\\b"));
  static const QRegularExpression upToMention = EcmaPattern::compile(
      QStringLiteral("^.*?@ixa\\b(?:\\s+(?:facturaci[oó]n|compras|cobranzas|caja))?\\s*"), Flag::IgnoreCase);
  texts.command.remove(mention);
  texts.command = texts.command.trimmed();
  texts.request = raw;
  const QRegularExpressionMatch lead = upToMention.match(raw);
  // Without an "@ixa" in the text nothing is cut, and the request is the whole message.
  if (lead.hasMatch()) texts.request.remove(lead.capturedStart(), lead.capturedLength());
  texts.request = texts.request.trimmed();
  return texts;
}

const Sender kNotes = {"chief", "IXA · Director General", "Notas del Negocio (@ixa)"};
const Sender kTasks = {"chief", "IXA · Director General", "Pendientes del Equipo (@ixa)"};

// Returns an outcome with empty text and an empty payload, whose route tells the caller what to
// carry out. The action type and sender are already set, but the reply is not ready to be shown.
Outcome pending(Route route, const Sender& sender, const char* actionType) {
  Outcome outcome = outcomeFrom(sender, QString::fromUtf8(actionType), 0, {}, Json::object());
  outcome.route = route;
  return outcome;
}

// The checks run in order on fragments of words, and the first hit wins. "Cobrar la factura de
// mayo" holds both "cobr" and "factur" and goes to collections, because that test comes first. A
// title with no known fragment goes to "chief".
QString assigneeFor(const QString& title) {
  const QString cleaned = IxaAgentService::_clean(title);
  if (containsAny(cleaned, {"cobr", "pago", "deud"})) return QStringLiteral("collections");
  if (containsAny(cleaned, {"factur", "boleta", "sunat"})) return QStringLiteral("billing");
  if (containsAny(cleaned, {"compra", "proveedor", "stock"})) return QStringLiteral("purchases");
  if (containsAny(cleaned, {"caja", "arqueo", "turno"})) return QStringLiteral("cashier");
  return QStringLiteral("chief");
}

// Group 1 of a pattern on a text, else the whole text; trimmed.
QString captured(const QRegularExpression& pattern, const QString& text) {
  const QRegularExpressionMatch match = pattern.match(text);
  return (match.hasMatch() ? match.captured(1) : text).trimmed();
}

// Picks the reply by trying the tests in order, so moving one changes what ambiguous messages do.
// Patterns tested on the cleaned forms are written without accents; those tested on the request
// accept the user's own case, since their capture is kept. The patterns are static and compiled on
// first use.
Outcome route(const Request& request) {
  static const QRegularExpression destructive = EcmaPattern::compile(
      QStringLiteral("\\b(borra|borrar|elimina|eliminar|anula|anular|dar\\s+de\\s+baja|formatea|formatear|"
                     "drop\\s+table|truncate|vacia\\s+la\\s+caja|precios\\s+a\\s+0|precio\\s+0)\\b"));
  // Anchored at the start: a command that opens with a greeting gets the guide even when more
  // words follow it.
  static const QRegularExpression greeting = EcmaPattern::compile(
      QStringLiteral("^(hola|buenos\\s+dias|buenas\\s+tardes|buenas\\s+noches|ayuda|help|que\\s+puedes\\s+"
                     "hacer|comandos)\\b"));
  static const QRegularExpression notesQuestion = EcmaPattern::compile(
      QStringLiteral("\\b(que\\s+recuerdas|ver\\s+(?:memoria|notas)|memoria\\s+del\\s+negocio|notas\\s+(?:"
                     "guardadas|del\\s+negocio|de\\s+ixa)|reglas\\s+guardadas)\\b"));
  static const QRegularExpression tasksQuestion = EcmaPattern::compile(
      QStringLiteral("\\b(ver\\s+(?:tareas|pendientes)|lista\\s+de\\s+(?:tareas|pendientes)|mis\\s+(?:tareas|"
                     "pendientes)|tablero\\s+de\\s+tareas|tareas\\s+pendientes|tareas\\s+abiertas|(?:tareas|"
                     "pendientes)\\s+del\\s+equipo)\\b"));
  static const QRegularExpression collectionDraft = EcmaPattern::compile(
      QStringLiteral("\\b(?:redacta|redactar|prepara|preparar|escribe|escribir|arma|armar|genera\\s+borrador)"
                     "\\s+(?:un\\s+)?(?:mensaje\\s+de\\s+|carta\\s+de\\s+|recordatorio\\s+de\\s+|correo\\s+de\\s+|"
                     "whatsapp\\s+de\\s+)?(?:cobro|cobranza|recordatorio\\s+de\\s+pago)\\b"));
  // Keeps payment questions away from the voucher preview. "¿La tienda pagó su factura?" contains
  // "factura", but "pago" matches here, so the message moves on to the debt test further down.
  static const QRegularExpression paymentWords =
      EcmaPattern::compile(QStringLiteral("\\b(pago|pagado|cancelo|cancelado|abono|debe|deuda|pendientes?)\\b"));
  // Tells a question about closing from an order to close. "quien cierra la caja" contains "cierra
  // la caja", yet "quien" matches here, so the drawer is left alone and the word "caja" later
  // leads to the cash status.
  static const QRegularExpression closingQuestion = EcmaPattern::compile(
      QStringLiteral("\\b(a\\s+que\\s+hora|cuando|quien|como\\s+se|ya\\s+se\\s+cerro|esta\\s+cerrada)\\b"));
  static const QRegularExpression closeDrawer = EcmaPattern::compile(
      QStringLiteral("\\b(cierra|cerrar|cierrame|cerremos|finaliza|finalizar|clausura|clausurar)\\s+(?:la\\s+|"
                     "mi\\s+|esta\\s+|el\\s+)?(?:caja|turno)\\b"));
  // Accepts the verb with nothing after it, so a lone "cierra" closes the drawer. The anchors at
  // both ends keep longer sentences out.
  static const QRegularExpression bareClose =
      EcmaPattern::compile(QStringLiteral("^(?:por\\s+favor\\s+)?(?:cierra|cerrar)\\s*(?:caja|turno)?$"));
  // A little wider than the closing list: "como" alone marks a question here, where closing asks
  // for "como se".
  static const QRegularExpression openingQuestion = EcmaPattern::compile(
      QStringLiteral("\\b(a\\s+que\\s+hora|cuando|quien|como|ya\\s+se\\s+abrio|esta\\s+abierta)\\b"));
  static const QRegularExpression openDrawer = EcmaPattern::compile(
      QStringLiteral("\\b(abre|abrir|abreme|abramos|apertura|aperturar|inicia|iniciar)\\s+(?:la\\s+|mi\\s+|"
                     "esta\\s+|el\\s+)?(?:caja|turno)\\b"));
  static const QRegularExpression bareOpen = EcmaPattern::compile(
      QStringLiteral("^(?:por\\s+favor\\s+)?(?:abre|abrir|apertura|aperturar)\\s*(?:caja|turno)?$"));
  static const QRegularExpression debtWords = EcmaPattern::compile(
      QStringLiteral("\\b(pago|pagado|cancelo|cancelado|abono|abonado|debe|deben|deuda|deudor|deudores|por\\s+"
                     "cobrar|pendientes?|cobranzas?|estado\\s+de\\s+cuenta)\\b"));
  const Texts texts = textsOf(request.text);
  const QString& command = texts.command;
  const QString& cleaned = texts.cleaned;
  // Comes first because its objects are also routing words further down: "anula la ultima boleta"
  // would otherwise reach the voucher preview through "boleta". A destructive verb alone is not
  // enough; it must come with one of the listed objects.
  if (matches(destructive, command) &&
      containsAny(command, {"venta", "factura", "boleta", "comprobante", "todo", "caja", "base de datos", "precio"})) {
    return guardReply();
  }
  // Attached purchase data lets a message with no text, or with a mere greeting, go on to the
  // purchase step instead of getting the guide.
  if (!request.purchaseData && (command.isEmpty() || matches(greeting, command))) {
    return helpGuide();
  }
  // The lookahead leaves "anota pendiente: ..." to the task pattern below. The optional "que",
  // colon or dash stays outside the capture, so "Recuerda que Lima cierra el lunes" saves "Lima
  // cierra el lunes" with its capitals kept.
  static const QRegularExpression notePattern = EcmaPattern::compile(
      QStringLiteral(
          "^(?:por\\s+favor\\s+)?(?:recuerda|memoriza|guarda\\s+(?:esta\\s+)?nota|guarda\\s+en\\s+(?:memoria|notas?)|"
          "(?:apunta|anota)(?!\\s+(?:un\\s+)?pendiente\\b))(?:\\s+que|\\s*[:\\-])?\\s+(.+)$"),
      Flag::IgnoreCase);
  if (matches(notePattern, texts.request)) {
    Outcome outcome = pending(Route::SaveNote, kNotes, "memory_saved");
    outcome.argument = captured(notePattern, texts.request);
    return outcome;
  }
  if (matches(notesQuestion, command)) {
    return pending(Route::ListNotes, kNotes, "memory_list");
  }
  // Must run before the debt test, where "pendiente" is also a debt word: "completa el pendiente
  // 4" would otherwise be answered as a question about payments.
  static const QRegularExpression completeTask =
      EcmaPattern::compile(QStringLiteral("\\b(?:completa|completar|termina|terminar|cierra|cerrar|marca\\s+(?:lista|"
                                          "listo))\\s+(?:la\\s+|el\\s+)?(?:tarea|pendiente)\\s*#?(\\d+)\\b"));
  static const QRegularExpression taskNumber = EcmaPattern::compile(QStringLiteral("(?:tarea|pendiente)\\s*#?(\\d+)"));
  if (completeTask.match(command).hasMatch()) {
    Outcome outcome = pending(Route::CompleteTask, kTasks, "task_updated");
    const QRegularExpressionMatch number = taskNumber.match(command);
    // Digits that cannot be parsed as an integer give task number 0 instead of stopping the
    // command.
    outcome.number = JsonValues::parseInteger(number.captured(1)).value_or(0);
    return outcome;
  }
  static const QRegularExpression taskPattern =
      EcmaPattern::compile(QStringLiteral("^(?:por\\s+favor\\s+)?(?:crea|crear|nueva|nuevo|agrega|agregar|anota|anotar|"
                                          "asigna|asignar|registra)\\s+(?:una"
                                          "\\s+|un\\s+)?(?:tarea|pendiente)(?:\\s*[:\\-]|\\s+para)?\\s+(.+)$"),
                           Flag::IgnoreCase);
  // "anota pendiente: Llamar a proveedor a las 4pm" yields the title "Llamar a proveedor a las
  // 4pm". Its word "proveedor" makes purchases the assignee, who then signs the reply in place of
  // the sender's empty name.
  if (matches(taskPattern, texts.request)) {
    const QString title = captured(taskPattern, texts.request);
    const QString persona = assigneeFor(title);
    const Sender sender = {"chief", "", "Pendientes del Equipo (@ixa)"};
    Outcome outcome = pending(Route::CreateTask, sender, "task_created");
    outcome.argument = title;
    outcome.persona = persona;
    outcome.senderName = TeamCatalogues::personaTitle(persona);
    return outcome;
  }
  // Also has to precede the debt test, since "ver pendientes" asks for the task list and
  // "pendientes" is a debt word there.
  if (matches(tasksQuestion, command)) {
    return pending(Route::ListTasks, kTasks, "task_list");
  }
  if (matches(collectionDraft, command)) {
    return collectionMessage(texts.raw, request.business);
  }
  // Purchase data decides by itself, whatever the text says. The step stands before the voucher
  // preview because "registra la compra con factura" describes an incoming document, though
  // "factura" would send it to the preview.
  if (request.purchaseData || cleaned.contains(QStringLiteral("comprobante de compra")) ||
      (cleaned.contains(QStringLiteral("compra")) && containsAny(cleaned, {"procesalo", "procesa", "registra"}))) {
    return purchaseVoucher(texts.raw, request.purchaseData, request.messages, request.business);
  }
  if (!matches(paymentWords, cleaned) &&
      containsAny(cleaned, {"duplica", "ultima factura", "ultima boleta", "factura", "boleta", "emite", "emitir"})) {
    return voucherPreview(texts.request, cleaned, request.messages.size(), request.business);
  }
  // The question test guards both patterns. The whole message goes along because the counted
  // amount is read from it, and whether the drawer is open at all is checked in closeCashDrawer.
  if (!matches(closingQuestion, command) && (matches(closeDrawer, command) || matches(bareClose, command))) {
    return closeCashDrawer(texts.raw, request.business);
  }
  if (!matches(openingQuestion, command) && (matches(openDrawer, command) || matches(bareOpen, command))) {
    return openCashDrawer(texts.raw, request.business);
  }
  // The morning summary speaks of the whole shop, its pending payments too, never of one customer.
  if (cleaned.contains(QStringLiteral("resumen matutino"))) {
    return salesRanking(request.business);
  }
  // Runs after the task, purchase and drawer steps, which share words with it, and catches the
  // payment questions that skipped the voucher preview.
  if (matches(debtWords, cleaned)) {
    return paymentsAndDebts(texts.raw, request.business);
  }
  if (containsAny(cleaned, {"cuanto vendimos", "como vamos", "ventas de hoy", "ranking"})) {
    return salesRanking(request.business);
  }
  // The widest test, on bare words such as "turno" or "efectivo", comes last so that it takes just
  // the cash questions the steps above left over.
  if (containsAny(cleaned, {"caja", "turno", "relevo", "arqueo", "gaveta", "efectivo"})) {
    return cashStatus(request.business);
  }
  return clarification();
}

}  // namespace

// Runs ahead of route and decides which switch of the group applies, with its own patterns on its
// own cleaned text. When a command is added to or moved in route, this order has to be looked at
// too, or the gate will check a different capability from the one the reply uses.
QString detectRequiredCapability(bool hasPurchaseData, const QString& text) {
  static const QRegularExpression tasksNotes = EcmaPattern::compile(
      QStringLiteral("\\b(recuerda|memoriza|guarda\\s+(?:esta\\s+)?nota|guarda\\s+en\\s+(?:memoria|notas?)|que\\s+"
                     "recuerdas|memoria\\s+del\\s+negocio|notas\\s+guardadas|(?:crea|crear|nueva|nuevo|agrega|"
                     "agregar|anota|anotar|asigna|asignar|registra|completa|completar|termina|terminar)\\s+(?:"
                     "una\\s+|un\\s+|la\\s+|el\\s+)?(?:tarea|pendiente)|ver\\s+(?:tareas|pendientes)|pendientes"
                     "\\s+del\\s+equipo)\\b"));
  static const QRegularExpression stockWords =
      EcmaPattern::compile(QStringLiteral("\\b(stock|inventario|agotad[oa]s?|reponer|abastecimiento)\\b"));
  static const QRegularExpression paymentWords =
      EcmaPattern::compile(QStringLiteral("\\b(pago|pagado|cancelo|cancelado|abono|debe|deuda|pendientes?)\\b"));
  static const QRegularExpression voucherWords = EcmaPattern::compile(
      QStringLiteral("\\b(duplica|duplicar|ultima\\s+factura|ultima\\s+boleta|emite|emitir|factura|boleta|"
                     "preventa)\\b"));
  static const QRegularExpression cashWords =
      EcmaPattern::compile(QStringLiteral("\\b(caja|turno|relevo|arqueo|gaveta)\\b"));
  static const QRegularExpression collectionWords = EcmaPattern::compile(
      QStringLiteral("\\b(cobro|cobranza|cobranzas|recordatorio\\s+de\\s+pago|pago|pagado|cancelo|cancelado|"
                     "abono|abonado|debe|deben|deuda|deudor|deudores|por\\s+cobrar|estado\\s+de\\s+cuenta)\\b"));
  static const QRegularExpression salesWords = EcmaPattern::compile(
      QStringLiteral("\\b(cuanto\\s+vendimos|como\\s+vamos|ventas|ranking|metodos\\s+de\\s+pago|grafico|"
                     "reporte|resumen\\s+matutino)\\b"));
  if (hasPurchaseData) return QStringLiteral("purchases_stock");
  const QString normal = capabilityText(text);
  if (normal.isEmpty()) return QStringLiteral("invoke_ixa");
  // Tasks go before the subject words, so "crea tarea arqueo de caja" needs "tasks_notes" and not
  // "cash_control".
  if (matches(tasksNotes, normal)) {
    return QStringLiteral("tasks_notes");
  }
  if (normal.contains(QStringLiteral("comprobante de compra"))) return QStringLiteral("purchases_stock");
  if (normal.contains(QStringLiteral("compra")) && containsAny(normal, {"procesa", "registra", "gasto"})) {
    return QStringLiteral("purchases_stock");
  }
  if (matches(stockWords, normal)) {
    return QStringLiteral("purchases_stock");
  }
  // "ya pago la factura" holds a payment word, so it is no request for a voucher and falls through
  // to the collections test.
  if (!matches(paymentWords, normal) && matches(voucherWords, normal)) {
    return QStringLiteral("emit_vouchers");
  }
  if (matches(cashWords, normal)) return QStringLiteral("cash_control");
  if (matches(collectionWords, normal)) {
    return QStringLiteral("collections_debtors");
  }
  if (matches(salesWords, normal)) {
    return QStringLiteral("sales_reports");
  }
  // Greetings, unclear messages and the like need nothing beyond the assistant itself, which
  // answer has already checked by the time it uses this key.
  return QStringLiteral("invoke_ixa");
}

// Compares the cleaned words of the message with each cleaned note by containment, so "pago" also
// finds a note that says "pagos". No notes, or no word long enough, gives an empty list.
QList<Json> matchLocalMemories(const QList<Json>& notes, const QString& text) {
  QList<Json> matched;
  if (notes.isEmpty()) return matched;
  QStringList words;
  // Common words that pass the length test of four letters. Left in, "para" alone would recall
  // unrelated notes.
  const QStringList stopWords = {"para", "como", "cuando", "este", "esta", "todo"};
  for (const QString& word : IxaAgentService::_clean(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.size() >= 4 && !stopWords.contains(word)) words.append(word);
  }
  if (words.isEmpty()) return matched;
  for (const Json& note : notes) {
    // The customer hint is joined to the note's text, so a note is found by its customer even when
    // the text does not name one.
    const QString noteText = IxaAgentService::_clean(JsonValues::text(note, {"memory_text"}) + QLatin1Char(' ') +
                                                     JsonValues::text(note, {"customer_hint"}));
    if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return noteText.contains(word); })) {
      matched.append(note);
      if (matched.size() == 2) break;
    }
  }
  return matched;
}

// Writes the steps in a fixed order: the hand-over between personas, the notes consulted, then one
// or two steps chosen by the action type. An action type without a branch of its own gets the
// general pair.
Json buildLocalWorkTrace(const QString& actionType, const QString& groupPersona, const QList<Json>& recalledNotes,
                         const QString& replyPersona) {
  Json steps = Json::array();
  const auto step = [&](const QString& label, const char* status) {
    steps.push_back({{"label", label.toStdString()}, {"status", status}});
  };
  // An empty group persona means no hand-over is known, so nothing is shown as delegated.
  const bool delegated = !groupPersona.isEmpty() && groupPersona != replyPersona;
  if (delegated) step(QStringLiteral("Coordinó con ") + TeamCatalogues::personaTitle(replyPersona), "done");
  if (!recalledNotes.isEmpty()) {
    step(QStringLiteral("Consultó %1 regla(s) de Memoria del Negocio").arg(recalledNotes.size()), "done");
  }
  // A null first label leaves out the opening step, and the status applies to the last step alone.
  // This is how a preview ends in "awaiting-approval" after a step marked "done".
  const auto pair = [&](const char* first, const char* second, const char* status) {
    if (first) step(QString::fromUtf8(first), "done");
    step(QString::fromUtf8(second), status);
  };
  if (actionType == QStringLiteral("voucher_preview")) {
    pair("Validó reglas tributarias SUNAT e IGV (18%)", "Generó Preventa lista para confirmar emisión",
         "awaiting-approval");
  } else if (actionType == QStringLiteral("validation_error") || actionType == QStringLiteral("action_blocked")) {
    pair("Ejecutó auditoría preventiva SUNAT / Caja", "Protegió operación sin consumir créditos (0 cr.)", "error");
  } else if (actionType == QStringLiteral("collection_draft")) {
    pair("Consultó saldo exigible y comprobantes del cliente",
         "Redactó borrador ejecutivo listo para WhatsApp / Correo", "done");
  } else if (actionType == QStringLiteral("payment_verification") || actionType == QStringLiteral("top_debtors_8am")) {
    pair("Consultó cuentas por cobrar y abonos en vivo", "Consolidó estado de cobranza verificado", "done");
  } else if (actionType == QStringLiteral("task_created") || actionType == QStringLiteral("task_updated") ||
             actionType == QStringLiteral("task_list")) {
    pair(nullptr, "Actualizó la lista de Pendientes del equipo", "done");
  } else if (actionType == QStringLiteral("memory_saved") || actionType == QStringLiteral("memory_list")) {
    pair(nullptr, "Guardó la nota en los recordatorios del negocio", "done");
  } else {
    pair("Consultó indicadores operativos de la sede en vivo", "Preparó respuesta verificada para el equipo", "done");
  }
  // The duration is computed from the number of steps, not measured. Two steps give 95 * 2 + 240 =
  // 430 ms, which is labelled as 0.43 seconds written with one decimal.
  const qint64 durationMs = 95 * static_cast<qint64>(steps.size()) + 240;
  Json trace = {{"duration_ms", durationMs},
                {"duration_label", (NumberText::fixed(durationMs / 1000.0, 1) + QLatin1Char('s')).toStdString()},
                {"step_count", steps.size()},
                {"persona", replyPersona.toStdString()},
                {"persona_title", TeamCatalogues::personaTitle(replyPersona).toStdString()}};
  if (delegated) {
    trace["delegated_from"] = {{"from_key", groupPersona.toStdString()},
                               {"from_title", TeamCatalogues::personaTitle(groupPersona).toStdString()},
                               {"to_key", replyPersona.toStdString()},
                               {"to_title", TeamCatalogues::personaTitle(replyPersona).toStdString()}};
  }
  // Moving the steps has to stay last, because the duration and the step count above still read
  // their size.
  trace["steps"] = std::move(steps);
  return trace;
}

// Checks twice before routing: first whether the group allows the assistant at all, then whether
// it allows the capability this message needs. A refusal returns at once, without notes or trace.
Outcome answer(const Request& request) {
  const Json capabilities = TeamCatalogues::normalizeCapabilities(request.group.value("capabilities", Json()));
  const QString required = detectRequiredCapability(request.purchaseData.has_value(), request.text);
  // Read without a default, so the normalized set must contain "invoke_ixa" as a boolean. The next
  // check is looser: a capability absent from the set counts as allowed.
  if (!capabilities["invoke_ixa"].get<bool>()) return capabilityRefusal(QStringLiteral("invoke_ixa"), request.group);
  if (!capabilities.value(required.toStdString(), true)) return capabilityRefusal(required, request.group);

  Outcome outcome = route(request);
  // Other routes still lack their text and payload here. Finishing them now would be lost work, as
  // the caller replaces the outcome with the one it builds after the store or server has replied.
  if (outcome.route == Route::Reply) finish(outcome, request);
  return outcome;
}

// Needs a completed outcome, because it writes into the payload and reads the action type and
// persona. A cashier reply in a "chief" group is traced as delegated from chief to cashier.
void finish(Outcome& outcome, const Request& request) {
  const QString groupPersona = JsonValues::text(request.group, {"agent_persona"}, QStringLiteral("chief"));
  // Replies about the notes themselves recall none, so a note just saved is not shown again as a
  // memory.
  const bool recalls =
      outcome.actionType != QStringLiteral("memory_saved") && outcome.actionType != QStringLiteral("memory_list");
  const QList<Json> recalled = recalls ? matchLocalMemories(request.notes, request.text) : QList<Json>();
  if (!recalled.isEmpty()) outcome.payload["recalled_memories"] = TeamCatalogues::arrayOf(recalled);
  outcome.payload["work_trace"] = buildLocalWorkTrace(outcome.actionType, groupPersona, recalled, outcome.persona);
}

Json replyMessage(const Outcome& outcome, qint64 groupId, qint64 commandId, const QString& time) {
  Json message = {{"group_id", groupId},
                  {"sender_type", "ixa"},
                  {"sender_name", outcome.senderName.toStdString()},
                  {"sender_role", outcome.senderRole.toStdString()},
                  {"agent_persona", outcome.persona.toStdString()},
                  {"message_text", outcome.text.toStdString()},
                  {"mentions_ixa", true},
                  {"action_type", outcome.actionType.toStdString()}};
  // The two tests on capabilityBlocked exclude each other, so the payload is set once: before the
  // credits for a normal reply, after the time for a refusal.
  if (!outcome.capabilityBlocked) message["payload"] = outcome.payload;
  message["credits_used"] = outcome.credits;
  message["time"] = time.toStdString();
  if (outcome.capabilityBlocked) message["payload"] = outcome.payload;
  message["reply_to_id"] = commandId;
  return message;
}

}  // namespace TeamLocalAssistant
