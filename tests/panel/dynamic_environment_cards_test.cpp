/*
 * Drives the whole panel area as a widget in a real window: inputs go in, the state and the
 * popup's value change, and the tests look up the resulting views by object name. Most tests run
 * with instant animations and call settle to reach the final layout; those about movement turn
 * animations on and hold the popup at a chosen value. A recurring question is whether a change
 * rebuilds the views or keeps them, answered with guarded pointers to widgets. The profile,
 * business context and clock are shared by the whole process, so tests that change them must put
 * them back.
 */
#include "widgets/panel/dynamic_environment_cards.h"

#include "panel_test_support.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/chart_block.h"
#include "widgets/common/ixa_cross_fade.h"
#include "widgets/export/omnichannel_card_toolbar.h"
#include "widgets/panel/answer_text.h"
#include "widgets/panel/bottom_dock_view.h"
#include "widgets/panel/card_router.h"
#include "widgets/panel/dynamic_environment_cards_state.h"
#include "widgets/panel/panel_widgets.h"
#include "widgets/panel/response_area_controller.h"
#include "widgets/panel/response_panel_view.h"
#include "support/hang_bound.h"
#include "support/paint_counter.h"
#include "support/rest_frame_counter.h"
#include "support/sideways_row_driver.h"
#include "widgets/charts/chart_controls_row.h"
#include "widgets/charts/chart_panel_state.h"
#include "widgets/common/sideways_scroll_area.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

using namespace PanelTest;

namespace {

// Screenshots are written for people to look at; no test compares them with stored pictures.
QString shotDir() {
  const QString dir = QDir::tempPath() + QStringLiteral("/panel");
  QDir().mkpath(dir);
  return dir;
}

// The area is both a child of the window and owned by the smart pointer. It is declared after the
// window, so it is destroyed first and the window never deletes it a second time.
class PanelArea : public ::testing::Test {
 protected:
  void SetUp() override {
    // Instant animations let one settle reach the end state, with no waiting on timers.
    DynamicEnvironmentCards::setAnimationsInstant(true);
    IxaTheme::loadAssets();
    ProfileService::instance().resetForTests();
    window.resize(1280, 800);
  }
  void TearDown() override {
    // The area goes before the profile is reset, so no live widget reacts to that reset. The clock
    // is restored here because a test may have replaced it, even one that stopped early.
    area.reset();
    ProfileService::instance().resetForTests();
    Clock::setInstance(nullptr);
  }

  // The new area is built before the assignment destroys the old one, so a second call in the same
  // test briefly has both. The returned reference lasts until the next call or the teardown.
  DynamicEnvironmentCards& make(DynamicEnvironmentInputs inputs) {
    area = std::make_unique<DynamicEnvironmentCards>(std::move(inputs), &window);
    window.show();
    settle();
    return *area;
  }

  // Brings the area to rest: pending rebuilds run first, then the old views are really deleted,
  // and only then is the size hint read and the area placed. In a window 1280 wide it sits at x
  // 810 and is 460 wide, which leaves 10 pixels to the right and 12 below.
  void settle() {
    QCoreApplication::sendPostedEvents();
    // Deferred deletions need to be asked for by type here, since no event loop is running to
    // carry them out. Without this, lookups by name could still find replaced views.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QSize hint = area->sizeHint();
    area->setGeometry(window.width() - 470, window.height() - hint.height() - 12, 460, hint.height());
    QCoreApplication::processEvents();
  }

  // Gives null when no view has that name, which tests use to prove that a view is gone.
  QWidget* panelView(const QString& name) { return area->findChild<QWidget*>(name); }

  void shoot(const QString& name) {
    settle();
    area->grab().save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

  // Inside the fixture this name hides the helper that makes messages, which is why the tests
  // write PanelTest::reply for the message and plain reply for the inputs.
  static DynamicEnvironmentInputs reply(std::shared_ptr<const InsightCardModel> card, const ChatMessage& message,
                                        qint64 version = 1) {
    DynamicEnvironmentInputs in;
    in.card = std::move(card);
    in.lastAssistantMessage = message;
    in.replyVersion = version;
    in.onSend = [](const QString&) {};
    return in;
  }

  QWidget window;
  std::unique_ptr<DynamicEnvironmentCards> area;
};

std::shared_ptr<const InsightCardModel> shared(InsightCardModel card) {
  return std::make_shared<const InsightCardModel>(std::move(card));
}

// Each row uses different columns, so the card exercises several tile layouts at once. No chart
// points are set, yet later tests expect a chart and a list of four for it, so a change to these
// rows reaches well beyond one test.
InsightCardModel salesCard() {
  InsightCardModel model = card(QStringLiteral("live_1"), QStringLiteral("Ventas de hoy"));
  model.subtitle = QStringLiteral("Sede Principal · en vivo");
  model.items = {CardItem{QStringLiteral("Total vendido"), QStringLiteral("S/ 1,250.00"), QStringLiteral("+12%"), true},
                 CardItem{QStringLiteral("Yape"), QStringLiteral("S/ 320.00"), QStringLiteral("-3%"), false},
                 CardItem{QStringLiteral("Tickets"), QStringLiteral("48")}};
  model.tableRows = rows(R"([{"Cliente":"ACME SAC","Total":350,"Estado":"Pendiente","Fecha":"12/05/25"},
                             {"Producto":"Arroz","Stock":12},
                             {"Método":"Yape","Monto":"S/ 50.00"},
                             {"Cliente":"Bodega Lucía","Total":"S/ 80.50","Condición":"Crédito a 30 días con garantía personal"}])");
  return model;
}

}  // namespace

// A null function in card means that the panel gets no card at all, which differs from a card
// without content.
struct BodyCase {
  const char* name;
  std::function<InsightCardModel()> card;  // empty: no card
  const char* replyText;
  const char* expectedView;
  bool toolbar;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class PanelBodyChooser : public PanelArea, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PanelBodyChooser, ShowsTheRoutedView) {
  const BodyCase& c = GetParam();
  std::shared_ptr<const InsightCardModel> model = c.card ? shared(c.card()) : nullptr;
  make(reply(model, PanelTest::reply(QString::fromUtf8(c.replyText)), model ? 1 : 0));
  // With no card the version is 0 and the popup is opened by hand, so the body can be looked at.
  if (!model) area->controller().openPopup(false);
  settle();
  EXPECT_NE(panelView(QString::fromUtf8(c.expectedView)), nullptr) << c.expectedView;
  // Matched by prefix because the rest of the toolbar's name depends on the card shown.
  const bool hasToolbar = !area->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^toolbar_"))).isEmpty();
  EXPECT_EQ(hasToolbar, c.toolbar);
  shoot(QStringLiteral("route_") + QString::fromUtf8(c.name));
}

// Only the receipt and the data card have an export toolbar. A reply without a card still gets a
// conversational view, keyed msg_m1 after its message, while a blank reply leaves just the
// placeholder.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelBodyChooser,
    ::testing::Values(
        BodyCase{"Receipt",
                 [] {
                   InsightCardModel m = card(QStringLiteral("k"));
                   m.voucherData = json(R"({"doc_type":"boleta"})");
                   return m;
                 },
                 "Listo", "voucher_card_k", true},
        BodyCase{"Preview",
                 [] {
                   InsightCardModel m = card(QStringLiteral("k"));
                   m.customerData = json(R"({"status":"preview","sale_prev_id":418})");
                   return m;
                 },
                 "Revisa", "sale_prev_card_k_false", false},
        BodyCase{"VerifiedCustomer",
                 [] {
                   InsightCardModel m = card(QStringLiteral("k"));
                   m.customerData = json(R"({"status":"ok","already_existed":true})");
                   return m;
                 },
                 "Encontrado", "cust_ok_card_k", false},
        BodyCase{"Registration", [] { return card(QStringLiteral("k")); }, "Vamos a registrar al cliente",
                 "cust_reg_card_k", false},
        BodyCase{"SaleItems",
                 [] {
                   InsightCardModel m = card(QStringLiteral("k"));
                   m.customerData = json(R"({"status":"builder"})");
                   return m;
                 },
                 "Dime los productos", "sale_items_card_k", false},
        BodyCase{"CashOpen", [] { return card(QStringLiteral("k")); }, "¿Con qué monto inicial abres tu caja?",
                 "cash_open_card_k", false},
        BodyCase{"Conversational", [] { return card(QStringLiteral("conv_1"), QStringLiteral("  ")); },
                 "Hola, **soy Ixa**.\n- Te ayudo con tu caja\n- Y con tus ventas", "conv_card_conv_1_m1", false},
        BodyCase{"DataCard", salesCard, "Vendiste **S/ 1,250.00** hoy.\n\nDetalle por cliente.", "live_card_live_1_m1",
                 true},
        BodyCase{"NoCardWithReply", nullptr, "Hola, soy Ixa", "conv_card_msg_m1", false},
        BodyCase{"NoCardBlankReply", nullptr, "   ", "panelPlaceholder", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelArea, ToolbarSitsUnderTheCardAndKeepsItsStateUntilWhatItShowsChanges) {
  const auto model = shared(salesCard());
  make(reply(model, PanelTest::reply(QStringLiteral("Vendiste bien."))));
  settle();
  auto* toolbar = area->findChild<OmnichannelCardToolbar*>(QStringLiteral("toolbar_live_1_0"));
  ASSERT_TRUE(toolbar);
  EXPECT_GT(toolbar->height(), 20);
  QWidget* card = panelView(QStringLiteral("live_card_live_1_m1"));
  ASSERT_TRUE(card);
  // Pinned under the card as far as the card shows: a card taller than the panel scrolls above it.
  QScrollArea* scroller = nullptr;
  // Climbs from the card to the scroll area around it. The toolbar must lie outside that area, or
  // it would scroll away with the card.
  for (QWidget* holder = card->parentWidget(); holder && !scroller; holder = holder->parentWidget())
    scroller = qobject_cast<QScrollArea*>(holder);
  ASSERT_TRUE(scroller);
  EXPECT_FALSE(scroller->isAncestorOf(toolbar));
  // The visible part of the card is its rectangle cut to the viewport, both in window coordinates.
  // A tall card's own bottom edge may lie below the toolbar, so it cannot be compared directly.
  const QRect shown = QRect(card->mapTo(&window, QPoint(0, 0)), card->size())
                          .intersected(QRect(scroller->viewport()->mapTo(&window, QPoint(0, 0)), scroller->viewport()->size()));
  EXPECT_GT(toolbar->mapTo(&window, QPoint(0, 0)).y(), shown.bottom());
  shoot(QStringLiteral("card_toolbar"));

  // A rebuild for the same card keeps the bar; chart taps keep the bar, its status line and the
  // chart itself (so its highlights can glide), and the bar exports what the chart now shows.
  toolbar->setStatusLine(QStringLiteral("PDF guardado"), ExportPalette::Outcome::done);
  area->setInputs(reply(model, PanelTest::reply(QStringLiteral("Vendiste bien.")), 2));
  settle();
  EXPECT_EQ(area->findChild<OmnichannelCardToolbar*>(QStringLiteral("toolbar_live_1_0")), toolbar);
  // These pointers turn null if the widget is deleted, so the checks after the chart taps prove
  // that the same objects survived.
  QPointer<OmnichannelCardToolbar> kept(toolbar);
  QPointer<ChartBlock> chart(area->findChild<ChartBlock*>());
  ASSERT_TRUE(chart);
  area->state().chart->selectPoint(1);
  area->state().chart->selectStyle(QStringLiteral("line"));
  settle();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(chart);
  EXPECT_EQ(kept->statusLine(), QStringLiteral("PDF guardado"));
  // The toolbar prepares its card in a coroutine; waiting for it here shows that the export
  // follows the style just chosen.
  EXPECT_EQ(QCoro::waitFor(kept->card()).chartKind, QStringLiteral("line"));
  EXPECT_EQ(area->findChildren<OmnichannelCardToolbar*>().size(), 1);
}

TEST_F(PanelArea, HubReplacesTheCardAndTakesTheTallLimit) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
  area->controller().openManualComposer(QStringLiteral("actions"));
  settle();
  EXPECT_NE(panelView(QStringLiteral("manualActionsHub")), nullptr);
  EXPECT_EQ(panelView(QStringLiteral("live_card_live_1_m1")), nullptr);
  EXPECT_TRUE(area->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^toolbar_"))).isEmpty());
  // The card, without its shadow, keeps within 0.62 of the 800 px window.
  EXPECT_EQ(panelView(QStringLiteral("responsePanel"))->height() - 2 * ResponsePanelView::kShadowMargin, 496);
  shoot(QStringLiteral("hub_open"));
  area->controller().openManualComposer(QStringLiteral("team"));
  shoot(QStringLiteral("team_tab"));
}

// With the popup closed the area asks for exactly the dock's height. The 100 pixel margin only
// makes sure that a real panel was open before.
TEST_F(PanelArea, ClosedPanelTakesNoRoom) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
  const int open = area->sizeHint().height();
  area->controller().closePopup();
  settle();
  EXPECT_LT(area->sizeHint().height(), open - 100);
  EXPECT_EQ(area->sizeHint().height(), area->findChild<BottomDockView*>()->sizeHint().height());
}

TEST_F(PanelArea, ViewSwitchTabsChangeTheView) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste hoy"))));
  QWidget* data = panelView(QStringLiteral("live_card_live_1_m1"));
  ASSERT_NE(data, nullptr);
  // The property holds the view actually drawn, which may differ from the tab stored in the state
  // when that tab has nothing to show.
  EXPECT_EQ(data->property("effectiveView").toString(), QStringLiteral("chart"));
  auto* listTab = qobject_cast<QAbstractButton*>(panelView(QStringLiteral("viewTab_table")));
  ASSERT_NE(listTab, nullptr);
  // The count in the tab's name is the number of rows in the card, four here.
  EXPECT_EQ(listTab->accessibleName(), QStringLiteral("Listado (4)"));
  listTab->click();
  settle();
  EXPECT_EQ(area->state().viewTab, QStringLiteral("table"));
  EXPECT_EQ(area->findChildren<QWidget*>(QStringLiteral("rowTile")).size(), 4);
  shoot(QStringLiteral("route_DataCardList"));
  qobject_cast<QAbstractButton*>(panelView(QStringLiteral("viewTab_summary")))->click();
  settle();
  EXPECT_NE(area->findChild<QWidget*>(QStringLiteral("formattedAnswerText")), nullptr);
  shoot(QStringLiteral("route_DataCardText"));
}

TEST_F(PanelArea, ALongReplyTextShowsItsStartAndSaysTheRestIsInTheChat) {
  QString text;
  // Grows the reply until it is at least three times the limit, so the cut is certain to happen
  // whatever the limit is set to.
  for (int i = 0; text.size() < 3 * AnswerText::kShownLength; ++i) text += QStringLiteral("• Cliente **%1** pagó S/ 5.00\n").arg(i);
  make(reply(nullptr, PanelTest::reply(text), 0));
  area->controller().openPopup(false);
  settle();
  qsizetype laidOut = 0;
  // Sums over all text labels, since one answer may be laid out as several. The accessible name
  // serves as the measure of what each label was given.
  for (QWidget* label : area->findChildren<QWidget*>(QStringLiteral("formattedAnswerText"))) laidOut += label->accessibleName().size();
  // Guards the limit below, which would also hold if no text had been shown.
  EXPECT_GT(laidOut, 0);
  EXPECT_LE(laidOut, AnswerText::kShownLength);
  QStringList notes;
  for (ElidedText* line : area->findChildren<ElidedText*>()) notes << line->text();
  EXPECT_TRUE(notes.contains(QStringLiteral("El texto completo sigue en el chat.")));
}

TEST_F(PanelArea, AFigureStripShowsItsFirstFiguresAndCountsTheRest) {
  InsightCardModel many = salesCard();
  many.items.clear();
  for (int i = 0; i < 30; ++i) many.items.append(CardItem{QStringLiteral("Sede %1").arg(i), QStringLiteral("S/ %1.00").arg(i)});
  make(reply(shared(many), PanelTest::reply(QStringLiteral("Ventas por sede"))));
  EXPECT_EQ(area->findChildren<QWidget*>(QStringLiteral("figureValue")).size(), CardRouter::kMaxShownFigures);
  auto* rest = area->findChild<ElidedText*>(QStringLiteral("figuresRest"));
  ASSERT_NE(rest, nullptr);
  // 30 figures with 18 left over means that 12 are shown. The text is a literal, so changing the
  // limit means changing it as well.
  EXPECT_EQ(rest->text(), QStringLiteral("+18 más"));
}

TEST_F(PanelArea, DockChipsSendAndHighlight) {
  QStringList sent;
  DynamicEnvironmentInputs in;
  // Collects what the panel sends; comparing the whole list later also shows that one click sends
  // one message.
  in.onSend = [&](const QString& text) { sent.append(text); };
  make(std::move(in));
  QList<QAbstractButton*> chips;
  for (QAbstractButton* b : area->findChild<QWidget*>(QStringLiteral("dockChips"))->findChildren<QAbstractButton*>()) chips.append(b);
  ASSERT_EQ(chips.size(), 14);
  const auto target = std::find_if(chips.begin(), chips.end(), [](QAbstractButton* b) {
    return b->accessibleName() == QString::fromUtf8("¿Cuánto hay en caja ahora?");
  });
  ASSERT_NE(target, chips.end());
  (*target)->click();
  settle();
  EXPECT_EQ(sent, QStringList{QString::fromUtf8("¿Cuánto hay en caja ahora?")});
  int selected = 0;
  // The chips are looked up again because the click may have replaced the buttons, which would
  // leave the earlier list pointing at deleted ones.
  for (QAbstractButton* b : area->findChild<QWidget*>(QStringLiteral("dockChips"))->findChildren<QAbstractButton*>()) {
    selected += b->property("selected").toBool();
  }
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(area->findChild<PanelToggleButton*>(), nullptr) << "no reply yet: no panel button";
}

TEST_F(PanelArea, ATabOrChipThatChangesItsMarkFadesAndThenNothingRuns) {
  DynamicEnvironmentInputs in;
  in.onSend = [](const QString&) {};
  make(std::move(in));
  // Turned on only after the area is built, so the first display adds no fades of its own.
  DynamicEnvironmentCards::setAnimationsInstant(false);
  // Names the widgets being faded right now: each running fade is a child of the widget that it
  // covers. Sorting makes the result independent of the order of creation.
  const auto fading = [this] {
    QStringList names;
    for (IxaCrossFade* fade : area->findChildren<IxaCrossFade*>()) names << fade->parentWidget()->objectName();
    names.sort();
    return names;
  };
  // Accepts an object name or an accessible name, as tabs are known by the first and chips by the
  // second. If several visible buttons match, the last one is clicked. The assertion inside only
  // leaves this lambda, so the test itself goes on after a failed lookup.
  const auto tap = [this](const QString& name) {
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : area->findChildren<QAbstractButton*>()) {
      if (b->isVisible() && (b->objectName() == name || b->accessibleName() == name)) button = b;
    }
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    settle();
  };

  tap(QStringLiteral("dockTab_Hacer"));
  // The tab that lost its mark and the one that took it; the chips are new ones, nothing to fade.
  EXPECT_EQ(fading(), (QStringList{QStringLiteral("dockTab_Hacer"), QStringLiteral("dockTab_Preguntar")}));
  // The first fades must be over before the next tap, or they would be counted with the chip's
  // own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fading().isEmpty(); }, kHangBoundMs));
  // A form's chip: it takes the mark, and only it fades.
  const QList<QAbstractButton*> chips = area->findChild<QWidget*>(QStringLiteral("dockChips"))->findChildren<QAbstractButton*>();
  ASSERT_FALSE(chips.isEmpty());
  const QString picked = chips.first()->accessibleName();
  tap(picked);
  const QList<IxaCrossFade*> fades = area->findChildren<IxaCrossFade*>();
  ASSERT_EQ(fades.size(), 1);
  EXPECT_EQ(fades.first()->parentWidget()->accessibleName(), picked);
  EXPECT_TRUE(fades.first()->parentWidget()->property("selected").toBool());
  // Once still, no animation of the dock is left running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fading().isEmpty(); }, kHangBoundMs));
  for (const QAbstractAnimation* run : area->findChild<BottomDockView*>()->findChildren<QAbstractAnimation*>())
    EXPECT_NE(run->state(), QAbstractAnimation::Running);
  // The setting is static and outlives this test; if an assertion ends the test early, the next
  // SetUp sets it again.
  DynamicEnvironmentCards::setAnimationsInstant(true);
}

// The button's glow pulses on the clock's rest frames, where the figure and the waves at rest
// show theirs, so the window repaints once for them all; the widgets behind the glow do not repaint.
TEST_F(PanelArea, TheButtonsGlowStepsOnTheClocksRestFramesOnlyAndRepaintsNothingBehind) {
  DynamicEnvironmentCards::setAnimationsInstant(false);
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
  // Once the panel has opened, only the glow moves.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QList<QAbstractAnimation*> runs = area->findChildren<QAbstractAnimation*>();
    return std::none_of(runs.begin(), runs.end(), [](auto* run) { return run->state() == QAbstractAnimation::Running; });
  }, kHangBoundMs));
  settle();
  auto* button = area->findChild<PanelToggleButton*>();
  ASSERT_NE(button, nullptr);
  // The button must be registered with the window's frame clock, otherwise counting the clock's
  // frames would say nothing about the glow.
  ASSERT_TRUE(FrameClock::of(button)->isAttached(button));
  // The glow is a value of the application's clock, which moves on with the frames.
  auto wall = std::make_shared<FixedClock>(Clock::instance().nowMs());
  Clock::setInstance(wall);
  RestFrameCounter clock(FrameClock::of(button), wall);
  PaintCounter paints, behind;
  button->installEventFilter(&paints);
  // Listens to every ancestor up to the window, since a see-through button could force any of them
  // to repaint.
  for (QWidget* below = button->parentWidget(); below; below = below->parentWidget()) below->installEventFilter(&behind);
  // The paint counts are compared with the rest frames that fell within these 24 ticks, not with
  // the ticks themselves.
  ASSERT_TRUE(clock.countTicks(24));
  EXPECT_GT(paints.paints, 0);
  // One asked for on the last rest frame may still come.
  EXPECT_LE(paints.paints, clock.restFrames + 1);
  // The first step may still find the button drawn over what lies behind, before it took its picture.
  EXPECT_LE(behind.paints, 1);
  DynamicEnvironmentCards::setAnimationsInstant(true);
}

TEST_F(PanelArea, ScreenshotsOpenAndClosedLightAndDark) {
  for (const bool dark : {false, true}) {
    ProfileService::instance().setDarkMode(dark);
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Each pass builds a new area under the theme just set, so widgets are looked up again in the
    // loop and none is kept between passes.
    make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste **S/ 1,250.00** hoy."))));
    auto* button = area->findChild<PanelToggleButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->look(), PanelToggleButton::Look::open);
    shoot(QStringLiteral("open_") + mode);
    area->controller().closePopup();
    settle();
    // Closing the panel while a reply is there changes the button from its open look to the one
    // that calls for attention.
    EXPECT_EQ(area->findChild<PanelToggleButton*>()->look(), PanelToggleButton::Look::attention);
    shoot(QStringLiteral("closed_") + mode);
    area->controller().openManualComposer(QStringLiteral("hacer") == mode ? QString() : QStringLiteral("actions"));
    area->controller().closePopup();
    settle();
    shoot(QStringLiteral("closed_hacer_") + mode);
  }
}

TEST_F(PanelArea, MidRunDrawsASnapshotInsteadOfThePanel) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
  area->controller().closePopup();
  settle();
  QWidget* panel = panelView(QStringLiteral("responsePanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  // Opening from closed, caught part way: the panel is pictured, not laid out.
  DynamicEnvironmentCards::setAnimationsInstant(false);
  area->controller().togglePopupFromRightButton();
  // Setting the value by hand freezes the run at 60 percent, so the test does not depend on
  // timing.
  area->state()._popupController->setValue(0.6);
  DynamicEnvironmentCards::setAnimationsInstant(true);
  settle();
  // The real panel stays hidden during the run; only its picture is painted by the area.
  EXPECT_FALSE(panel->isVisible());
  const QImage frame = area->grab().toImage();
  frame.save(shotDir() + QStringLiteral("/mid_run.png"));
  // Compares the middle of the panel's place with a corner of the area where nothing is drawn.
  // Equal colours would mean that no picture was painted.
  const QPoint inside = panel->geometry().center();
  EXPECT_NE(frame.pixelColor(inside), frame.pixelColor(QPoint(2, 2))) << "the snapshot is drawn where the panel goes";
  // Reaching the end of the run swaps the picture for the live panel without any further call.
  area->state()._popupController->setValue(1.0);
  EXPECT_TRUE(panel->isVisible());
}

// A view under the area that paints every pixel of its place and repaints only what it is asked
// to, as the figure does (it redraws just where it moves).
class OpaqueFigure : public QWidget {
 public:
  // Full alpha is needed because the grabbed image is converted to a format whose pixels also read
  // as opaque, so the two values can be compared directly.
  static constexpr QRgb kColour = 0xff336699;
  // Tells Qt that the widget fills all of its own area, so nothing is cleared beneath it. Pixels
  // left there by another widget would stay until this one repaints them.
  explicit OpaqueFigure(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(kColour)); }
};

// The popup's picture over a figure that fills the window: what the user sees, the window's
// backing store (what reached the screen), not a drawing made afresh.
class PanelAreaOverFigure : public PanelArea {
 protected:
  void SetUp() override {
    PanelArea::SetUp();
    // Created before the area, so it lies underneath: later siblings are stacked on top. The
    // window owns it.
    auto* figure = new OpaqueFigure(&window);
    figure->setGeometry(window.rect());
    make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
    area->controller().closePopup();
    settle();
  }
  void TearDown() override {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    PanelArea::TearDown();
  }

  // A frame of a run: the run is started as the user starts it, then held at `value`.
  void frameAt(bool opening, double value) {
    // Animations must be on before the popup is told to move, or it would jump to its end and
    // there would be no frame to hold.
    DynamicEnvironmentCards::setAnimationsInstant(false);
    if (opening) {
      area->controller().openPopup(false);
    } else {
      area->controller().closePopup();
    }
    area->state()._popupController->setValue(value);
    settle();
  }
  // Ends a run in either direction: instant mode first, then the final value, so no animation
  // carries on after the check.
  void rest(bool open) {
    DynamicEnvironmentCards::setAnimationsInstant(true);
    area->state()._popupController->setValue(open ? 1.0 : 0.0);
    settle();
  }
  QImage onScreen() {
    QCoreApplication::processEvents();
    // Grabs the window from the screen, so leftovers that a fresh render would hide stay visible.
    // The format gives one 32-bit value per pixel, which leftBeside relies on when it reads rows.
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Pixels other than the figure's outside the dock and the panel at rest, where only the
  // area's picture can have been.
  int leftBeside() {
    // Counts the pixels in the area's rectangle that are neither the figure's colour nor under the
    // dock or the visible panel. Image positions are used as window coordinates, so the screen has
    // to run at a scale of one.
    const QImage shown = onScreen();
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    QRegion covered(inWindow(area->findChild<BottomDockView*>()));
    QWidget* panel = panelView(QStringLiteral("responsePanel"));
    // A hidden panel covers nothing, so after a closing its whole place must show the figure
    // again.
    if (panel && panel->isVisible()) covered += inWindow(panel);
    // Cutting the rectangle to the image keeps the row and column reads within its bounds.
    const QRect areaRect = inWindow(area.get()) & shown.rect();
    int left = 0;
    for (int y = areaRect.top(); y <= areaRect.bottom(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
      for (int x = areaRect.left(); x <= areaRect.right(); ++x)
        if (row[x] != OpaqueFigure::kColour && !covered.contains(QPoint(x, y))) ++left;
    }
    return left;
  }
};

// The popup's picture grows past the panel's place while it opens (its scale overshoots); once it
// rests, nothing of it shows beside the panel, also over a view that repaints only itself.
TEST_F(PanelAreaOverFigure, AnOpeningLeavesNothingBesideThePanel) {
  // The closed panel must start out clean, or pixels found after the run could not be blamed on
  // it.
  ASSERT_EQ(leftBeside(), 0);
  // Held at several points on the way, because the picture changes size and each size could leave
  // its own edge behind.
  for (const double value : {0.15, 0.4, 0.65, 0.8, 0.9}) frameAt(true, value);
  rest(true);
  onScreen().save(shotDir() + QStringLiteral("/after_opening.png"));
  ASSERT_TRUE(panelView(QStringLiteral("responsePanel"))->isVisible());
  EXPECT_EQ(leftBeside(), 0) << "pixels of the opening left beside the panel";
}

// Openings and closings, cut short by one another at any frame: each time the popup rests,
// nothing of its picture shows beside the dock and the panel.
RC_GTEST_FIXTURE_PROP(PanelAreaOverFigure, NoRunLeavesItsPictureBeside, ()) {
  // The upper bound is exclusive, so there are one to four runs.
  const int runs = *rc::gen::inRange(1, 5);
  for (int run = 0; run < runs; ++run) {
    // The direction is drawn for each run, so the same one can follow itself and an opening can be
    // asked for when the popup is already open.
    const bool opening = *rc::gen::arbitrary<bool>();
    // Frames at hundredths of the run.
    for (int frame = *rc::gen::inRange(0, 4); frame > 0; --frame) frameAt(opening, *rc::gen::inRange(1, 100) / 100.0);
    // The run rests, or the next one starts where it stands.
    if (run + 1 == runs || *rc::gen::arbitrary<bool>()) {
      // Reached at random between runs and always after the last one, so every generated sequence
      // is checked at least once.
      rest(opening);
      // The RapidCheck assertion, unlike a GoogleTest one, lets the library shrink a failing
      // sequence to a short one.
      RC_ASSERT(leftBeside() == 0);
    }
  }
}

// Views under the area's empty part (the mascot) show, take clicks and repaint without it; the
// popup's picture while it runs is drawn beyond the panel's place.
TEST_F(PanelArea, CoversOnlyItsDockAndItsPanelAtRest) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Hola"))));
  QWidget* panel = panelView(QStringLiteral("responsePanel"));
  QWidget* dock = area->findChild<BottomDockView*>();
  ASSERT_TRUE(panel && dock && panel->isVisible());
  // A point 2 pixels from the area's left edge and just below the panel's top. The assertion after
  // it makes sure that this really is beside the panel.
  const QPoint beside(2, panel->y() + 2);
  ASSERT_LT(beside.x(), panel->x());
  EXPECT_EQ(area->mask(), QRegion(panel->geometry()) + dock->geometry());
  EXPECT_FALSE(area->mask().contains(beside));

  DynamicEnvironmentCards::setAnimationsInstant(false);
  area->controller().closePopup();
  area->state()._popupController->setValue(0.6);
  // In Qt an empty mask means no mask, so the picture may be drawn anywhere in the area while it
  // runs.
  EXPECT_TRUE(area->mask().isEmpty()) << "mid-run: the whole area";
  DynamicEnvironmentCards::setAnimationsInstant(true);
  area->state()._popupController->setValue(0.0);
  settle();
  // At rest and closed, only the dock still blocks what lies behind.
  EXPECT_EQ(area->mask(), QRegion(area->findChild<BottomDockView*>()->geometry()));
}

TEST_F(PanelArea, NarrowWindowNarrowsThePanel) {
  window.resize(400, 760);
  // Built directly instead of through make, because settle would force the area to 460 pixels and
  // this test needs it at 380.
  area = std::make_unique<DynamicEnvironmentCards>(
      reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste hoy"))), &window);
  window.show();
  area->setGeometry(10, 0, 380, 740);
  QCoreApplication::sendPostedEvents();
  QWidget* panel = panelView(QStringLiteral("responsePanel"));
  ASSERT_NE(panel, nullptr);
  // The hint includes the shadow on both sides; the panel's card itself is 372 wide, within the
  // 380 given to the area.
  EXPECT_EQ(panel->sizeHint().width(), 372 + 2 * ResponsePanelView::kShadowMargin);
  area->grab().save(shotDir() + QStringLiteral("/narrow.png"));
}

TEST_F(PanelArea, FollowsTheBusinessSituationWhileShown) {
  make({});
  BusinessContextService::instance().setSituation(QStringLiteral("yape"));
  EXPECT_EQ(area->state().situation, QStringLiteral("yape"));
  // Once hidden, the area must ignore the next change and keep the situation that it last showed.
  area->hide();
  BusinessContextService::instance().setSituation(QStringLiteral("plin"));
  EXPECT_EQ(area->state().situation, QStringLiteral("yape"));
  // The service is one object for the whole process, so its situation would otherwise leak into
  // later tests.
  BusinessContextService::instance().resetForTests();
}

TEST_F(PanelArea, FloatingBadgesComingAndGoingKeepTheViewsOnScreen) {
  make(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste hoy"))));
  const QPointer<QWidget> panel = panelView(QStringLiteral("responsePanel"));
  const QPointer<QWidget> dock = area->findChild<BottomDockView*>();
  BusinessContextService& context = BusinessContextService::instance();
  // Sets badges that the query calls for; clearing them afterwards gives the area a second change
  // to react to.
  context.updateFloatingBadgesForQuery(QStringLiteral("¿Cuánto vendí por Yape hoy?"), area->state().situation);
  settle();
  context.clearFloatingBadges();
  settle();
  // If the panel had been rebuilt, the guarded pointer would be null and the lookup would find
  // another widget, so equality means that it was kept.
  EXPECT_EQ(panelView(QStringLiteral("responsePanel")), panel.data());
  EXPECT_EQ(area->findChild<BottomDockView*>(), dock.data());
  context.resetForTests();
}

TEST_F(PanelArea, NewReplyCardTellsTheBusinessContextItsSituation) {
  make({});
  // The word Yape in the title is what leads to the situation checked at the end; the id says
  // nothing about it.
  InsightCardModel wallet = card(QStringLiteral("live_9"), QStringLiteral("Cobros por Yape de hoy"));
  wallet.chartPoints = QList<double>{1, 2};
  // The area starts without a reply, so this one is new: it both passes on the situation and opens
  // the popup.
  area->setInputs(reply(shared(wallet), PanelTest::reply(QStringLiteral("Tus cobros"))));
  settle();
  EXPECT_EQ(BusinessContextService::instance().currentSituation(), QStringLiteral("yape"));
  EXPECT_TRUE(area->state().popupOpen());
  BusinessContextService::instance().resetForTests();
}

TEST_F(PanelArea, RebuildKeepsTheReadersPlaceOnTheSameCard) {
  InsightCardModel many = salesCard();
  QList<Json> list;
  for (int i = 0; i < 20; ++i) list.append(Json{{"Cliente", "C" + std::to_string(i)}, {"Total", i}});
  many.tableRows = list;
  make(reply(shared(many), PanelTest::reply(QStringLiteral("Tus clientes"))));
  // Writing the tab does not redraw anything by itself; the notification after it triggers the
  // rebuild.
  area->state().viewTab = QStringLiteral("table");
  area->state().notifyChanged();
  settle();
  // Looked up on each use, because a rebuild replaces the scroll area and a stored bar would be
  // gone.
  const auto bar = [&] {
    return panelView(QStringLiteral("responsePanel"))->findChild<QScrollArea*>()->verticalScrollBar();
  };
  // Without this much room the value 150 would be clamped, and the check after the rebuild would
  // prove nothing.
  ASSERT_GT(bar()->maximum(), 150);
  bar()->setValue(150);
  area->state().notifyChanged();
  settle();
  EXPECT_EQ(bar()->value(), 150);

  // The same card arrives with a new message id and version, so it is the reply, not the card,
  // that sends the reader back to the top.
  area->setInputs(reply(shared(many), PanelTest::reply(QStringLiteral("Otra respuesta"), QStringLiteral("m2")), 2));
  settle();
  EXPECT_EQ(bar()->value(), 0) << "a new reply starts at the top";
}

// The whole panel is built again on profile and business changes (a period fetch spends a
// credit): the chart's controls row comes back where the user had turned it.
TEST_F(PanelArea, APeriodTapKeepsTheControlsRowWhereTheUserTurnedIt) {
  using namespace SidewaysRowDriver;
  InsightCardModel sales = card(QStringLiteral("live_2"), QStringLiteral("Ventas por método"));
  sales.chartPoints = QList<double>{420, 310.5, 120};
  sales.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape"), QStringLiteral("Tarjeta")};
  sales.tableRows = rows(R"([{"Cliente":"Ana","Producto":"Arroz","Método":"Yape","Total":"S/ 30"},
                             {"Cliente":"Beto","Producto":"Leche","Método":"Efectivo","Total":"S/ 20"}])");
  make(reply(shared(sales), PanelTest::reply(QStringLiteral("Tus ventas"))));
  // The stub answers at once with an empty message, so the period tap completes without any
  // service.
  area->state().chart->setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  const auto controls = [&] { return area->findChild<ChartBlock*>()->controls(); };
  SidewaysScrollArea* row = controls()->choices();
  // The button has to start out of view: only then does showing it again depend on the row's
  // position being restored.
  ASSERT_FALSE(wholeInView(row, controls()->button(QStringLiteral("mes"))));
  ASSERT_TRUE(wheelUntilInView(row, controls()->button(QStringLiteral("mes"))));
  const int place = row->horizontalScrollBar()->value();

  QTest::mouseClick(controls()->button(QStringLiteral("mes")), Qt::LeftButton);
  // Emitted by hand to cause the full rebuild that a profile change brings, without changing the
  // profile.
  emit ProfileService::instance().changed();
  settle();
  ASSERT_EQ(area->state().chart->chartPeriod, QStringLiteral("mes"));
  // Shows that the row is a new widget, as the position would be kept trivially on the old one.
  ASSERT_NE(controls()->choices(), row) << "the panel was built again";
  EXPECT_EQ(controls()->choices()->horizontalScrollBar()->value(), place);
  EXPECT_TRUE(wholeInView(controls()->choices(), controls()->button(QStringLiteral("mes"))));
}

// A tap on the chart changes it in place: the body stays where the reader scrolled it, also when
// the credit the period's question spends builds the panel again.
TEST_F(PanelArea, AChartTapKeepsTheBodyWhereTheReaderScrolledIt) {
  InsightCardModel sales = card(QStringLiteral("live_3"), QStringLiteral("Ventas por cliente"));
  sales.chartPoints = QList<double>{420, 310.5, 120, 95, 60, 42};
  sales.chartLabels = QStringList{"Ana", "Beto", "Carla", "Dora", "Eloy", "Fina"};
  // The figures are added to make the body taller than the short window allows, so that it
  // scrolls.
  sales.items = salesCard().items;
  // A short window: the panel's limit is low and the body scrolls.
  window.resize(1280, 520);
  make(reply(shared(sales), PanelTest::reply(QStringLiteral("Tus ventas por cliente"))));
  area->state().chart->setPeriodQuery([](QString) -> QCoro::Task<ChatMessage> { co_return ChatMessage{}; });
  const auto bar = [&] { return panelView(QStringLiteral("responsePanel"))->findChild<QScrollArea*>()->verticalScrollBar(); };
  const auto controls = [&] { return area->findChild<ChartBlock*>()->controls(); };
  ASSERT_GT(bar()->maximum(), 60);
  // Ten pixels short of the end: if a tap made the body more than that much shorter, the value
  // would be clamped and the check would notice.
  const int place = bar()->maximum() - 10;
  bar()->setValue(place);
  settle();

  controls()->button(QStringLiteral("mes"))->click();
  settle();
  EXPECT_EQ(bar()->value(), place) << "after the period tap";
  emit ProfileService::instance().changed();
  settle();
  EXPECT_EQ(bar()->value(), place) << "after the panel was built again";
  // Each style draws the chart differently, so each tap is a new chance for the body's height to
  // change and move the reader.
  for (const char* style : {"donut", "line", "ranking", "bar"}) {
    controls()->button(QLatin1String(style))->click();
    settle();
    EXPECT_EQ(bar()->value(), place) << style;
  }
}

// The main screen hands the area its inputs again on each of its passes; equal ones keep the views.
TEST_F(PanelArea, EqualInputsKeepTheViewsOnScreen) {
  // Both sets of inputs share this one card, while the message is built afresh each time, so
  // equality cannot rest on the message being the same object.
  const std::shared_ptr<const InsightCardModel> sales = shared(salesCard());
  const struct {
    const char* name;
    std::function<DynamicEnvironmentInputs()> inputs;
  } cases[] = {
      {"nothing to show", [] { return DynamicEnvironmentInputs{}; }},
      {"a reply with its card", [&] { return reply(sales, PanelTest::reply(QStringLiteral("Vendiste hoy"))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.inputs());
    const QPointer<QWidget> panel = panelView(QStringLiteral("responsePanel"));
    const QPointer<QWidget> dock = area->findChild<BottomDockView*>();
    area->setInputs(c.inputs());
    settle();
    // Two things at once: the panel still exists, and its visibility agrees with the popup's
    // state, which is closed for empty inputs.
    EXPECT_TRUE(panel && panel->isVisibleTo(area.get()) == area->state().popupOpen());
    EXPECT_EQ(panelView(QStringLiteral("responsePanel")), panel.data());
    EXPECT_EQ(area->findChild<BottomDockView*>(), dock.data());
  }
}

// A reply lands while it is read aloud; the end of its speech opens the popup and lights the dock.
TEST_F(PanelArea, TheEndOfAReplysSpeechOpensThePanelBuiltForTheReply) {
  make({});
  DynamicEnvironmentInputs landed = reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste hoy")));
  // While the reply is being read aloud its panel is already built, but the popup stays shut.
  landed.isSpeaking = true;
  area->setInputs(landed);
  settle();
  const QPointer<QWidget> panel = panelView(QStringLiteral("responsePanel"));
  const QPointer<QWidget> dock = area->findChild<BottomDockView*>();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(area->state().popupOpen());

  // Only the speaking flag differs and the version is the same, so the opening comes from the end
  // of speech and not from a new reply.
  DynamicEnvironmentInputs spoken = landed;
  spoken.isSpeaking = false;
  area->setInputs(spoken);
  settle();
  EXPECT_TRUE(area->state().popupOpen());
  EXPECT_TRUE(area->state().glowing);
  // The panel built during the speech is the one shown, whereas the dock is replaced to take its
  // lit look.
  EXPECT_EQ(panelView(QStringLiteral("responsePanel")), panel.data());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(dock) << "the dock takes its lit look";
}

TEST_F(PanelArea, AReplyWhileMinimisedShowsWhenRestored) {
  make({});
  // The view of the empty panel; it must still be there after the reply arrives in the minimised
  // window.
  const QPointer<QWidget> before = panelView(QStringLiteral("responsePanel"));
  window.showMinimized();
  QCoreApplication::processEvents();
  area->setInputs(reply(shared(salesCard()), PanelTest::reply(QStringLiteral("Vendiste hoy"))));
  settle();
  EXPECT_EQ(panelView(QStringLiteral("responsePanel")), before.data()) << "no views are made while minimised";

  // Restoring the window is enough to build the waiting reply's views, with no new inputs.
  window.showNormal();
  settle();
  EXPECT_NE(panelView(QStringLiteral("live_card_live_1_m1")), nullptr);
  EXPECT_TRUE(panelView(QStringLiteral("responsePanel"))->isVisible());
}
