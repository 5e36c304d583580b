#include "core/clock.h"
#include "core/ecma_pattern.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_text.h"


namespace {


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
  const bool namesDocument =
      IxaAgentText::containsAny(talk, {"nota de venta", "boleta", "factura", "cotización", "cotizacion", "proforma"});
  const bool asksToMake = IxaAgentText::containsAny(talk, {"hacer", "hagamos", "emitir", "emite", "generar", "crear",
                                             "producto o servicio", "nombre del cliente"});
  if (!namesDocument || !asksToMake) return std::nullopt;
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
  const QString establishment = profile.currentEstablishment;
  const bool conversational =
      decisionMeta.situation == QStringLiteral("identity") || decisionMeta.situation == QStringLiteral("greeting") ||
      IxaAgentText::containsAny(title.toLower(), {"intelligent executive", "asistente ixa"}) ||
      reply.toLower().contains(QStringLiteral("escudo de hoja verde"));

  QList<CardItem> items;
  QList<Json> rows;
  if (!conversational) {
    static const QRegularExpression bullet = EcmaPattern::compile(QStringLiteral("^[•\\-\\*]\\s*"));
    static const QRegularExpression placeholder = EcmaPattern::compile(QStringLiteral("\\[[^\\]]+\\]"));
    for (const QString& rawLine : reply.split(QLatin1Char('\n'))) {
      QString line = rawLine.trimmed();
      if (line.isEmpty() || !(line.startsWith(QStringLiteral("•")) || line.startsWith(QLatin1Char('-')) ||
                              line.startsWith(QLatin1Char('*')))) {
        continue;
      }
      line = line.remove(bullet).remove(QStringLiteral("**")).trimmed();
      if (placeholder.match(line).hasMatch()) continue;
      const qsizetype colon = line.indexOf(QLatin1Char(':'));
      if (colon <= 0 || colon == line.size() - 1) {
        if (hasFigure(line)) rows.append(conceptRow(QStringLiteral("Detalle"), line));
        continue;
      }
      const QString caption = line.left(colon).trimmed();
      const QString value = line.mid(colon + 1).trimmed();
      if (!hasFigure(value)) continue;
      if (items.size() < 4 && value.size() < 35) items.append(CardItem{caption, value, std::nullopt, true});
      rows.append(conceptRow(caption, value));
    }
  }

  const QString talk = lastUserMessage.toLower() + QLatin1Char(' ') + reply.toLower();
  const std::optional<Json> saleDocument = saleDocumentData(talk, establishment);
  const bool conversationOnly = conversational || (items.isEmpty() && rows.isEmpty() && !saleDocument);
  const bool isTable = !rows.isEmpty() && !saleDocument;

  InsightCardModel card;
  card.id = (conversationOnly ? QStringLiteral("conv_") : QStringLiteral("live_")) +
            QString::number(Clock::instance().nowMs());
  if (conversational) {
    card.title = QStringLiteral("IXA • Intelligent eXecutive Advisor");
  } else {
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
