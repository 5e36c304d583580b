/*
 * Checks which brand badges float beside the mascot for a question and its topic, and when
 * listeners are told of a change. Badges are chosen from brand words first, then from topic words
 * in the query, then from the situation key, and each choice replaces the one before. The service
 * also remembers the situation and the last establishment, and moving to another establishment
 * drops the badges. Signal counts are running totals, so the order of calls within a test matters.
 */
#include "context_fixture.h"

#include <QSignalSpy>
#include <QStringList>

namespace {

// Keeps the order of the badges, so comparisons with it check order as well as membership.
QStringList badgeIds(const QList<MascotBrandBadge>& badges) {
  QStringList ids;
  for (const MascotBrandBadge& badge : badges) ids << badge.id;
  return ids;
}

TEST_F(ContextTest, BadgeTableHoldsTheElevenBrandsInOrder) {
  // Colours are written as 0xAARRGGBB, with full alpha in each row.
  struct Row {
    const char* id;
    const char* label;
    const char* shortText;
    quint32 primary;
    quint32 secondary;
  };
  const Row rows[] = {
      {"yape", "Yape", "Yape", 0xFF742384, 0xFF00C9B7},       {"plin", "Plin", "Plin", 0xFF00B4D8, 0xFF0077B6},
      {"efectivo", "Efectivo", "S/", 0xFF10B981, 0xFF34D399}, {"bcp", "BCP", "BCP", 0xFF002A8D, 0xFFFF7800},
      {"bbva", "BBVA", "BBVA", 0xFF072146, 0xFF2DCCCD},       {"interbank", "Interbank", "IBK", 0xFF009B3A, 0xFF0033A0},
      {"tarjeta", "POS", "POS", 0xFF4F46E5, 0xFFF59E0B},      {"sunat", "SUNAT", "SUNAT", 0xFF1E40AF, 0xFFDC2626},
      {"ventas", "Ventas", "S/", 0xFF059669, 0xFF06B6D4},     {"stock", "Stock", "BOX", 0xFFD97706, 0xFFF59E0B},
      {"clientes", "Clientes", "VIP", 0xFF0284C7, 0xFF38BDF8},
  };
  const auto& table = context().brandBadges();
  // Must stop the test on a mismatch, because the loop below steps through rows by index and a
  // longer table would run past its end.
  ASSERT_EQ(table.size(), std::size(rows));
  int index = 0;
  for (const auto& [key, badge] : table) {
    const Row& row = rows[index++];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(key, QString::fromUtf8(row.id));
    EXPECT_EQ(badge.id, QString::fromUtf8(row.id));
    EXPECT_EQ(badge.label, QString::fromUtf8(row.label));
    EXPECT_EQ(badge.shortText, QString::fromUtf8(row.shortText));
    EXPECT_EQ(badge.primaryArgb, row.primary);
    EXPECT_EQ(badge.secondaryArgb, row.secondary);
  }
}

// The state before any question or selection: a topic and an establishment are already set, so
// readers get usable values from the start.
TEST_F(ContextTest, FreshServiceTalksAboutTheCashDrawerWithoutBadges) {
  EXPECT_EQ(context().currentSituation(), QStringLiteral("caja"));
  EXPECT_TRUE(context().floatingBadges().isEmpty());
  EXPECT_EQ(context().lastEstablishmentId(), 1);
  EXPECT_EQ(context().lastEstablishmentName(), QStringLiteral("SEDE PRINCIPAL"));
}

TEST_F(ContextTest, BadgesFollowBrandWordsFirstThenTheTopic) {
  // The expected ids are in display order, and an empty list means that no badge may be shown.
  struct Case {
    const char* query;
    const char* situation;
    QStringList expected;
  };
  const QStringList cashSet{"efectivo", "yape", "plin"};
  const QStringList paymentSet{"yape", "plin", "efectivo", "bcp", "tarjeta"};
  // The brand order differs from the table's order in one place: efectivo comes last, after
  // tarjeta. Several words can lead to one badge, so "niubiz" and "izipay" give a single tarjeta.
  // A topic that is itself a brand counts as well: "cuánto cobré" under "yape" gives yape alone.
  // Topic words match inside longer words, so "ventanilla" brings the sales set.
  const Case cases[] = {
      // Brand words win over the topic's fixed set, in the brand order.
      {"¿Me pagaron por Yape y por BCP?", "cobros", {"yape", "bcp"}},
      {"pagos por yape", "metodos_pago", {"yape"}},
      {"Cobré con VISA", "general", {"tarjeta"}},
      {"niubiz, izipay, billete, interbank, bbva, plin", "general",
       {"plin", "bbva", "interbank", "tarjeta", "efectivo"}},
      {"cuánto cobré", "yape", {"yape"}},
      {"mis yapeos", "yape", {"yape"}},
      {"el PLIN de hoy", "plin", {"plin"}},
      // The cash rule comes before the sales rule.
      {"¿Cómo va la caja de ventas?", "ventas", cashSet},
      {"hola", "identity", {}},
      // The topic alone.
      {"dime algo", "metodos_pago", paymentSet},
      {"dime algo", "cobros", paymentSet},
      {"dime algo", "caja", cashSet},
      {"dime algo", "comprobantes", {"sunat", "ventas"}},
      {"dime algo", "pos", {"sunat", "ventas"}},
      {"dime algo", "stock", {"stock"}},
      {"dime algo", "productos_top", {"stock"}},
      {"dime algo", "receivables", {"clientes", "efectivo"}},
      {"dime algo", "payables", {"clientes", "efectivo"}},
      {"dime algo", "clientes_top", {"clientes", "efectivo"}},
      {"dime algo", "ventas", {"ventas", "yape", "efectivo"}},
      {"dime algo", "rentabilidad", {"ventas", "yape", "efectivo"}},
      {"dime algo", "egresos", {}},
      {"dime algo", "greeting", {}},
      // Topics are compared exactly; keys outside the vocabulary give nothing.
      {"dime algo", "CAJA", {}},
      // Topic words inside longer words, accented and plain forms.
      {"el Método más usado", "general", paymentSet},
      {"quien abrió hoy", "general", cashSet},
      {"¿Cuánto me deberías?", "general", {"clientes", "efectivo"}},
      {"la ventanilla", "general", {"ventas", "yape", "efectivo"}},
      {"¿Cuánto vendí?", "general", {}},
      {"emitir una Boleta", "general", {"sunat", "ventas"}},
      {"inventario de productos", "general", {"stock"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query + std::string(" / ") + c.situation);
    // One service runs through the cases without being cleared, so a case that expects nothing
    // also shows that the previous badges are gone: "egresos" follows a case with three.
    context().updateFloatingBadgesForQuery(QString::fromUtf8(c.query), QString::fromUtf8(c.situation));
    EXPECT_EQ(badgeIds(context().floatingBadges()), c.expected);
  }
}

TEST_F(ContextTest, TheReplyCanReplaceTheQuestionsBadges) {
  context().updateFloatingBadgesForQuery(QStringLiteral("¿Cómo va la caja?"), QStringLiteral("caja"));
  EXPECT_EQ(badgeIds(context().floatingBadges()), (QStringList{"efectivo", "yape", "plin"}));
  const QList<MascotBrandBadge> kept = context().floatingBadges();
  // The question and the reply go in as one text. It still contains "caja", but BCP in the reply
  // is a brand word and outranks the cash set, so three badges shrink to one.
  context().updateFloatingBadgesForQuery(QStringLiteral("¿Cómo va la caja? Tu saldo en BCP es de S/ 900."),
                                         QStringLiteral("caja"));
  EXPECT_EQ(badgeIds(context().floatingBadges()), QStringList{"bcp"});
  // A list handed out earlier is never changed in place.
  EXPECT_EQ(badgeIds(kept), (QStringList{"efectivo", "yape", "plin"}));
}

// Setting the same situation twice gives one signal, while choosing the same badges twice gives
// two.
TEST_F(ContextTest, ListenersHearOnlyRealChanges) {
  QSignalSpy changed(&context(), &BusinessContextService::changed);

  context().setSituation(QStringLiteral("ventas"));
  context().setSituation(QStringLiteral("ventas"));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(context().currentSituation(), QStringLiteral("ventas"));
  // A topic outside the known vocabulary is stored as it stands and notifies like the others.
  context().setSituation(QStringLiteral("tema_nuevo"));
  EXPECT_EQ(context().currentSituation(), QStringLiteral("tema_nuevo"));
  EXPECT_EQ(changed.count(), 2);

  // Choosing badges always notifies, even when nothing is chosen.
  context().updateFloatingBadgesForQuery(QStringLiteral("hola"), QStringLiteral("identity"));
  context().updateFloatingBadgesForQuery(QStringLiteral("hola"), QStringLiteral("identity"));
  EXPECT_EQ(changed.count(), 4);

  // There are no badges to remove, so the count stays at 4.
  context().clearFloatingBadges();
  EXPECT_EQ(changed.count(), 4);
  // One signal for showing the badge and one for clearing it take the count from 4 to 6.
  context().updateFloatingBadgesForQuery(QStringLiteral("yape"), QStringLiteral("general"));
  context().clearFloatingBadges();
  EXPECT_EQ(changed.count(), 6);
  EXPECT_TRUE(context().floatingBadges().isEmpty());
}

TEST_F(ContextTest, AChangeOfEstablishmentClearsTheBadges) {
  // Both establishments carry id 4, so comparing ids alone would miss the move from one to the
  // other.
  const CompanyInfo bodega = company({{QStringLiteral("Centro"), 4}, {QStringLiteral("Centro Anexo"), 4}});
  QSignalSpy changed(&context(), &BusinessContextService::changed);
  auto showBadges = [] { context().updateFloatingBadgesForQuery(QStringLiteral("yape"), QStringLiteral("caja")); };

  showBadges();
  select(bodega, QStringLiteral("Centro"));
  EXPECT_TRUE(context().floatingBadges().isEmpty());
  EXPECT_EQ(context().lastEstablishmentId(), 4);
  EXPECT_EQ(context().lastEstablishmentName(), QStringLiteral("Centro"));
  // One signal for the badges and one for the switch: the new id, the new name and the cleared
  // badges are announced together.
  EXPECT_EQ(changed.count(), 2);

  // Same establishment again: the badges stay and nobody is told.
  showBadges();
  select(bodega, QStringLiteral("Centro"));
  EXPECT_EQ(badgeIds(context().floatingBadges()), QStringList{"yape"});
  // Only showBadges added to the count; selecting the current establishment again is silent.
  EXPECT_EQ(changed.count(), 3);

  // Same platform id, another name.
  select(bodega, QStringLiteral("Centro Anexo"));
  EXPECT_TRUE(context().floatingBadges().isEmpty());
  EXPECT_EQ(changed.count(), 4);
  // The topic is not the establishment's business.
  EXPECT_EQ(context().currentSituation(), QStringLiteral("caja"));
}

}  // namespace
