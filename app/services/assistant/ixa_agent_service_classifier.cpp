/*
 * Sorts a user message into one situation, with the mascot state, emotion and title that go with
 * it. The message is first folded to plain lower-case words, and a second copy also loses its
 * opening courtesies. The rules then run from top to bottom and the first match returns, so their
 * order is part of the logic: narrow phrases must stand before the broad words they contain. Most
 * tests are plain substring searches on the folded text, so keywords have to be written in lower
 * case and without accents.
 */
#include "core/ecma_pattern.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_text.h"

#include <initializer_list>

namespace {


bool has(const QString& text, const char* key) { return text.contains(QString::fromUtf8(key)); }

// Compares the whole text, unlike the substring tests, so a greeting counts only when nothing else
// was said.
bool equalsAny(const QString& text, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (text == QString::fromUtf8(key)) return true;
  }
  return false;
}

AiDecision decision(const char* situation, MascotState state, const char* emotion, const char* title) {
  return AiDecision{QString::fromUtf8(situation), state, QString::fromUtf8(emotion), QString::fromUtf8(title)};
}

// Title and urgency are chosen separately. "no tengo stock de lo que no se vende" gets the title
// for products without sales, because that test comes first, yet still raises the alert state
// because "no tengo" marks it out of stock.
AiDecision stockDecision(const QString& c) {
  const bool outOfStock = IxaAgentText::containsAny(c, {"sin stock", "no tengo", "no hay", "agotad", "en cero"});
  const bool runningLow = IxaAgentText::containsAny(c, {"acabando", "bajo stock", "stock bajo", "critico", "por agotarse"});
  const bool notSelling = IxaAgentText::containsAny(c, {"no se vend", "sin vender", "no vendi", "no salio", "menos vendido"});
  const bool urgent = outOfStock || runningLow;
  const char* title = notSelling   ? "Productos Sin Ventas"
                      : outOfStock ? "Productos Sin Stock"
                      : runningLow ? "Productos con Stock Bajo"
                                   : "Inventario del Establecimiento";
  return decision("stock", urgent ? MascotState::alert : MascotState::speaking, urgent ? "urgent" : "happy",
                  title);
}

// Issue verbs as whole words; the rules deliberately use plain substrings everywhere else.
bool hasEmissionRequest(const QString& c) {
  // Whole words matter here: as a substring, "genera" would match "generales", and "datos
  // generales de la factura" would pass for a request to issue one.
  static const QRegularExpression verbs = EcmaPattern::compile(QStringLiteral("\\b(?:emitir|emite|genera|generar|crea|crear|haz|hacer|cotiza|cotizar)\\b"));
  // The trailing space requires a following word, as in "que sea una boleta", since cleaned text
  // never ends in a space.
  const bool asksToMake = verbs.match(c).hasMatch() || has(c, "que sea una ");
  return asksToMake &&
         IxaAgentText::containsAny(c, {"boleta", "factura", "nota de venta", "cotizacion", "proforma", "presupuesto", "comprobante"});
}

}  // namespace

// Folds text into the form the keyword rules expect: "¿Cuánto vendí HOY?" becomes "cuanto vendi
// hoy". Other characters turn into spaces instead of vanishing, so "yape/plin" stays two words.
QString IxaAgentService::_clean(const QString& text) {
  QString folded = text.toLower().trimmed();
  // Lower-case forms suffice because toLower has already run. A letter missing from this table and
  // outside a-z would be blanked below and split its word in two.
  static const std::pair<QChar, QChar> plain[] = {
      {QChar(0x00E1), QLatin1Char('a')}, {QChar(0x00E9), QLatin1Char('e')}, {QChar(0x00ED), QLatin1Char('i')},
      {QChar(0x00F3), QLatin1Char('o')}, {QChar(0x00FA), QLatin1Char('u')}, {QChar(0x00FC), QLatin1Char('u')},
      {QChar(0x00F1), QLatin1Char('n')},
  };
  for (const auto& [accented, letter] : plain) folded.replace(accented, letter);
  for (QChar& ch : folded) {
    const char16_t unit = ch.unicode();
    // Tabs and line breaks are kept at this point because the whitespace pattern below merges them
    // with the spaces.
    const bool kept = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_' ||
                      unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    if (!kept) ch = QLatin1Char(' ');
  }
  static const QRegularExpression blanks = EcmaPattern::compile(QStringLiteral("\\s+"));
  return folded.replace(blanks, QStringLiteral(" ")).trimmed();
}

// Makes one pass over the list and strips a phrase when it opens what is left, so several can go
// in turn: "hola ixa por favor dime mis ventas" ends as "mis ventas". Longer forms stand before
// their shorter beginnings, or "hola" would leave "ixa" behind. A phrase listed earlier is not
// tried again: after "dime" is removed, a following "por favor" stays.
QString IxaAgentService::_extractCoreIntent(const QString& text) {
  static const char* const courtesy[] = {
      "hola ixa",      "hola",          "buenos dias ixa", "buenos dias",     "buenas tardes ixa",
      "buenas tardes", "buenas noches ixa", "buenas noches", "que tal ixa",   "que tal",
      "oye ixa",       "oye",           "ixa dime",        "ixa",             "por favor",
      "disculpa",      "puedes decirme", "dime",           "quisiera saber",  "quiero saber",
      "me puedes decir", "sabes",       "necesito saber",  "aver",            "a ver",
  };
  QString rest = _clean(text);
  for (const char* phrase : courtesy) {
    // The added space stops a phrase from matching the start of a longer word. It also leaves a
    // message that is just "hola" whole, which the greeting rule at the end of decideSituation
    // relies on.
    const QString lead = QString::fromUtf8(phrase) + QLatin1Char(' ');
    if (rest.startsWith(lead)) rest = rest.mid(lead.size()).trimmed();
  }
  return rest;
}

// Tests two forms of the message: c is the full cleaned text, r the same without its opening
// courtesies. Moving a rule changes the result for messages that match more than one, so check the
// later rules for overlapping keywords before reordering or adding words.
AiDecision IxaAgentService::decideSituation(const QString& text) {
  const QString c = _clean(text);
  const QString r = _extractCoreIntent(text);

  if (IxaAgentText::containsAny(c, {"quien eres", "como te llamas", "que eres", "presentate", "identificate", "quien es ixa",
                 "que es ixa", "que haces", "para que sirves", "que puedes hacer", "que sabes hacer",
                 "que significa ixa", "siglas", "intelligent executive", "por que te llamas ixa", "forma de hoja",
                 "hoja verde", "por que eres una hoja"})) {
    return decision("identity", MascotState::greeting, "happy", "IXA • Intelligent eXecutive Advisor");
  }
  // Asks for an overview across methods, so "yape" counts only together with "plin" or "efectivo".
  // "pagos de hoy" also lands here, while "debo" or "proveedor" blocks that last test and leaves
  // money owed to the payables rule, unless an earlier alternative matched.
  const bool paymentMethods =
      IxaAgentText::containsAny(c, {"metodo", "forma de pago", "formas de pago", "medio de pago", "medios de pago", "canal de pago",
                 "canales de pago"}) ||
      (has(c, "yape") && IxaAgentText::containsAny(c, {"plin", "efectivo"})) ||
      (has(r, "pago") && IxaAgentText::containsAny(r, {"todos", "general", "resumen", "desglose", "tipo", "tipos", "forma", "formas"})) ||
      (has(r, "pago") && has(r, "hoy") && !IxaAgentText::containsAny(r, {"debo", "proveedor"}));
  if (paymentMethods) return decision("metodos_pago", MascotState::analyzing, "happy", "Matriz de Métodos de Pago");
  // Must follow the overview rule, which would otherwise never see "yape y plin".
  if (has(c, "plin")) return decision("plin", MascotState::analyzing, "happy", "Cobros con Plin en Vivo");

  // Worked out early because a request to issue a document may mention a payment method or the
  // point of sale. "emite una boleta con yape" skips the block below and reaches the documents
  // rule.
  const bool emission = hasEmissionRequest(c);
  if (!emission) {
    // A whole-word test, since "pos" also sits inside "reposicion", which belongs to the stock
    // rule.
    static const QRegularExpression posWord = EcmaPattern::compile(QStringLiteral("\\bpos\\b"));
    if (has(c, "punto de venta") || posWord.match(c).hasMatch() || IxaAgentText::containsAny(c, {"series sunat", "configurado el pos"})) {
      return decision("pos", MascotState::shield, "happy", "Punto de Venta (POS) Activo");
    }
    if (has(c, "yape")) return decision("yape", MascotState::analyzing, "happy", "Pagos con Yape en Vivo");
  }
  // Has to run before the sales and stock rules: "mas vendido" contains "vendi", and "productos
  // top" contains "producto".
  if (IxaAgentText::containsAny(c, {"mas vendido", "productos top", "primeros productos", "5 productos", "ranking de producto",
                 "mayor rotacion"})) {
    return decision("productos_top", MascotState::success, "celebrate", "Ranking de Productos Más Vendidos");
  }
  // Comes before the expenses rule because "ingresos vs gastos" contains "gasto".
  if (IxaAgentText::containsAny(c, {"rentabilidad", "utilidad", "margen", "ganancia", "ingresos vs gastos"}) ||
      has(r, "ingresos y gastos")) {
    return decision("rentabilidad", MascotState::idea, "happy", "Rentabilidad y Utilidad Neta");
  }
  if (IxaAgentText::containsAny(c, {"mejor cliente", "mejores clientes", "primeros clientes", "clientes que vienen", "5 clientes",
                 "cinco clientes", "clientes vip", "ranking de clientes"})) {
    return decision("clientes_top", MascotState::success, "celebrate", "Ranking de Mejores Clientes VIP");
  }
  if (IxaAgentText::containsAny(c, {"gasto", "egreso", "salida de dinero"})) {
    return decision("egresos", MascotState::alert, "urgent", "Gastos y Egresos Operativos");
  }
  if (IxaAgentText::containsAny(c, {"sedes", "sucursal", "comparar sede"})) {
    return decision("sedes", MascotState::scan360, "happy", "Comparativa Multisede en Vivo");
  }
  if (IxaAgentText::containsAny(c, {"proyeccion", "meta", "pronostico", "cierre de mes"})) {
    return decision("proyeccion", MascotState::coding, "happy", "Proyección Predictiva IA de Cierre");
  }
  // A document word is enough here even without a verb of making, so "boleta" alone gives the same
  // situation as a full request.
  if (emission || IxaAgentText::containsAny(c, {"emitir", "nota de venta", "cotizacion", "proforma", "boleta", "factura", "sunat",
                             "comprobante"})) {
    return decision("comprobantes", MascotState::writing, "happy", "Comprobantes y Cotizaciones");
  }
  // Credit without a customer is read as the assistant's own credits and prices. "creditos del
  // cliente" is passed on and matches the receivables rule through "cliente" with "credito".
  if ((has(r, "credito") && !has(r, "cliente")) || has(c, "creditos ia") ||
      IxaAgentText::containsAny(c, {"costar", "cuanto cuesta", "tarifa", "planes"})) {
    return decision("creditos", MascotState::idea, "happy", "Tarifas y Créditos IA");
  }
  // What the user owes must be tested before what others owe, because "mis deudas" contains the
  // "deuda" of the next rule. The exclusions hand over a "debo" that comes with a customer or with
  // "me debe".
  if (IxaAgentText::containsAny(c, {"proveedor", "facturas por pagar", "compras por pagar", "cuentas por pagar"}) ||
      ((has(c, "debo") || has(r, "mis deudas")) && !IxaAgentText::containsAny(c, {"cliente", "me debe", "debiendo"}))) {
    return decision("payables", MascotState::alert, "urgent", "Pagos a Proveedores");
  }
  if (IxaAgentText::containsAny(c, {"quien me debe", "me debe", "debiendo", "debe mas", "deben", "deuda", "adeuda", "falta pagar",
                 "pendiente de pago"}) ||
      (has(c, "cliente") && IxaAgentText::containsAny(c, {"debe", "credito", "pendiente", "saldo"})) ||
      IxaAgentText::containsAny(c, {"velcaro", "velcaroc", "deudor", "por cobrar", "moroso", "fiado", "registrar abono"})) {
    return decision("receivables", MascotState::shock, "shock", "Cuentas por Cobrar");
  }
  // "venta" is broad, so this stands after the rules for "punto de venta" and "nota de venta",
  // which contain it.
  if (IxaAgentText::containsAny(c, {"venta", "vendi", "como voy", "facturacion", "tickets de hoy", "hora pico"})) {
    return decision("ventas", MascotState::analyzing, "happy", "Ventas de Hoy");
  }
  // Needs a word of recency or receipt next to "pago", as in "pagos recibidos". With "hoy" added,
  // the payment methods rule has already answered.
  if ((has(r, "pago") && IxaAgentText::containsAny(r, {"recien", "reciente", "hicieron", "recibido", "ultimo", "entraron"})) ||
      IxaAgentText::containsAny(c, {"me pagaron", "quien me pago", "cobros", "abonos", "plata que entro"})) {
    return decision("cobros", MascotState::analyzing, "happy", "Cobros en Tiempo Real");
  }
  if (IxaAgentText::containsAny(c, {"stock", "inventario", "acabando", "agotado", "reponer", "reposicion", "almacen", "producto"})) {
    return stockDecision(c);
  }
  if (IxaAgentText::containsAny(c, {"caja", "efectivo", "arqueo", "gaveta", "dinero fisico", "abrier", "cerrar"})) {
    return decision("caja", MascotState::reading, "happy", "Control de Caja");
  }
  // An empty r means the message was blank or had nothing but punctuation and symbols, and it is
  // answered like a greeting.
  if (r.isEmpty() || equalsAny(r, {"hola", "hola ixa", "como estas", "que tal", "buenos dias", "buenas tardes",
                                   "buenas noches", "como te va", "saludos"})) {
    return decision("identity", MascotState::greeting, "happy", "Asistente Ixa");
  }
  return decision("general", MascotState::speaking, "neutral", "Respuesta de Ixa");
}
