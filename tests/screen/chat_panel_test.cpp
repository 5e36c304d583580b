// The chat panel offscreen: sending, chips, the microphone's look, message items and table cards.
#include "screen_fixture.h"

#include "widgets/chat/chat_message_item.h"
#include "widgets/chat/chat_message_list.h"
#include "widgets/chat/chat_panel.h"
#include "widgets/common/sideways_scroll_area.h"
#include "support/sideways_row_driver.h"
#include "widgets/chat/card_data_table.h"
#include "widgets/chat/glass_card.h"
#include "widgets/chat/ixa_rich_text.h"
#include "widgets/chat/table_insight_card.h"
#include "widgets/export/omnichannel_card_toolbar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Fixture for the panel tests. The panel reports through callbacks, and the fixture collects what
// they hand over in sent, quick and mics. GoogleTest builds a new fixture for each test, so these
// start out empty.
class ChatPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { IxaTheme::loadAssets(); }

  // Builds the panel on the shared controller and keeps ownership; the returned pointer is for the
  // caller's convenience. A second call in the same test would destroy the first panel.
  ChatPanel* makePanel() {
    // The actions are matched by position. The typed-text and chip callbacks have the same
    // signature, so swapping them would still compile and send each text to the other list.
    panel = std::make_unique<ChatPanel>(&controller, ChatPanel::Actions{[this] { ++mics; }, [this](QString t) { sent << t; },
                                                                         [this](QString t) { quick << t; }, nullptr, nullptr});
    // The fixed width matters to the chip row test, which needs a row too long for the panel.
    panel->resize(388, 700);
    return panel.get();
  }

  // A card with two deliberately uneven rows: the first carries a key, Extra, that is not a
  // column, and the second has no Método and a numeric Monto. The cell test depends on both.
  static InsightCardModel tableCard(const char* id = "t1") {
    InsightCardModel card;
    card.id = QString::fromUtf8(id);
    card.title = QStringLiteral("Cobros");
    card.type = CardType::table;
    card.tableColumns = QStringList{QStringLiteral("Método"), QStringLiteral("Monto")};
    card.tableRows = QList<Json>{{{"Método", "Yape"}, {"Monto", "S/ 1,250.00"}, {"Extra", "x"}}, {{"Monto", 5}}};
    return card;
  }

  // Declared before the panel so that it is destroyed after it; the panel is given this object's
  // address.
  TextInputController controller;
  std::unique_ptr<ChatPanel> panel;
  QStringList sent;
  QStringList quick;
  int mics = 0;
};
}  // namespace

// Blank text neither reaches the callback nor gets cleared, so the three spaces are still there
// afterwards. Real text is trimmed, handed over, and then wiped from both the controller and the
// field.
TEST_F(ChatPanelTest, SendTrimsAndClearsButBlankTextStays) {
  makePanel();
  controller.setText(QStringLiteral("   "));
  // Emitting the signal directly stands in for the Return key, so the panel needs neither to be
  // shown nor to have focus.
  emit panel->input()->returnPressed();
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(controller.text(), "   ");
  controller.setText(QStringLiteral("  hola  "));
  panel->findChild<QPushButton*>(QStringLiteral("sendButton"))->click();
  EXPECT_EQ(sent, QStringList{"hola"});
  EXPECT_TRUE(controller.text().isEmpty());
  EXPECT_TRUE(panel->input()->text().isEmpty());
}

// A chip goes through the quick callback rather than the one for typed text, which is why a
// half-written draft survives the click.
TEST_F(ChatPanelTest, ChipsSendTheirTextExactlyWithoutTouchingTheField) {
  makePanel();
  controller.setText(QStringLiteral("borrador"));
  const auto chips = panel->findChildren<QPushButton*>(QStringLiteral("questionChip"));
  // Stops the test here if the count changes, before a chip is picked by its index.
  ASSERT_EQ(chips.size(), 7);
  chips[1]->click();
  EXPECT_EQ(quick, QStringList{"¿Qué cliente me está debiendo más?"});
  EXPECT_EQ(controller.text(), "borrador");
}

TEST_F(ChatPanelTest, EveryChipIsReachableWithAPlainWheelAndADragAndTheEdgeSaysMoreFollows) {
  using namespace SidewaysRowDriver;
  makePanel();
  // The panel must be shown and its events processed first: isVisible() is false for a child of a
  // hidden window, and the row's geometry has to be settled.
  panel->show();
  QCoreApplication::processEvents();
  SidewaysScrollArea* row = panel->chipRow();
  const auto chips = panel->findChildren<QPushButton*>(QStringLiteral("questionChip"));
  ASSERT_EQ(chips.size(), 7);
  // This is the premise of the test. If the last chip already fitted, the wheel, drag and edge
  // checks below would prove nothing.
  ASSERT_FALSE(wholeInView(row, chips.last())) << "the row is wider than the panel";
  EXPECT_TRUE(row->edgeHint(Qt::RightEdge)->isVisible());
  EXPECT_FALSE(row->edgeHint(Qt::LeftEdge)->isVisible());

  // The chips are taken in order, so the row ends up far from its start and the left edge has
  // something to announce.
  for (QPushButton* chip : chips) EXPECT_TRUE(wheelUntilInView(row, chip)) << chip->text().toStdString();
  EXPECT_TRUE(row->edgeHint(Qt::LeftEdge)->isVisible());
  wheel(row);  // past the last chip's margin, to the row's end
  EXPECT_FALSE(row->edgeHint(Qt::RightEdge)->isVisible()) << "at the end nothing more follows";

  // A drag pulls the row back; the chip it started on is not pressed by it.
  QPushButton* catalogue = panel->findChild<QPushButton*>(QStringLiteral("catalogueChip"));
  drag(chips.last(), 2000);
  EXPECT_TRUE(wholeInView(row, catalogue));
  // An empty list shows that the drag did not count as a click, and isDown() below shows that the
  // chip was not left looking pressed.
  EXPECT_TRUE(quick.isEmpty());
  EXPECT_FALSE(chips.last()->isDown());

  // The right edge's chevron turns the row on.
  const int before = row->horizontalScrollBar()->value();
  QTest::mouseClick(row->edgeHint(Qt::RightEdge), Qt::LeftButton);
  // The value is read straight after the click with no events processed, so the row has to start
  // moving within the click itself.
  EXPECT_GT(row->horizontalScrollBar()->value(), before);
}

// The first flag is listening and the second speaking. With both set the look is speaking. The
// pill has a word for speaking only: while the panel merely listens it reads as online.
TEST_F(ChatPanelTest, SpeakingWinsOverListeningInTheMicAndThePill) {
  EXPECT_EQ(ChatPanel::micLook(true, true), ChatPanel::MicLook::speaking);
  EXPECT_EQ(ChatPanel::micLook(true, false), ChatPanel::MicLook::listening);
  makePanel();
  panel->refresh({}, true, true);
  EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("statusPill"))->text().endsWith("Hablando"));
  panel->refresh({}, true, false);
  EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("statusPill"))->text().endsWith("En línea"));
}

TEST_F(ChatPanelTest, MessagesAreAddedInPlaceAndAClearedListShowsTheEmptyState) {
  makePanel();
  ChatMessage question{QStringLiteral("1"), MessageSender::user, QStringLiteral("hola")};
  ChatMessage reply{QStringLiteral("2"), MessageSender::ixa, QStringLiteral("**hola**")};
  panel->refresh({question}, false, false);
  // Kept to compare addresses after the next refresh. The same pointer means that the item was
  // left in place and not rebuilt when the reply was added.
  auto* first = panel->findChild<ChatMessageItem*>();
  panel->refresh({question, reply}, false, false);
  EXPECT_EQ(panel->messageItemCount(), 2);
  EXPECT_EQ(panel->findChildren<ChatMessageItem*>().first(), first);
  panel->refresh({}, false, false);
  EXPECT_EQ(panel->messageItemCount(), 0);
}

// Two rules are checked side by side: whether a reply gets the card toolbar, and which of its
// cards are drawn as tables. They can differ, as the builder case shows.
TEST_F(ChatPanelTest, ToolbarAndTableCardsFollowTheCardRules) {
  InsightCardModel metric = tableCard("m1");
  metric.type = CardType::metric;
  ChatMessage reply{QStringLiteral("2"), MessageSender::ixa, QStringLiteral("x")};
  reply.cards = {metric, tableCard("t2")};
  EXPECT_TRUE(ChatMessageItem::showsCardToolbar(reply));
  const auto tables = ChatMessageItem::tableCards(reply);
  // The reply has two cards, but the metric one is left out although it carries the same columns
  // and rows: the type decides, not the data.
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables.first().id, "t2");

  // A builder status on the first card alone removes the toolbar for the whole reply, while the
  // table card beside it is still listed.
  reply.cards.first().customerData = Json{{"status", "builder"}};
  EXPECT_FALSE(ChatMessageItem::showsCardToolbar(reply));
  EXPECT_EQ(ChatMessageItem::tableCards(reply).size(), 1);

  // The same table under the id conv_1 gets neither a toolbar nor a table, so here the id
  // overrides the card type.
  reply.cards = {tableCard("conv_1")};
  EXPECT_FALSE(ChatMessageItem::showsCardToolbar(reply));
  EXPECT_TRUE(ChatMessageItem::tableCards(reply).isEmpty());
}

TEST_F(ChatPanelTest, TableCardShowsCellsByColumnAndMarksMoneyAtTheStart) {
  TableInsightCard card(tableCard());
  auto* table = card.findChild<CardDataTable*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columns(), (QStringList{"Método", "Monto"}));
  // Cells follow the column list, not the row's own keys. Extra is dropped, the missing Método
  // becomes an empty string, and the number 5 becomes the text 5.
  EXPECT_EQ(table->cells(), (QList<QStringList>{{"Yape", "S/ 1,250.00"}, {"", "5"}}));
  EXPECT_EQ(TableInsightCard::cellText(Json{{"a", 2.5}}, "a"), "2.5");
  // A null value reads like a missing one: an empty cell, not the word null.
  EXPECT_EQ(TableInsightCard::cellText(Json{{"a", nullptr}}, "a"), "");
  EXPECT_TRUE(TableInsightCard::isMoneyCell(QStringLiteral("S/ 1,250.00")));
  EXPECT_FALSE(TableInsightCard::isMoneyCell(QStringLiteral("Total S/ 5")));
  // The currency mark has to be the very first character, so even one leading space makes the cell
  // plain text.
  EXPECT_FALSE(TableInsightCard::isMoneyCell(QStringLiteral(" S/ 5")));
}

// The table draws at most 50 rows and a note counts the others. 50 rows need no note, 51 give 51 -
// 50 = 1 in the singular, and 20000 give 19950 in the plural.
TEST_F(ChatPanelTest, ALongTableShowsItsFirstRowsAndCountsTheRest) {
  struct Case {
    int rows;
    const char* note;
  };
  for (const Case& c : {Case{50, nullptr}, Case{51, "1 fila más en el panel y en las exportaciones"},
                        Case{20000, "19950 filas más en el panel y en las exportaciones"}}) {
    InsightCardModel card = tableCard();
    QList<Json> rows;
    for (int i = 0; i < c.rows; ++i) rows.append(Json{{"Método", "Yape " + std::to_string(i)}});
    card.tableRows = rows;
    TableInsightCard view(card);
    const QList<QStringList>& cells = view.findChild<CardDataTable*>()->cells();
    ASSERT_EQ(cells.size(), std::min(c.rows, 50)) << c.rows;
    // In all three cases the last cell is Yape 49, which shows that the rows kept are the first
    // ones and not the latest.
    EXPECT_EQ(cells.last().first(), QStringLiteral("Yape %1").arg(cells.size() - 1));
    auto* note = view.findChild<QLabel*>(QStringLiteral("tableRestNote"));
    // A missing label counts as empty text here, which is what the case without a note expects.
    EXPECT_EQ(note ? note->text() : QString(), c.note ? QString::fromUtf8(c.note) : QString()) << c.rows;
  }
}

TEST(GlassCardTest, CachedShadowsStayWithinTheirMemoryBudget) {
  // Each of these weighs 2.5 MB; the cache keeps what fits in 16 MB.
  for (int i = 0; i < 10; ++i) GlassCard::shadowFor(QSize(400, 1600 + i), 22);
  // At four bytes a pixel, 400 x 1600 is 2.56 million bytes. Six such shadows come to about 15.4
  // million and a seventh would pass the budget, so at most six of the ten remain.
  EXPECT_LE(GlassCard::cachedShadowCount(), 6);
  // Without this lower bound, a cache that stored nothing would pass as well.
  EXPECT_GE(GlassCard::cachedShadowCount(), 1);
}

TEST_F(ChatPanelTest, WideTableScrollsSidewaysInsideTheCard) {
  InsightCardModel wide = tableCard();
  QStringList columns;
  for (int i = 0; i < 12; ++i) columns << QStringLiteral("Columna larga %1").arg(i);
  wide.tableColumns = columns;
  TableInsightCard card(wide);
  // The height comes from the card's own hint, so only the width is forced and the table has to
  // overflow sideways.
  card.resize(320, card.sizeHint().height());
  card.show();
  auto* table = card.findChild<CardDataTable*>();
  EXPECT_GT(table->width(), 320);
  // The table is wider than the card while its scroller is narrower, so the extra width is
  // scrolled inside and does not stretch the card.
  EXPECT_LT(card.findChild<QWidget*>(QStringLiteral("tableScroller"))->width(), 320);
}

// A refresh must compare more than ids: the second message has the same id as the first, but
// different text.
TEST_F(ChatPanelTest, AMessageRewrittenUnderItsOwnIdShowsItsNewText) {
  makePanel();
  ChatMessage welcome{QStringLiteral("welcome"), MessageSender::ixa, QStringLiteral("Estás en la sede **Centro**.")};
  panel->refresh({welcome}, false, false);
  welcome.text = QStringLiteral("Estás en la sede **Norte**.");
  panel->refresh({welcome}, false, false);
  // Widgets released with deleteLater() remain children until this event is delivered. Without it,
  // findChildren could still count the replaced item.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto texts = panel->findChildren<IxaRichText*>(QStringLiteral("messageText"));
  ASSERT_EQ(texts.size(), 1);
  QString shown;
  // The bold markers became run styles, so joining the runs gives the sentence without asterisks.
  for (const auto& run : texts.first()->runs()) shown += run.text;
  EXPECT_EQ(shown, QStringLiteral("Estás en la sede Norte."));
}

TEST_F(ChatPanelTest, UserBubbleIsBrandGreenAndTheReplyHasItsBoldSpans) {
  makePanel();
  ChatMessage question{QStringLiteral("1"), MessageSender::user, QStringLiteral("¿Cuánto vendí hoy?")};
  ChatMessage reply{QStringLiteral("2"), MessageSender::ixa, QStringLiteral("Llevas **S/ 420.50** hoy.")};
  reply.cards = {tableCard()};
  panel->refresh({question, reply}, false, false);
  panel->show();
  QTest::qWait(10);
  const QImage shot = panel->grab().toImage();
  auto* bubble = panel->findChild<QWidget*>(QStringLiteral("userBubble"));
  ASSERT_NE(bubble, nullptr);
  // The point is taken near the bubble's left edge at half its height, then mapped to the panel
  // because the picture is of the whole panel.
  const QPoint inside = bubble->mapTo(panel.get(), QPoint(6, bubble->height() / 2));
  // A grabbed image is measured in device pixels. At a ratio of 2, the point (20, 50) is found at
  // (40, 100).
  EXPECT_EQ(shot.pixelColor(inside * shot.devicePixelRatio()).name(), "#2a9d5c");
  const auto texts = panel->findChildren<IxaRichText*>(QStringLiteral("messageText"));
  ASSERT_EQ(texts.size(), 2);
  // The bold amount splits the sentence into three runs: the text before it, the amount itself and
  // the text after it.
  EXPECT_EQ(texts[1]->runs().size(), 3);
  // The source has an ordinary space after the currency sign. The run holds a no-break space, so a
  // line cannot wrap between sign and figure.
  EXPECT_EQ(texts[1]->runs()[1].text, QStringLiteral("S/\u00a0420.50"));
  EXPECT_EQ(texts[1]->runs()[1].style.color, QColor(0x2A, 0x9D, 0x5C));
  EXPECT_NE(panel->findChild<TableInsightCard*>(), nullptr);
  auto* toolbar = panel->findChild<QWidget*>(QStringLiteral("cardToolbar"));
  ASSERT_NE(qobject_cast<OmnichannelCardToolbar*>(toolbar), nullptr);
  EXPECT_TRUE(toolbar->isVisible());
}

// The text ends up at least 100 characters beyond two steps. Dropping the four asterisks still
// leaves more than two steps, so one click cannot reveal everything and the button must stay until
// the second.
TEST_F(ChatPanelTest, ALongReplyShowsItsFirstPartAndTheRestOnDemand) {
  makePanel();
  QString text = QStringLiteral("**Inicio** ");
  while (text.size() < 2 * IxaRichText::kShownStep + 100) text += QStringLiteral("palabra clave ");
  panel->refresh({{QStringLiteral("1"), MessageSender::ixa, text}}, false, false);
  auto* shown = panel->findChild<IxaRichText*>(QStringLiteral("messageText"));
  auto* more = panel->findChild<QPushButton*>(QStringLiteral("showMoreText"));
  ASSERT_TRUE(shown && more);
  EXPECT_LE(shown->shownLength(), IxaRichText::kShownStep);
  EXPECT_FALSE(more->isHidden());
  more->click();
  EXPECT_LE(shown->shownLength(), 2 * IxaRichText::kShownStep);
  EXPECT_FALSE(more->isHidden());
  more->click();
  EXPECT_TRUE(shown->isComplete());
  // Comparing the whole text shows that nothing was lost or repeated where one part joins the
  // next.
  EXPECT_EQ(shown->plainText(), QString(text).remove(QStringLiteral("**")));
  EXPECT_TRUE(more->isHidden());

  panel->refresh({{QStringLiteral("2"), MessageSender::ixa, QStringLiteral("corto")}}, false, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A short message has no button at all, unlike the long one, whose button still exists but is
  // hidden once everything is shown.
  EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("showMoreText")), nullptr);
}

// The item count covers the whole conversation, while the actual widgets exist only around the
// visible part. The two numbers must not be confused.
TEST_F(ChatPanelTest, ALongConversationBuildsOnlyTheMessagesInView) {
  makePanel();
  panel->show();
  QList<ChatMessage> messages;
  for (int i = 0; i < 500; ++i) {
    messages.append({QString::number(i), i % 2 ? MessageSender::ixa : MessageSender::user, QStringLiteral("mensaje %1").arg(i)});
  }
  panel->refresh(messages, false, false);
  QCoreApplication::processEvents();
  auto* list = panel->findChild<ChatMessageList*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(panel->messageItemCount(), 500);
  // Searches again on each call, because scrolling creates and destroys items and an earlier list
  // would hold stale pointers.
  const auto builtIds = [this] {
    QStringList ids;
    for (ChatMessageItem* item : panel->findChildren<ChatMessageItem*>()) ids << item->messageId();
    return ids;
  };
  EXPECT_TRUE(builtIds().contains("499"));
  EXPECT_LT(builtIds().size(), 100);

  list->verticalScrollBar()->setValue(0);
  // Items that scrolled out are gone only after their deferred deletion runs; message 499 could
  // otherwise still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(builtIds().contains("0"));
  EXPECT_FALSE(builtIds().contains("499"));
  EXPECT_LT(builtIds().size(), 100);
}

TEST_F(ChatPanelTest, ListFollowsNewMessagesOnlyWhileTheUserIsAtTheEnd) {
  makePanel();
  panel->show();
  QList<ChatMessage> messages;
  for (int i = 0; i < 30; ++i) messages.append({QString::number(i), MessageSender::user, QStringLiteral("mensaje %1").arg(i)});
  panel->refresh(messages, false, false);
  QCoreApplication::processEvents();
  QScrollBar* bar = panel->findChild<QScrollArea*>(QStringLiteral("messageScroller"))->verticalScrollBar();
  // Without overflow the bar would stay at 0 and both the following and the staying would pass
  // trivially.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(0);
  messages.append({QStringLiteral("30"), MessageSender::ixa, QStringLiteral("respuesta")});
  panel->refresh(messages, false, false);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), 0);

  bar->setValue(bar->maximum());
  // The old maximum is kept to show that the range really grew, so being at the end again means
  // that the list moved.
  const int before = bar->maximum();
  messages.append({QStringLiteral("31"), MessageSender::ixa, QStringLiteral("otra")});
  panel->refresh(messages, false, false);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->maximum(), before);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ChatPanelTest, ANewReplyShowsItsFirstLineAndAllOfItWhenItFitsButNeverMovesWhileTheUserReadsAbove) {
  makePanel();
  panel->show();
  QList<ChatMessage> messages;
  for (int i = 0; i < 12; ++i) messages.append({QString::number(i), MessageSender::user, QStringLiteral("mensaje %1").arg(i)});
  panel->refresh(messages, false, false);
  QCoreApplication::processEvents();
  auto* list = panel->findChild<ChatMessageList*>();
  QScrollBar* bar = list->verticalScrollBar();
  // Returns null for a message with no widget at the moment, which is normal for one far from the
  // view.
  const auto item = [this](const char* id) -> QWidget* {
    for (ChatMessageItem* built : panel->findChildren<ChatMessageItem*>())
      if (built->messageId() == QLatin1String(id)) return built;
    return nullptr;
  };
  // Events are processed after each refresh so that layout and scrolling have settled before a
  // position is read.
  const auto add = [&](ChatMessage message) {
    messages.append(std::move(message));
    panel->refresh(messages, false, false);
    QCoreApplication::processEvents();
  };
  QString table = QStringLiteral("**Ventas por producto**\n");
  // Both places marked %1 take the row number, so row 3 reads "3. Producto 3: S/ 30.00".
  for (int row = 1; row <= 45; ++row) table += QStringLiteral("%1. Producto %1: S/ %2.00\n").arg(row).arg(row * 10);

  // Taller than the view: its first line stands at the top, its last rows wait below.
  add({QStringLiteral("r1"), MessageSender::ixa, table});
  QWidget* tall = item("r1");
  ASSERT_NE(tall, nullptr);
  ASSERT_GT(tall->height(), list->viewport()->height());
  // The reply's top edge is 10 pixels below the top of the view, so its first line is readable
  // while the end is still out of sight.
  EXPECT_EQ(tall->mapTo(list->viewport(), QPoint(0, 0)).y(), 10);
  EXPECT_LT(bar->value(), bar->maximum());

  // The user asks again without scrolling: the question and a short reply show whole, at the end.
  add({QStringLiteral("q2"), MessageSender::user, QStringLiteral("¿Y ayer?")});
  add({QStringLiteral("r2"), MessageSender::ixa, QStringLiteral("Ayer vendiste **S/ 900.00**.")});
  // The bar was short of its end before these two messages, yet the list still follows: the list
  // had chosen that position itself, not the user.
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(list->viewport()->rect().contains(QRect(item("r2")->mapTo(list->viewport(), QPoint(0, 0)), item("r2")->size())));

  // Scrolled up to read: a new reply moves nothing.
  for (int notch = 0; notch < 3; ++notch) {
    const QPointF at = QRectF(list->viewport()->rect()).center();
    // An angle delta of 120 is one wheel notch upwards in Qt's units, sent to the viewport as a
    // real wheel would be.
    QWheelEvent up(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &up);
  }
  const int reading = bar->value();
  // Makes sure that the view is clearly away from the end, since near it the list would be
  // expected to follow.
  ASSERT_LT(reading, bar->maximum() - 100);
  add({QStringLiteral("r3"), MessageSender::ixa, table});
  EXPECT_EQ(bar->value(), reading);
}
