/*
 * These tests pin the predefined question catalogue served by the business context: its order,
 * some of its texts, and the badges that change with the selected establishment. The catalogue is
 * fetched again after each selection, because its figures follow the establishment the profile
 * service holds at that moment. Entries are compared as an ordered list of ids first, then looked
 * up by id, so a change in position and a change in text fail in different places.
 */
#include "context_fixture.h"

#include <QMap>
#include <QStringList>

namespace {

// A repeated id would overwrite the earlier entry here, so duplicates show up in the ordered list
// of ids and not in this map.
QMap<QString, PredefinedQuestionItem> byId(const QList<PredefinedQuestionItem>& items) {
  QMap<QString, PredefinedQuestionItem> map;
  for (const PredefinedQuestionItem& item : items) map.insert(item.id, item);
  return map;
}

TEST_F(ContextTest, CatalogueListsTwentyNineEntriesInOrder) {
  const QStringList expected{
      "Q-EXEC-01",   "Q-EXEC-02",   "Q-EXEC-03", "Q-EXEC-04",    "Q-POS-01",    "Q-VENTAS-01", "Q-VENTAS-02",
      "Q-VENTAS-03", "Q-YAPE-01",   "Q-YAPE-02", "Q-PLIN-01",    "Q-METODOS-01", "Q-CAJA-01",  "Q-CAJA-02",
      "Q-PROD-01",   "Q-RENT-01",   "Q-CLI-01",  "Q-CLI-02",     "Q-COBRAR-01", "Q-COBROS-01", "Q-COBROS-02",
      "Q-PAGAR-01",  "Q-STOCK-01",  "Q-STOCK-02", "Q-GASTOS-01", "Q-SUNAT-01",  "Q-SUNAT-02",  "Q-SEDES-01",
      "Q-PROY-01",
  };
  QStringList ids;
  for (const PredefinedQuestionItem& item : context().predefinedQuestionsCatalog()) ids << item.id;
  EXPECT_EQ(ids, expected);

  // The map is const, so looking up an id that is not there gives a default entry with empty
  // texts: the comparison fails instead of the test crashing.
  const auto items = byId(context().predefinedQuestionsCatalog());
  EXPECT_EQ(items["Q-EXEC-01"].category, QStringLiteral("⚡ Órdenes Directas para Ejecutar"));
  EXPECT_EQ(items["Q-SUNAT-02"].question,
            QStringLiteral("Emitir Factura Electrónica a Inversiones Velcaro SAC por S/ 280.00 pagado con Yape"));
  EXPECT_EQ(items["Q-YAPE-02"].badge, QStringLiteral("S/ 14,250 mes"));
  EXPECT_EQ(items["Q-PROY-01"].category, QStringLiteral("🏢 Sedes, Proyección IA y Créditos"));
  EXPECT_EQ(items["Q-PROY-01"].badge, QStringLiteral("Meta 103.4%"));
}

TEST_F(ContextTest, CatalogueBadgesShowTheFiguresOfEachSet) {
  // One row per badge, with its text under each establishment. Rows whose two texts are equal,
  // such as the receivables, check that the figure does not move with the selection.
  struct Case {
    const char* id;
    const char* principal;
    const char* secondary;
  };
  const Case cases[] = {
      {"Q-POS-01", "Series F001/B001", "Series F002/B002"},
      {"Q-VENTAS-01", "S/ 3420 hoy", "S/ 2890 hoy"},
      {"Q-VENTAS-03", "S/ 68.5k mes", "S/ 48.2k mes"},
      {"Q-YAPE-01", "S/ 520 Yape", "S/ 410 Yape"},
      {"Q-PLIN-01", "S/ 245 Plin", "S/ 185 Plin"},
      {"Q-CAJA-01", "S/ 1840 caja", "S/ 1660 caja"},
      {"Q-RENT-01", "Margen 36.8%", "Margen 38.4%"},
      {"Q-COBRAR-01", "S/ 2732 por cobrar", "S/ 2732 por cobrar"},
      {"Q-COBROS-01", "7 abonos", "5 abonos"},
      {"Q-PAGAR-01", "S/ 3450 por pagar", "S/ 3450 por pagar"},
      {"Q-STOCK-01", "0 críticos", "0 críticos"},
      {"Q-GASTOS-01", "S/ 295 egresos", "S/ 85 egresos"},
      {"Q-SUNAT-01", "48 CPE hoy", "39 CPE hoy"},
  };
  const CompanyInfo bodega = company({{QStringLiteral("Sede Principal"), 1}, {QStringLiteral("Sucursal 2"), 2}});
  // Read once per establishment, from principal to secondary: nothing is kept between reads.
  for (const bool secondary : {false, true}) {
    // The name picked here is also the tail of the point-of-sale category checked below, so it
    // must match a name in the company above.
    const QString establishment = secondary ? QStringLiteral("Sucursal 2") : QStringLiteral("Sede Principal");
    select(bodega, establishment);
    const auto items = byId(context().predefinedQuestionsCatalog());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (secondary ? " secondary" : " principal"));
      EXPECT_EQ(items[QString::fromUtf8(c.id)].badge, QString::fromUtf8(secondary ? c.secondary : c.principal));
    }
    // The point-of-sale group names the establishment after an emoji with its variation selector.
    EXPECT_EQ(items["Q-POS-01"].category,
              QString::fromUtf8("\xF0\x9F\x96\xA5\xEF\xB8\x8F Punto de Venta (POS) \xC2\xB7 ") + establishment);
  }
}

}  // namespace
