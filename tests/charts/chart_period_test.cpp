/*
 * Checks how a chart's period is read from its card, how a series is projected to another period
 * and how the assistant is asked for the real figures. Two tables drive detection and projection,
 * and separate tests cover label replacement and the question's wording. The functions take all
 * their input as arguments, so the cases are independent of one another.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "widgets/charts/chart_period.h"

namespace {

struct PeriodCase {
  const char* name;
  const char* title;
  // Null leaves the card without a subtitle, which keeps the title the only source of the period.
  const char* subtitle;
  const char* period;
};
// Makes a failing case show its name instead of a dump of its pointers.
void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class DetectCardPeriodTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(DetectCardPeriodTest, ReadsTheTitleAndSubtitle) {
  const PeriodCase& c = GetParam();
  InsightCardModel card = chartCard(QStringLiteral("c1"), u(c.title));
  if (c.subtitle != nullptr) card.subtitle = u(c.subtitle);
  EXPECT_EQ(ChartPeriod::detectCardPeriod(&card), u(c.period));
}

// Words match inside longer words and in any letter case: "Promesas" holds "mes", and "SEMANAL"
// holds "semana". A month's name counts as a month, the week is preferred when both occur, and a
// text without any hint means today.
INSTANTIATE_TEST_SUITE_P(
    Titles, DetectCardPeriodTest,
    ::testing::Values(PeriodCase{"Monthly", "Resumen mensual de ventas", nullptr, "mes"},
                      PeriodCase{"September", "Cierre de septiembre", nullptr, "mes"},
                      PeriodCase{"WordContainingMes", "Promesas de pago", nullptr, "mes"},
                      PeriodCase{"Week", "Ventas de la semana", nullptr, "semana"},
                      PeriodCase{"WeekWinsOverMonth", "Semana del mes", nullptr, "semana"},
                      PeriodCase{"Today", "Ventas de hoy", nullptr, "hoy"},
                      PeriodCase{"SubtitleCounts", "Ventas", "Resumen SEMANAL", "semana"},
                      PeriodCase{"Nothing", "Caja", nullptr, "hoy"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

// Detection takes a pointer, and null is a valid argument that gives the same default as a card
// without hints.
TEST(DetectCardPeriod, NoCardIsToday) { EXPECT_EQ(ChartPeriod::detectCardPeriod(nullptr), QStringLiteral("hoy")); }

struct ProjectionCase {
  const char* name;
  const char* from;
  const char* to;
  // Its length may differ from the two labels the test passes in, as in the cases with one, ten or
  // no points.
  QList<double> points;
  QList<double> expected;
};
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class ProjectionFactorTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionFactorTest, ScalesEachPositionByItsFactor) {
  const ProjectionCase& c = GetParam();
  const PeriodSeries series =
      ChartPeriod::transformSeriesForPeriod(u(c.from), texts({"Efectivo", "Yape"}), c.points, u(c.to));
  EXPECT_TRUE(nearSeries(series.points, c.expected));
  // Payment names carry no hint of time, so they come back unchanged whatever the periods and the
  // number of points.
  EXPECT_EQ(series.labels, texts({"Efectivo", "Yape"}));
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ProjectionFactorTest,
    ::testing::Values(ProjectionCase{"TodayToWeek", "hoy", "semana", {100, 200}, {460, 1160}},
                      ProjectionCase{"WeekToMonth", "semana", "mes", {460, 1160}, {1840, 4640}},
                      ProjectionCase{"WeekToToday", "semana", "hoy", {100, 200}, {21.74, 34.48}},
                      ProjectionCase{"MonthToToday", "mes", "hoy", {184}, {10}},
                      ProjectionCase{"NinthAndTenthWrapAround", "hoy", "semana",
                                     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                     {4.6, 5.8, 3.9, 5.2, 4.4, 6.1, 4.9, 5.5, 4.6, 5.8}},
                      ProjectionCase{"SamePeriodUnchanged", "mes", "mes", {1.234, 2}, {1.234, 2}},
                      ProjectionCase{"EmptyUnchanged", "hoy", "mes", {}, {}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return std::string(info.param.name); });

// Labels that speak of time would be wrong after a switch, so they are replaced by those of the
// target period. One match is enough to replace the whole list: "Pedro" holds no time word, yet it
// changes along with "Marina".
TEST(TransformSeriesForPeriod, TemporalLabelsBecomeThePeriodsLabels) {
  // Ten points exceed the eight hour labels of a day, so the last two start again at 09:00 and
  // 11:00.
  const QList<double> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  QStringList hours;
  for (int i = 0; i < 10; ++i) hours.append(QStringLiteral("Sem %1").arg(i + 1));
  EXPECT_EQ(ChartPeriod::transformSeriesForPeriod(QStringLiteral("mes"), hours, ten, QStringLiteral("hoy")).labels,
            texts({"09:00", "11:00", "13:00", "15:00", "17:00", "19:00", "20:00", "21:00", "09:00", "11:00"}));
  EXPECT_EQ(ChartPeriod::transformSeriesForPeriod(QStringLiteral("semana"), texts({"Lun", "Mar"}), {1, 2},
                                                  QStringLiteral("mes"))
                .labels,
            texts({"Sem 1", "Sem 2"}));
  // A name that merely holds "mar" counts as temporal too.
  EXPECT_EQ(ChartPeriod::transformSeriesForPeriod(QStringLiteral("hoy"), texts({"Marina", "Pedro"}), {1, 2},
                                                  QStringLiteral("semana"))
                .labels,
            texts({"Lun", "Mar"}));
  // Fewer plain labels than points stay as they are.
  EXPECT_EQ(ChartPeriod::transformSeriesForPeriod(QStringLiteral("hoy"), texts({"Pan"}), {1, 2},
                                                  QStringLiteral("mes"))
                .labels,
            texts({"Pan"}));
}

// The subject is the title up to the "·", trimmed. Time words inside it stay, so "Caja del día" is
// kept even when the question asks for the month.
TEST(BreakdownQuestion, AsksForTheSubjectAndThePeriod) {
  EXPECT_EQ(ChartPeriod::breakdownQuestion(chartCard(QStringLiteral("c"), u("Ventas por método · Sede Central")),
                                           QStringLiteral("semana")),
            u("Dame el desglose gráfico de Ventas por método de esta semana"));
  EXPECT_EQ(ChartPeriod::breakdownQuestion(chartCard(QStringLiteral("c"), u("  Caja del día ")), QStringLiteral("mes")),
            u("Dame el desglose gráfico de Caja del día de este mes"));
  EXPECT_EQ(ChartPeriod::breakdownQuestion(chartCard(QStringLiteral("c"), u("Ventas")), QStringLiteral("hoy")),
            u("Dame el desglose gráfico de Ventas de hoy"));
}

}  // namespace
