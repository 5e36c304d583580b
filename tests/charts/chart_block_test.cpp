/*
 * Drives a chart block with simulated clicks, wheel turns and offscreen pictures, then checks the
 * panel state, the figures and the pixels. The fixture holds one state and every block gets its
 * address: a tap writes the state, and the block shows what the state then says. Tests that show a
 * card reset the state for it first, then set a style or selection, then build the block. The last
 * two suites repeat for pairs of style and theme: one probes a new block's picture, the other
 * compares a block that went through changes with a new one on the same state.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/chart_block.h"
#include "widgets/charts/chart_controls_row.h"
#include "widgets/charts/chart_stats_box.h"
#include "widgets/charts/donut_chart_canvas.h"
#include "widgets/charts/horizontal_ranking_canvas.h"
#include "widgets/charts/proportion_strip.h"
#include "widgets/charts/vertical_bar_canvas.h"
#include "support/hang_bound.h"
#include "support/sideways_row_driver.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <functional>
#include <memory>

namespace {

class ChartBlockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IxaTheme::loadAssets(); }

  // Labels or points the card lacks become empty lists. The block is laid out but not put on
  // screen, so a test that needs visible widgets must also call the block's own show(). Blocks
  // made in one test share `state`.
  std::unique_ptr<ChartBlock> show(const InsightCardModel& card, bool isDark = false) {
    auto block = std::make_unique<ChartBlock>(card, isDark, card.chartLabels.value_or(QStringList()),
                                              card.chartPoints.value_or(QList<double>()), &state);
    // The width has to be fixed before adjustSize, which then finds the height; the taps and pixel
    // probes rely on that geometry.
    block->setFixedWidth(420);
    block->adjustSize();
    return block;
  }

  void tap(QWidget* widget, QPointF at) { QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint()); }

  ChartPanelState state;
};

// The amounts fall from first to last, so a point's index is also its rank: Yape, 310.5, has index
// 1 and comes second in the ranking.
InsightCardModel salesByMethod() {
  return chartCard(QStringLiteral("c1"), u("Ventas por método · Centro"), {420, 310.5, 120, 45},
                   texts({"Efectivo", "Yape", "Tarjeta", "Plin"}));
}

TEST_F(ChartBlockTest, EmptySeriesGivesNoBlock) {
  ChartBlock block(chartCard(QStringLiteral("c0"), u("Ventas")), false, {}, {}, &state);
  EXPECT_TRUE(block.isEmptyChart());
  // expandedTo takes the larger width and height of the two, so 0 by 0 means neither the hint nor
  // the actual size claims room.
  EXPECT_EQ(block.sizeHint().expandedTo(block.size()), QSize(0, 0));
  EXPECT_EQ(block.maximumSize(), QSize(0, 0));
}

TEST_F(ChartBlockTest, TapsWriteThePanelState) {
  const InsightCardModel card = salesByMethod();
  state.resetForCard(card);
  const auto block = show(card);
  int changes = 0;
  QObject::connect(&state, &ChartPanelState::changed, [&] { ++changes; });

  auto* bars = qobject_cast<VerticalBarCanvas*>(block->canvas());
  ASSERT_NE(bars, nullptr);
  // The empty space above a short bar still belongs to its column.
  tap(bars, QPointF(bars->barRect(2).center().x(), 5));
  EXPECT_EQ(state.selectedIndex, 2);
  EXPECT_EQ(block->figures().sel, 2);

  block->controls()->button(QStringLiteral("ranking"))->click();
  EXPECT_EQ(state.chartStyle, QStringLiteral("ranking"));
  EXPECT_EQ(state.selectedIndex, 2);  // a style change keeps the selection
  EXPECT_TRUE(block->controls()->isHighlighted(QStringLiteral("ranking")));
  EXPECT_FALSE(block->controls()->isHighlighted(QStringLiteral("bar")));
  // The canvas is asked for again, since the ranking style is drawn by another class than `bars`.
  auto* ranking = qobject_cast<HorizontalRankingCanvas*>(block->canvas());
  ASSERT_NE(ranking, nullptr);
  tap(ranking, ranking->rowRect(1).center());
  EXPECT_EQ(state.selectedIndex, 1);  // second largest is Yape, series index 1
  // One signal for each click: the column, the style button and the ranking row.
  EXPECT_EQ(changes, 3);
}

TEST_F(ChartBlockTest, PillsRegroupAndResetTheSelection) {
  InsightCardModel card = salesByMethod();
  card.tableRows = QList<Json>{Json::parse(R"({"Cliente": "Ana", "Total": "S/ 30"})"),
                               Json::parse(R"({"Cliente": "Beto", "Total": "S/ 20"})")};
  state.resetForCard(card);
  // Index 3 exists among the four methods but not among the two customers, and differs from 0, so
  // a selection left as it was would fail below.
  state.selectedIndex = 3;
  const auto block = show(card);
  ASSERT_NE(block->controls()->button(QStringLiteral("auto")), nullptr);
  block->controls()->button(QStringLiteral("customer"))->click();
  EXPECT_EQ(state.dimension, QStringLiteral("customer"));
  EXPECT_EQ(state.selectedIndex, 0);
  EXPECT_EQ(block->figures().labels, texts({"Ana", "Beto"}));
}

TEST_F(ChartBlockTest, FiguresFollowTheShownCard) {
  InsightCardModel card = chartCard(QStringLiteral("s1"), u("STOCK crítico"), {12.6, 3}, texts({"Arroz", "Azúcar"}));
  state.resetForCard(card);
  state.selectedIndex = 7;
  const auto block = show(card);
  EXPECT_TRUE(block->figures().units);
  EXPECT_EQ(block->figures().sel, 0);  // out of range: the leader
  // 12.6 + 3 = 15.6, shown as a whole number of units.
  EXPECT_EQ(block->figures().metric(block->figures().total), QStringLiteral("16 unid."));
}

TEST_F(ChartBlockTest, SwitchingPeriodShowsTheProjectedSeriesAtOnce) {
  const InsightCardModel card = salesByMethod();
  state.resetForCard(card);
  // The query answers with a default message that carries no figures, so the week's series below
  // has to be projected from the day's.
  state.setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  const auto block = show(card);
  EXPECT_FALSE(block->showsEstimate());
  block->controls()->button(QStringLiteral("semana"))->click();
  EXPECT_EQ(state.chartPeriod, QStringLiteral("semana"));
  EXPECT_TRUE(nearSeries(block->figures().points, {420 * 4.6, 310.5 * 5.8, 120 * 3.9, 45 * 5.2}));
  EXPECT_TRUE(block->showsEstimate()) << "projected from the day's figures";
  block->controls()->button(QStringLiteral("hoy"))->click();
  EXPECT_FALSE(block->showsEstimate());
}

TEST_F(ChartBlockTest, EveryControlIsReachableWithAPlainWheelAndAPeriodTapKeepsThePlace) {
  using namespace SidewaysRowDriver;
  InsightCardModel card = salesByMethod();
  card.tableRows = QList<Json>{Json::parse(R"({"Cliente": "Ana", "Producto": "Arroz", "Método": "Yape", "Total": "S/ 30"})"),
                               Json::parse(R"({"Cliente": "Beto", "Producto": "Leche", "Método": "Efectivo", "Total": "S/ 20"})")};
  state.resetForCard(card);
  state.setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  const auto block = show(card);
  // isVisible is true only inside a shown window, and the pending layout events must run before
  // positions in the row mean anything.
  block->show();
  QCoreApplication::processEvents();
  SidewaysScrollArea* row = block->controls()->choices();
  QWidget* month = block->controls()->button(QStringLiteral("mes"));
  ASSERT_FALSE(wholeInView(row, month)) << "three groupings push the period switch out of view";
  EXPECT_TRUE(row->edgeHint(Qt::RightEdge)->isVisible());
  ASSERT_TRUE(wheelUntilInView(row, month));
  // The row had to scroll to bring the button into view, so a row put back to its start by the tap
  // would fail the comparison below.
  const int place = row->horizontalScrollBar()->value();

  QTest::mouseClick(month, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(state.chartPeriod, QStringLiteral("mes"));
  // Row and button are looked up again rather than reused, as the tap may have replaced the
  // controls.
  SidewaysScrollArea* after = block->controls()->choices();
  EXPECT_EQ(after->horizontalScrollBar()->value(), place);
  EXPECT_TRUE(wholeInView(after, block->controls()->button(QStringLiteral("mes"))));
}

TEST_F(ChartBlockTest, FiguresOfTheCardsOwnPeriodHideTheStats) {
  InsightCardModel card = salesByMethod();
  card.items = {{u("Ventas"), u("S/ 895.50"), {}, {}}};
  state.resetForCard(card);
  state.setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  auto block = show(card);
  EXPECT_EQ(block->findChild<ChartStatsBox*>(), nullptr);
  ASSERT_NE(block->findChild<ProportionStrip*>(), nullptr);
  EXPECT_EQ(block->findChild<ProportionStrip*>()->height(), 6);

  block->controls()->button(QStringLiteral("mes"))->click();
  EXPECT_NE(block->findChild<ChartStatsBox*>(), nullptr);
}

struct StyleShot {
  // Used as the state's style, as its button's key and in the test's name, where gtest takes only
  // letters, digits and underscores.
  const char* style;
  bool dark;
};
void PrintTo(const StyleShot& c, std::ostream* os) { *os << c.style << (c.dark ? " dark" : " light"); }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class ChartStyleShotTest : public ChartBlockTest, public ::testing::WithParamInterface<StyleShot> {};

// Renders each style; IXA_CHART_SHOTS names a folder to keep the pictures for a look.
TEST_P(ChartStyleShotTest, DrawsTheStyle) {
  const InsightCardModel card = salesByMethod();
  state.resetForCard(card);
  state.chartStyle = u(GetParam().style);
  state.selectedIndex = 1;
  const auto block = show(card, GetParam().dark);
  block->setPalette(GetParam().dark ? IxaTheme::darkTheme().palette() : IxaTheme::lightTheme().palette());
  const QImage shot = block->grab().toImage();
  ASSERT_GT(shot.height(), 200);
  // The block's own surface, in the margin above its content.
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, 9).name(), GetParam().dark ? "#202326" : "#ffffff");
  // Only the chosen style's button wears the green-to-cyan highlight.
  const auto accented = [&](const char* style) {
    QAbstractButton* button = block->controls()->button(u(style));
    const QColor c = shot.pixelColor(button->mapTo(block.get(), QPoint(4, button->height() / 2)));
    // White and greys have equal green and red and give 0, so only a clearly green or cyan pixel
    // passes.
    return c.green() - c.red() > 60;
  };
  for (const char* style : {"bar", "donut", "line", "ranking"})
    EXPECT_EQ(accented(style), QLatin1String(style) == QLatin1String(GetParam().style)) << style;
  // Every style draws the selected point (Yape) in its own colour.
  const QColor selected = block->figures().colors[1];
  // geometry() counts from the canvas's parent, so the scan relies on that parent sharing the
  // block's origin.
  const QRect canvas = block->canvas()->geometry();
  int selectedPixels = 0;
  for (int y = canvas.top(); y <= canvas.bottom(); ++y)
    for (int x = canvas.left(); x <= canvas.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // The comparison binds looser than the sums and yields 0 or 1, so this counts pixels.
      // Channel differences of 10, 15 and 10 make 35 and count; 20, 20 and 0 make 40 and don't.
      selectedPixels += std::abs(c.red() - selected.red()) + std::abs(c.green() - selected.green()) +
                            std::abs(c.blue() - selected.blue()) < 40;
    }
  EXPECT_GT(selectedPixels, 30);
  const QString folder = qEnvironmentVariable("IXA_CHART_SHOTS");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    shot.save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(u(GetParam().style), GetParam().dark ? "dark" : "light")));
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, ChartStyleShotTest,
                         ::testing::Values(StyleShot{"bar", false}, StyleShot{"bar", true}, StyleShot{"donut", false},
                                           StyleShot{"donut", true}, StyleShot{"line", false}, StyleShot{"line", true},
                                           StyleShot{"ranking", false}, StyleShot{"ranking", true}),
                         [](const ::testing::TestParamInfo<StyleShot>& info) {
                           return std::string(info.param.style) + (info.param.dark ? "Dark" : "Light");
                         });

// The block as a screen at twice the density shows it (its pictures are drawn at that density).
QImage renderTwice(ChartBlock& block) {
  QImage image(block.size() * 2, QImage::Format_ARGB32_Premultiplied);
  // Must be set before painting: it makes the painter work in the block's own units, so a 420 wide
  // block fills all 840 pixels.
  image.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, which would show up as false differences wherever the
  // children paint nothing.
  image.fill(Qt::transparent);
  block.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  // -1 can't pass for the expected 0, so pictures of different sizes fail without reading outside
  // either one.
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

class ChartPictureFreshnessTest : public ChartBlockTest, public ::testing::WithParamInterface<StyleShot> {
 protected:
  // Lets highlight fades and bar growth end and deferred deletions happen; the block takes `width`
  // (as its place in the panel gives it) and its height.
  static void settle(ChartBlock& block, int width) {
    // A widget given to deleteLater stays a child until this event is handled, and its animations
    // would still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    block.setFixedWidth(width);
    block.adjustSize();
    EXPECT_TRUE(QTest::qWaitFor([&] {
      // Looked up afresh at each poll, since handling events in between may delete or start
      // animations. With none at all the wait ends at once.
      const auto animations = block.findChildren<QVariantAnimation*>();
      return std::none_of(animations.begin(), animations.end(),
                          [](const QVariantAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }, kHangBoundMs));
  }
};

// Kept pictures never show a state the block has left: after each change the block draws exactly
// what a new block in the same state draws.
TEST_P(ChartPictureFreshnessTest, EveryChangeDrawsWhatANewBlockDraws) {
  QList<double> points;
  QStringList labels;
  for (int day = 0; day < 30; ++day) {
    // Stays at 400 or more: the sine takes away at most 400 and the weekly step adds 0 to 210. Day
    // 6 gives about 800 + 364 + 210 = 1374.
    points.append(800 + 400 * std::sin(day / 3.0) + (day % 7) * 35);
    labels.append(QStringLiteral("Día %1").arg(day + 1));
  }
  const InsightCardModel card = chartCard(QStringLiteral("d30"), u("Ventas diarias"), points, labels);
  state.resetForCard(card);
  state.setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  state.chartStyle = u(GetParam().style);
  const auto block = show(card, GetParam().dark);
  // The result is dropped on purpose: drawing once lets the block keep pictures that the changes
  // below must make stale.
  renderTwice(*block);
  const QString otherStyle = state.chartStyle == QLatin1String("line") ? u("bar") : u("line");
  int width = block->width();

  // The order matters, as each change starts from the state the last one left: the selection of 2
  // falls in the week's data, and the width stays 520 once set. "size" only sets the variable;
  // settle applies it.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"selection", [&] { state.selectPoint(7); }},
      {"neighbouring selection", [&] { state.selectPoint(8); }},
      {"selection far away", [&] { state.selectPoint(25); }},
      {"size", [&] { width = 520; }},
      {"data", [&] { block->controls()->button(QStringLiteral("semana"))->click(); }},
      {"selection in the new data", [&] { state.selectPoint(2); }},
      {"style", [&] { state.selectStyle(otherStyle); }},
      {"style back", [&] { state.selectStyle(u(GetParam().style)); }},
  };
  for (const auto& [name, change] : changes) {
    change();
    settle(*block, width);
    const QImage kept = renderTwice(*block);
    // Built after the change on the same `state`, so it has no earlier drawing of its own to
    // reuse.
    const auto fresh = show(card, GetParam().dark);
    settle(*fresh, width);
    EXPECT_EQ(differingPixels(kept, renderTwice(*fresh)), 0) << "after the " << name;
  }
}

// Five of the eight pairs: each style at least once, and the line in both themes.
INSTANTIATE_TEST_SUITE_P(Styles, ChartPictureFreshnessTest,
                         ::testing::Values(StyleShot{"bar", false}, StyleShot{"donut", true}, StyleShot{"line", false},
                                           StyleShot{"line", true}, StyleShot{"ranking", false}),
                         [](const ::testing::TestParamInfo<StyleShot>& info) {
                           return std::string(info.param.style) + (info.param.dark ? "Dark" : "Light");
                         });

}  // namespace
