/*
 * Turns an assistant reply in plain text into the card shown beside it. Bullet lines that carry a
 * figure become table rows, and the first few short ones also become metric items. The question
 * and the reply are read together to see whether the user wants a sale document, and if so the
 * voucher form data takes the place of the table. Greetings and self-introductions skip the bullet
 * scan and get a fixed title. The service method only adds its own state, the last user message
 * and the current time, so the real work depends on its arguments alone.
 */
#include "core/clock.h"
#include "core/ecma_pattern.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "services/assistant/ixa_agent_service_text.h"

#include <QStringTokenizer>


namespace {


// True for a sol sign "S/" anywhere or a number standing as its own word. "12 unidades" and
// "1,250.00" pass; "12kg" does not, because no word boundary follows the digits.
bool hasFigure(const QString& text) {
  static const QRegularExpression number = EcmaPattern::compile(QStringLiteral("\\b\\d+(?:[.,]\\d+)?\\b"));
  return text.contains(QStringLiteral("S/")) || number.match(text).hasMatch();
}

Json conceptRow(const QString& caption, const QString& detail) {
  Json row = Json::object();
  row["Concepto"] = JsonValues::fromQString(caption);
  row["Detalle"] = JsonValues::fromQString(detail);
  return row;
}

Json catalogProduct(const char* name, int price, const char* unit) {
  Json product = Json::object();
  product["name"] = name;
  product["price"] = price;
  product["unit"] = unit;
  return product;
}

// The data that opens the voucher form, or null when the talk is not about a sale document.
std::optional<Json> saleDocumentData(const QString& talk, const QString& establishment) {
  // A document name alone is not enough: a wording of making one must also occur somewhere in the
  // question or the reply. The talk is lower-cased but keeps its accents, which is why both
  // spellings of "cotización" are listed.
  const bool namesDocument =
      IxaAgentText::containsAny(talk, {"nota de venta", "boleta", "factura", "cotización", "cotizacion", "proforma"});
  const bool asksToMake = IxaAgentText::containsAny(talk, {"hacer", "hagamos", "emitir", "emite", "generar", "crear",
                                             "producto o servicio", "nombre del cliente"});
  if (!namesDocument || !asksToMake) return std::nullopt;
  // The first match wins when several documents are named: quotation words beat "factura", which
  // beats "boleta". "hacer una boleta o factura" therefore opens as "factura", and a plain "nota
  // de venta" falls through to the default.
  const char* docType = IxaAgentText::containsAny(talk, {"cotización", "cotizacion", "proforma"}) ? "cotizacion"
                        : talk.contains(QStringLiteral("factura"))                  ? "factura"
                        : talk.contains(QStringLiteral("boleta"))                   ? "boleta"
                                                                                    : "nota_venta";
  Json data = Json::object();
  data["status"] = "builder";
  data["doc_type"] = docType;
  data["establishment"] = JsonValues::fromQString(establishment);
  data["catalog_products"] = Json::array({
      catalogProduct("Camisa Oxford Blanca", 85, "NIU"),
      catalogProduct("Traje Ejecutivo Slim Fit", 420, "NIU"),
      catalogProduct("Pantalón Casimir Inglés", 140, "NIU"),
      catalogProduct("Servicio de Costura y Confección", 45, "ZZ"),
  });
  return data;
}

}  // namespace

InsightCardModel IxaAgentService::_buildLiveCardFromReply(const QString& title, const QString& reply,
                                                          const AiDecisionMetadata& decisionMeta,
                                                          const UserProfile& profile) const {
  return IxaAgentReply::liveCardFromReply(title, reply, decisionMeta, profile, lastUserMessage, Clock::instance().nowMs());
}

InsightCardModel IxaAgentReply::liveCardFromReply(const QString& title, const QString& reply,
                                                  const AiDecisionMetadata& decisionMeta, const UserProfile& profile,
                                                  const QString& lastQuestion, qint64 nowMs) {
  const QString establishment = profile.currentEstablishment;
  // The question and the reply lower-cased in one text, made in place: a reply may be megabytes.
  const QString question = lastQuestion.toLower();
  QString talk;
  talk.reserve(question.size() + 1 + reply.size());
  talk.append(question).append(QLatin1Char(' ')).append(reply);
  talk = std::move(talk).toLower();
  // The question was lower-cased before its size was taken, since lower-casing can change a text's
  // length; the offset then lands just after the joining space. This is a view into talk, so talk
  // must stay unmodified while it is in use.
  const QStringView lowerReply = QStringView(talk).sliced(question.size() + 1);
  const bool conversational =
      decisionMeta.situation == QStringLiteral("identity") || decisionMeta.situation == QStringLiteral("greeting") ||
      IxaAgentText::containsAny(title.toLower(), {"intelligent executive", "asistente ixa"}) ||
      lowerReply.contains(QStringLiteral("escudo de hoja verde"));

  QList<CardItem> items;
  QList<Json> rows;
  if (!conversational) {
    static const QRegularExpression bullet = EcmaPattern::compile(QStringLiteral("^[•\\-\\*]\\s*"));
    static const QRegularExpression placeholder = EcmaPattern::compile(QStringLiteral("\\[[^\\]]+\\]"));
    for (const QStringView rawLine : QStringTokenizer(reply, QLatin1Char('\n'))) {
      const QStringView trimmed = rawLine.trimmed();
      if (trimmed.isEmpty() || !(trimmed.startsWith(u'•') || trimmed.startsWith(u'-') || trimmed.startsWith(u'*'))) {
        continue;
      }
      // The bullet pattern is anchored, so it drops the leading mark and leaves later hyphens
      // alone. "- **Ventas:** S/ 120" becomes "Ventas: S/ 120".
      QString line = trimmed.toString().remove(bullet).remove(QStringLiteral("**")).trimmed();
      // A bracketed slot such as "[monto]" is a template the reply never filled in, so the line
      // holds no real data.
      if (placeholder.match(line).hasMatch()) continue;
      const qsizetype colon = line.indexOf(QLatin1Char(':'));
      // Without a usable caption, that is with no colon or with one at either end, the whole line
      // becomes the detail. Otherwise the first colon splits it, so "Hora pico: 18:30" keeps
      // "18:30" as its value.
      if (colon <= 0 || colon == line.size() - 1) {
        if (hasFigure(line)) rows.append(conceptRow(QStringLiteral("Detalle"), line));
        continue;
      }
      const QString caption = line.left(colon).trimmed();
      const QString value = line.mid(colon + 1).trimmed();
      // The figure must be in the value: "Top 5: camisas" is dropped although its caption has a
      // number.
      if (!hasFigure(value)) continue;
      // Metric items stop at four and at values under 35 characters. The row is added regardless,
      // so a long or fifth value still reaches the table.
      if (items.size() < 4 && value.size() < 35) items.append(CardItem{caption, value, std::nullopt, true});
      rows.append(conceptRow(caption, value));
    }
  }

  const std::optional<Json> saleDocument = saleDocumentData(talk, establishment);
  const bool conversationOnly = conversational || (items.isEmpty() && rows.isEmpty() && !saleDocument);
  const bool isTable = !rows.isEmpty() && !saleDocument;

  InsightCardModel card;
  card.id = (conversationOnly ? QStringLiteral("conv_") : QStringLiteral("live_")) +
            QString::number(nowMs);
  if (conversational) {
    card.title = QStringLiteral("IXA • Intelligent eXecutive Advisor");
  } else {
    // An establishment already named in the title is not repeated. An empty name counts as
    // contained, which avoids a trailing separator.
    card.title = title.contains(establishment) ? title : title + QStringLiteral(" · ") + establishment;
  }
  card.subtitle = profile.company.name + QStringLiteral(" · ") + establishment;
  card.type = isTable ? CardType::table : CardType::metric;
  card.items = items;
  if (isTable) {
    card.tableRows = rows;
    card.tableColumns = QStringList{QStringLiteral("Concepto"), QStringLiteral("Detalle")};
  }
  card.decisionMeta = decisionMeta;
  card.customerData = saleDocument;
  return card;
}
