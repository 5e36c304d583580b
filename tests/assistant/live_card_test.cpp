/*
 * Checks how a plain text reply is turned into an insight card. A test hands build a reply, and
 * the card that comes back is either a live one, with figures, table rows or a voucher form, or a
 * conversation card without them. The id prefix tells the two kinds apart, and rowsOf and itemsOf
 * flatten the card into pairs that compare in one step. The reply is not the only input: the
 * agent's lastUserMessage also steers the result, so a test that needs it sets it before calling
 * build.
 */
#include "assistant_fixture.h"

namespace {

class LiveCardTest : public AssistantTest {
 protected:
  // Works on a copy of the default profile with only the company name and the establishment
  // replaced. These two give the subtitle "Textiles Andinos · Sede Centro" and the " · Sede
  // Centro" added to a title.
  InsightCardModel build(const QString& reply, const QString& situation = QStringLiteral("ventas"),
                         const QString& title = QStringLiteral("Ventas de Hoy")) {
    UserProfile profile = UserProfile::defaultProfile();
    CompanyInfo company = profile.company;
    company.name = QStringLiteral("Textiles Andinos");
    profile = profile.copyWith({.company = company, .currentEstablishment = QStringLiteral("Sede Centro")});
    return agent()._buildLiveCardFromReply(title, reply, AiDecisionMetadata{situation}, profile);
  }

  // Both ids end in the time the card was made, so these comparisons need the agent's clock to
  // stand at kNowMs.
  static QString liveId() { return QStringLiteral("live_%1").arg(kNowMs); }
  static QString convId() { return QStringLiteral("conv_%1").arg(kNowMs); }

  // A card without a table gives an empty list here, so a test that must tell a missing table from
  // an empty one checks tableRows itself.
  static QList<std::pair<QString, QString>> rowsOf(const InsightCardModel& card) {
    QList<std::pair<QString, QString>> rows;
    for (const Json& row : card.tableRows.value_or(QList<Json>{})) {
      rows.append({JsonValues::text(row, {"Concepto"}), JsonValues::text(row, {"Detalle"})});
    }
    return rows;
  }

  // Besides collecting the pairs, this checks that figures read from a reply are marked positive
  // and carry no trend, so a test calling it covers that too.
  static QList<std::pair<QString, QString>> itemsOf(const InsightCardModel& card) {
    QList<std::pair<QString, QString>> items;
    for (const CardItem& item : card.items) {
      items.append({item.label, item.value});
      EXPECT_EQ(item.isPositive, true);
      EXPECT_FALSE(item.trend.has_value());
    }
    return items;
  }
};

using Pairs = QList<std::pair<QString, QString>>;

// The three bullet signs count alike and the bold marks are taken off the caption. "Mejor
// producto: Camisa" has no digit, so it becomes neither a figure nor a row.
TEST_F(LiveCardTest, BulletFiguresBecomeFiguresAndRows) {
  const InsightCardModel card =
      build(QStringLiteral("Buen día de ventas.\n\n• **Ventas de hoy**: S/ 1,250.50\n- Tickets: 18\n* Mejor producto: Camisa"));
  EXPECT_EQ(card.id, liveId());
  EXPECT_EQ(card.title, QStringLiteral("Ventas de Hoy · Sede Centro"));
  EXPECT_EQ(card.subtitle, QStringLiteral("Textiles Andinos · Sede Centro"));
  EXPECT_EQ(card.type, CardType::table);
  EXPECT_EQ(itemsOf(card), (Pairs{{"Ventas de hoy", "S/ 1,250.50"}, {"Tickets", "18"}}));
  EXPECT_EQ(rowsOf(card), (Pairs{{"Ventas de hoy", "S/ 1,250.50"}, {"Tickets", "18"}}));
  EXPECT_EQ(card.tableColumns, (QStringList{"Concepto", "Detalle"}));
  EXPECT_EQ(card.decisionMeta->situation, QStringLiteral("ventas"));
  EXPECT_FALSE(card.customerData.has_value());
  EXPECT_FALSE(card.chartPoints.has_value());
}

// A figure needs text on both sides of the colon. ": 12" lacks the caption and "Caja 40:" the
// value, so each is kept whole under "Detalle", while "sin cifras" is dropped for want of a digit.
// Rows alone are enough for a live table card.
TEST_F(LiveCardTest, LinesWithoutCaptionBecomeDetailRows) {
  const InsightCardModel card = build(QStringLiteral("• Total del día S/ 320.00\n• sin cifras\n• : 12\n• Caja 40:"));
  EXPECT_EQ(card.id, liveId());
  EXPECT_EQ(card.type, CardType::table);
  EXPECT_TRUE(card.items.isEmpty());
  EXPECT_EQ(rowsOf(card), (Pairs{{"Detalle", "Total del día S/ 320.00"}, {"Detalle", ": 12"}, {"Detalle", "Caja 40:"}}));
}

// The 41-character value of "Largo" is too long for a figure and takes up none of the four places,
// so "Cuatro" still gets the last one and "Cinco" is left with a row. The split is at the first
// colon, which is how "Apertura 08:30" becomes "Apertura 08" and "30".
TEST_F(LiveCardTest, FiguresStopAtFourAndLongValuesOnlyMakeRows) {
  const InsightCardModel card = build(QStringLiteral(
      "• Uno: 1\n• Largo: S/ 100 en efectivo más vueltos y propinas\n• Dos: 2\n• Tres: 3\n• Cuatro: 4\n"
      "• Cinco: 5\n• Falta: [monto]\n• Apertura 08:30"));
  EXPECT_EQ(itemsOf(card), (Pairs{{"Uno", "1"}, {"Dos", "2"}, {"Tres", "3"}, {"Cuatro", "4"}}));
  EXPECT_EQ(rowsOf(card), (Pairs{{"Uno", "1"},
                                 {"Largo", "S/ 100 en efectivo más vueltos y propinas"},
                                 {"Dos", "2"},
                                 {"Tres", "3"},
                                 {"Cuatro", "4"},
                                 {"Cinco", "5"},
                                 {"Apertura 08", "30"}}));
}

TEST_F(LiveCardTest, PlainSentencesMakeAConversationCard) {
  const InsightCardModel card = build(QStringLiteral("Todo en orden por aquí. Sin novedades."));
  EXPECT_EQ(card.id, convId());
  EXPECT_EQ(card.type, CardType::metric);
  EXPECT_TRUE(card.items.isEmpty());
  EXPECT_FALSE(card.tableRows.has_value());
  EXPECT_FALSE(card.tableColumns.has_value());
}

// The bullet in these replies would make a figure and a row under "ventas", so an empty card shows
// that the conversational case is decided before bullets are read. The given title is replaced as
// well, with no establishment added.
TEST_F(LiveCardTest, ConversationalRepliesSkipBullets) {
  for (const auto& [situation, title, reply] : {
           std::tuple{"greeting", "Ventas de Hoy", "• Ventas: S/ 5"},
           std::tuple{"general", "Asistente Ixa", "• Ventas: S/ 5"},
           std::tuple{"general", "Respuesta", "Mi Escudo de Hoja Verde.\n• Ventas: S/ 5"},
       }) {
    const InsightCardModel card = build(QString::fromUtf8(reply), QString::fromUtf8(situation), QString::fromUtf8(title));
    EXPECT_EQ(card.id, convId()) << situation << title;
    EXPECT_EQ(card.title, QStringLiteral("IXA • Intelligent eXecutive Advisor"));
    EXPECT_TRUE(card.items.isEmpty());
    EXPECT_EQ(card.type, CardType::metric);
  }
}

TEST_F(LiveCardTest, TitleAlreadyNamingTheEstablishmentStays) {
  EXPECT_EQ(build(QStringLiteral("Nada"), QStringLiteral("caja"), QStringLiteral("Caja de Sede Centro")).title,
            QStringLiteral("Caja de Sede Centro"));
}

TEST_F(LiveCardTest, SaleDocumentTalkOpensTheVoucherForm) {
  // Set before build, which takes no user message as an argument: the agent reads its own field.
  agent().lastUserMessage = QStringLiteral("Quiero hacer una boleta");
  const InsightCardModel card = build(QStringLiteral("Claro.\n• Cliente: 12345678\n• Monto: S/ 85"));
  EXPECT_EQ(card.id, liveId());
  EXPECT_EQ(card.type, CardType::metric);
  // The figures stay, but the voucher form takes the place of the table, so the type is metric and
  // there are no rows.
  EXPECT_EQ(card.items.size(), 2);
  EXPECT_FALSE(card.tableRows.has_value());
  ASSERT_TRUE(card.customerData.has_value());
  EXPECT_EQ(JsonValues::dumpUtf8(*card.customerData),
            QByteArray(R"({"status":"builder","doc_type":"boleta","establishment":"Sede Centro","catalog_products":[)"
                       R"({"name":"Camisa Oxford Blanca","price":85,"unit":"NIU"},)"
                       R"({"name":"Traje Ejecutivo Slim Fit","price":420,"unit":"NIU"},)"
                       R"({"name":"Pantalón Casimir Inglés","price":140,"unit":"NIU"},)"
                       R"({"name":"Servicio de Costura y Confección","price":45,"unit":"ZZ"}]})"));

  // The reply outranks the request when the document type is chosen: the user asked for a factura,
  // yet "proforma" in the reply gives "cotizacion".
  agent().lastUserMessage = QStringLiteral("generar factura");
  EXPECT_EQ(build(QStringLiteral("Es una proforma")).customerData->at("doc_type"), "cotizacion");
  // "emitir" names no document, so the type comes from the reply. The form alone, without a single
  // figure, is enough for a live id.
  agent().lastUserMessage = QStringLiteral("emitir");
  const InsightCardModel noFigures = build(QStringLiteral("Dime el producto para la nota de venta."));
  EXPECT_EQ(noFigures.customerData->at("doc_type"), "nota_venta");
  EXPECT_EQ(noFigures.id, liveId());
}

}  // namespace
