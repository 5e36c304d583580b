// What is kept of orders for the next sign-in survives a damaged store: the damaged text is set
// aside whole, never written over, and the user is told once.
#include "assistant_fixture.h"
#include "core/damaged_data.h"
#include "services/assistant/order_outcome_keeper.h"

namespace {

TEST_F(AssistantTest, AnUnreadableStoreOfKeptOutcomesIsSetAsideAndStartsClean) {
  DamagedData::instance().resetForTests();
  PreferencesStore& store = PreferencesStore::instance();
  const QString damaged = QStringLiteral("[{\"account\":\"ana@bodegasol.pe\",\"order\":\"Abre la caja");
  store.setString(OrderOutcomeKeeper::preferenceKey(), damaged);
  OrderOutcomeKeeper& keeper = OrderOutcomeKeeper::instance();

  keeper.keep(QStringLiteral("ana@bodegasol.pe"), QStringLiteral("Cierra la caja"), QStringLiteral("Listo."));

  EXPECT_EQ(store.getString(OrderOutcomeKeeper::damagedKey()), damaged);
  const QList<OrderOutcomeKeeper::Outcome> taken = keeper.takeFor(QStringLiteral("ana@bodegasol.pe"));
  ASSERT_EQ(taken.size(), 1);
  EXPECT_EQ(taken.first().order, QStringLiteral("Cierra la caja"));
  EXPECT_EQ(DamagedData::instance().takePending().size(), 1);
  DamagedData::instance().resetForTests();
}

}  // namespace
