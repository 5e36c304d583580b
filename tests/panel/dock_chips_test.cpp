/*
 * Checks which chips the dock offers, in what order and which one is marked. Question pills come
 * as up to two spoken favourites, a fixed group of four, and then a group ranked by a score per
 * category; action chips are ranked by the same kind of score. Most tests pass a score table
 * written by hand to isolate the ordering, while the last ones plug in the real role priorities
 * and usage counts.
 */
#include "widgets/panel/dock_chips.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// The table is captured by value, so the returned function stays valid after the argument is gone.
// A category that is not listed scores 0.
DockChips::PriorityScore scores(QHash<QString, qint64> table) {
  return [table](const QString& key) { return table.value(key, 0); };
}

// Count and time are the same for every favourite, so only text, voice flag and situation can
// explain which ones are taken.
Json favourite(const char* text, bool voice, const char* situation = "ventas") {
  return Json{{"text", text}, {"situation", situation}, {"count", 2}, {"isVoice", voice}, {"lastAt", 1}};
}

// Falls back to the label for chips that carry no question of their own.
QStringList questions(const QList<DockChip>& chips) {
  QStringList list;
  for (const DockChip& chip : chips) list.append(chip.question.isEmpty() ? chip.label : chip.question);
  return list;
}

}  // namespace

TEST(PanelDockChips, FourteenPillsWithoutSpokenQuestions) {
  const auto pills = DockChips::questionPills({}, scores({}), {});
  ASSERT_EQ(pills.size(), 14);
  EXPECT_EQ(pills[0].question, QString::fromUtf8("Dame los deudores del día de hoy"));
  // Index 4 is the first place that the scores can change; the four pills before it are a fixed
  // group.
  EXPECT_EQ(pills[4].question, QString::fromUtf8("¿A qué hora y fecha se abrió mi caja hoy?"));
}

// Stock scores 9 and leads. Caja and yape tie at 5, so they keep table order, which puts both caja
// questions before the yape one.
TEST(PanelDockChips, RankedByRolePriorityKeepingTableOrderOnTies) {
  const auto pills = DockChips::questionPills({}, scores({{"stock", 9}, {"caja", 5}, {"yape", 5}}), {});
  const QStringList ranked = questions(pills).mid(4, 4);
  EXPECT_EQ(ranked, (QStringList{QString::fromUtf8("¿Qué productos tengo en stock?"),
                                 QString::fromUtf8("¿A qué hora y fecha se abrió mi caja hoy?"),
                                 QString::fromUtf8("¿Cuánto hay en caja ahora?"),
                                 QString::fromUtf8("¿Cuánto cobré por Yape hoy?")}));
}

// Only two of the five favourites qualify: one was typed, one is blank, and "tercera" comes after
// the limit of two. The first also exists in the table and is dropped there, so the count is 2 +
// 14 - 1 = 15. An empty situation becomes general.
TEST(PanelDockChips, TwoSpokenFavouritesLeadAndAreNotRepeated) {
  const QList<Json> frequent = {favourite("  ¿Cómo van las ventas de hoy? ", true), favourite("typed", false),
                                favourite("   ", true), favourite("Dame mi caja", true, ""),
                                favourite("tercera", true)};
  const auto pills = DockChips::questionPills(frequent, scores({}), QString::fromUtf8("¿cuánto hay en caja ahora?"));
  ASSERT_EQ(pills.size(), 15);
  EXPECT_EQ(pills[0].question, QString::fromUtf8("¿Cómo van las ventas de hoy?"));
  EXPECT_EQ(pills[0].icon, PanelIcon::mic);
  EXPECT_EQ(pills[1].question, QStringLiteral("Dame mi caja"));
  EXPECT_EQ(pills[1].situation, QStringLiteral("general"));
  EXPECT_EQ(questions(pills).count(QString::fromUtf8("¿Cómo van las ventas de hoy?")), 1);
  int highlighted = 0;
  for (const DockChip& pill : pills) highlighted += pill.selected;
  EXPECT_EQ(highlighted, 1);
  // Two favourites, four fixed pills and the first ranked one come before it, hence index 7. The
  // sent text starts in lower case, so the match ignores capitals.
  EXPECT_TRUE(pills[7].selected);
}

TEST(PanelDockChips, ActionChipsRankAndSelection) {
  // The chips for Nota de Venta and Factura open the same voucher form, so the document type is
  // needed to mark just one of them.
  DockChips::HubSelection hub{QStringLiteral("actions"), true, QStringLiteral("voucher"), QStringLiteral("Factura")};
  const auto chips = DockChips::actionChips(scores({{"customer", 4}, {"voucher", 3}}), hub);
  ASSERT_EQ(chips.size(), 7);
  EXPECT_EQ(chips[0].label, QString::fromUtf8("Acción: Nuevo Cliente"));
  EXPECT_EQ(chips[1].label, QString::fromUtf8("Acción: Nota de Venta"));
  EXPECT_EQ(chips[2].label, QString::fromUtf8("Acción: Factura SUNAT"));
  EXPECT_FALSE(chips[1].selected);
  EXPECT_TRUE(chips[2].selected);
  // The same form and type are still set; without the pin no chip may be marked.
  hub.actionPinned = false;
  for (const DockChip& chip : DockChips::actionChips(scores({}), hub)) EXPECT_FALSE(chip.selected);
}

TEST(PanelDockChips, TabsChooseTheirChips) {
  const auto team = DockChips::chipsForTab(QStringLiteral("equipo"), {}, scores({}), {}, {});
  ASSERT_EQ(team.size(), 4);
  EXPECT_EQ(team[2].prompt,
            QString::fromUtf8("@ixa aquí está un comprobante de compra de Distribuidora Pucarana F001-4820 por S/ 480, procésalo"));
  EXPECT_EQ(DockChips::chipsForTab(QStringLiteral("hacer"), {}, scores({}), {}, {}).size(), 7);
  // An unknown tab falls back to the question pills.
  EXPECT_EQ(DockChips::chipsForTab(QStringLiteral("otro"), {}, scores({}), {}, {}).size(), 14);
}

#include "services/session/role_priorities.h"
#include "services/session/usage_statistics.h"

// The spoken questions are the user's history, given as text and situation; an empty list leaves
// the role alone to decide.
struct RoleCase {
  const char* name;
  const char* role;
  // Spoken questions recorded before, with their situations.
  std::vector<std::pair<const char*, const char*>> spoken;
  const char* firstRankedQuestion;
  const char* firstAction;
};
void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class DockChipsByRole : public ::testing::TestWithParam<RoleCase> {};

TEST_P(DockChipsByRole, LeadWithWhatTheUserNeedsMost) {
  UserProfile profile;
  profile.role = QString::fromUtf8(GetParam().role);
  UsageStatistics usage;
  // A fixed start time, raised by one for each question, keeps the run repeatable and the
  // questions in order.
  qint64 now = 1'700'000'000'000;
  for (const auto& [question, situation] : GetParam().spoken) {
    usage.countTopic(true, QString::fromUtf8(question), QString::fromUtf8(situation));
    usage.keepQuestion(true, QString::fromUtf8(question), QString::fromUtf8(situation), now++);
  }
  // Usage and profile are captured by reference, so the score may only be used while both locals
  // live, as it is here.
  const DockChips::PriorityScore score = [&](const QString& key) {
    return RolePriorities::scoreForCategory(key, usage, profile);
  };
  // Favourites left out: only the ranked group and the actions are compared.
  const auto pills = DockChips::questionPills({}, score, {});
  EXPECT_EQ(pills[4].question, QString::fromUtf8(GetParam().firstRankedQuestion));
  EXPECT_EQ(DockChips::actionChips(score, {}).first().label, QString::fromUtf8(GetParam().firstAction));
}

// The two Gerente rows differ only in history: three questions about stock lift it above the
// role's own first question. The first action stays the same, because those questions add nothing
// to the sales actions.
INSTANTIATE_TEST_SUITE_P(
    Panel, DockChipsByRole,
    ::testing::Values(
        RoleCase{"Cashier", "Cajero", {}, "¿A qué hora y fecha se abrió mi caja hoy?", "Acción: Abrir Caja"},
        RoleCase{"Accountant", "Contador", {}, "¿Cuáles son los gastos y egresos de hoy?", "Acción: Cotización"},
        RoleCase{"Owner", "Gerente", {}, "¿Cómo van las ventas de hoy?", "Acción: Nota de Venta"},
        RoleCase{"OwnerWhoAsksAboutStock",
                 "Gerente",
                 {{"qué tengo en stock", "stock"}, {"stock de arroz", "stock"}, {"stock de azúcar", "stock"}},
                 "¿Qué productos tengo en stock?",
                 "Acción: Nota de Venta"}),
    [](const auto& info) { return std::string(info.param.name); });
