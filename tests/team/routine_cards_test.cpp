/*
 * Checks the rules behind the routine cards as plain data, without a widget, a server or a
 * fixture. Hand-written JSON goes through Card::of or NewRoutine, and the tests compare the
 * fields, the Spanish status lines and the drafts that come out. kGroups stands for the groups of
 * the shop, and an empty object given to resolvedEventCatalog yields the built-in events. Much of
 * what is pinned down here is how damaged or absent values fall back.
 */
#include "widgets/team_settings/routine_cards.h"

#include <gtest/gtest.h>

namespace {

using namespace RoutineCards;

// `name` becomes the suffix of the generated test, so it must be unique and hold only letters,
// digits or underscores.
struct TimeCase {
  const char* name;
  const char* time;
  const char* shown;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimeCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class Time12h : public ::testing::TestWithParam<TimeCase> {};

TEST_P(Time12h, Formats) { EXPECT_EQ(formatTime12h(QString::fromUtf8(GetParam().time)), QString::fromUtf8(GetParam().shown)); }

// Hour 0 is written as 12 AM and hour 12 stays 12 but turns PM; 18 gives 18 - 12 = 06 PM. A time
// without a colon counts as a whole hour.
INSTANTIATE_TEST_SUITE_P(Table, Time12h,
                         ::testing::Values(TimeCase{"Morning", "08:00", "08:00 AM"}, TimeCase{"Midnight", "00:05", "12:05 AM"},
                                           TimeCase{"Noon", "12:00", "12:00 PM"}, TimeCase{"Evening", "18:30", "06:30 PM"},
                                           TimeCase{"NoColon", "8", "08:00 AM"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order matters: the first group, id 2, is the one a card falls back to.
const QList<Json> kGroups = {Json{{"id", 2}, {"name", "Caja y Cobranzas"}, {"slug", "caja"}},
                             Json{{"id", 3}, {"name", "Ventas y Facturación"}, {"slug", "ventas"}}};

TEST(RoutineCardTest, DamagedValuesTakeTheirDefaultsAndTheStatusSaysWhenItSends) {
  // Each value is wrong in its own way: an unknown frequency, an hour without its leading zero, a
  // text where a boolean belongs, and a group id that kGroups does not hold.
  const Card card = Card::of(Json{{"id", 5}, {"trigger_mode", "time"}, {"schedule_freq", "weekly"},
                                  {"schedule_time", "7:30"}, {"is_active", "true"}, {"group_id", 99}},
                             kGroups);
  EXPECT_EQ(card.frequency, QStringLiteral("daily"));
  EXPECT_EQ(card.time, QStringLiteral("08:00"));
  EXPECT_FALSE(card.isOn);
  EXPECT_EQ(card.group.id, 2);

  // The number 1 switches a routine on, although the text "true" above does not.
  const Card on = Card::of(Json{{"schedule_freq", "mon_fri"}, {"schedule_time", "18:30"}, {"is_active", 1}, {"group_id", 2}},
                           kGroups);
  EXPECT_EQ(statusLine(on, {}), QStringLiteral("✓ Activo: Ixa lo enviará Lunes a Viernes a las 06:30 PM en «Caja y Cobranzas»"));

  const QList<Json> catalog = resolvedEventCatalog(Json::object());
  // The mode is read whatever its case, and an unknown event key takes the cash-closing event.
  // With no group_id the first group is used.
  const Card event = Card::of(Json{{"trigger_mode", "EVENT"}, {"event_key", "unknown"}, {"is_active", true}}, kGroups);
  EXPECT_TRUE(event.isEvent);
  EXPECT_EQ(statusLine(event, catalog),
            QStringLiteral("⚡ Activo en vivo: Cuando ocurra «Al cerrar turno de caja», Ixa avisará al instante en «Caja y Cobranzas»"));
  EXPECT_EQ(onCountPill(0), QStringLiteral("0 encendidos"));
  EXPECT_EQ(onCountPill(1), QStringLiteral("● 1 encendido"));
}

TEST(RoutineCardTest, AnEditSendsOnlyWhenSomethingChanges) {
  const Card card = Card::of(Json{{"id", 5}, {"group_id", 3}, {"schedule_time", "09:00"}}, kGroups);
  // Only the time is given, so the other fields of the edit ask for no change, and a time equal to
  // the card's yields no draft.
  EXPECT_FALSE(editedDraft(card, {.time = QStringLiteral("09:00")}));
  const auto draft = editedDraft(card, {.time = QStringLiteral("10:15")});
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->scheduleTime, QStringLiteral("10:15"));
  // The card was stored without a command, so the draft carries the default one, along with the
  // card's own id and group.
  EXPECT_EQ(draft->promptCommand, QStringLiteral("@ixa aviso automático"));
  EXPECT_EQ(draft->routineId, 5);
  EXPECT_EQ(draft->groupId, 3);
}

TEST(NewRoutineTest, EventPresetsAndTheSaveRule) {
  const QList<Json> catalog = resolvedEventCatalog(Json::object());
  NewRoutine routine = NewRoutine::start(true, catalog, kGroups);
  EXPECT_EQ(routine.title, QStringLiteral("Aviso al cerrar turno de caja"));
  EXPECT_EQ(routine.groupId, 2);
  routine.applyEventPreset(QStringLiteral("invoice_emitted"), catalog, kGroups);
  EXPECT_EQ(routine.groupId, 3);
  routine.applyEventPreset(QStringLiteral("social_comment"), catalog, kGroups);  // "general" matches nothing
  EXPECT_EQ(routine.groupId, 3);

  routine.switchToTime();
  EXPECT_FALSE(routine.draft());  // an empty title and a bare "@ixa "
  routine.title = QStringLiteral("Resumen");
  routine.instruction = QStringLiteral("resumen de caja");
  ASSERT_TRUE(routine.draft());
  EXPECT_EQ(routine.draft()->promptCommand, QStringLiteral("@ixa resumen de caja"));
  EXPECT_TRUE(routine.draft()->isActive);
  EXPECT_EQ(routine.draft()->eventKey, QString());
  // A mention already typed, in capitals too, is kept as it is and not put in front a second time.
  routine.instruction = QStringLiteral("@IXA cierre");
  EXPECT_EQ(routine.draft()->promptCommand, QStringLiteral("@IXA cierre"));
}

}  // namespace
