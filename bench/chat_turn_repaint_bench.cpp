// A turn's repaint in the chat column: a reply with a 50-row table card is added to a conversation
// of 200 messages and the window is painted once. Reports the time per reply and the widgets the
// reply created.
#include "qt_bench_main.h"
#include "models/chat_message.h"
#include "widgets/chat/text_input_controller.h"
#include "theme/ixa_theme.h"
#include "widgets/chat/chat_panel.h"

#include <QApplication>
#include <QLayout>
#include <benchmark/benchmark.h>

namespace {

// Even indexes are the user's questions and odd ones the replies, whose ** marks give the text
// bold parts to lay out. With 200 messages the last one, id "199", is a reply.
QList<ChatMessage> conversation(int count) {
  QList<ChatMessage> messages;
  for (int i = 0; i < count; ++i) {
    const bool user = i % 2 == 0;
    messages.append({QString::number(i), user ? MessageSender::user : MessageSender::ixa,
                     user ? QStringLiteral("¿Cuánto vendí hoy en la sede principal?")
                          : QStringLiteral("Hoy llevas **S/ 4,250.00** en **38 tickets**; el margen va en **31.5%**.")});
  }
  return messages;
}

// The row keys repeat the column names, which ties each cell to its column; Unidades grows by 3 a
// row, so row 49 holds 147.
ChatMessage replyWithTable(int rows) {
  InsightCardModel card;
  card.id = QStringLiteral("table_1");
  card.title = QStringLiteral("Ventas por producto");
  card.type = CardType::table;
  card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Unidades"), QStringLiteral("Monto")};
  QList<Json> tableRows;
  for (int i = 0; i < rows; ++i)
    tableRows.append(Json{{"Producto", (QStringLiteral("Producto ") + QString::number(i)).toStdString()}, {"Unidades", i * 3}, {"Monto", "S/ 1,250.00"}});
  card.tableRows = tableRows;
  ChatMessage reply{QStringLiteral("reply"), MessageSender::ixa, QStringLiteral("Aquí tienes el **detalle** de hoy.")};
  reply.cards = {card};
  return reply;
}

void chatTurnRepaint(benchmark::State& state) {
  TextInputController controller;
  ChatPanel panel(&controller, {});
  panel.resize(364, 768);
  // The panel has to be visible, since repaint() does nothing on a hidden widget.
  panel.show();
  const QList<ChatMessage> before = conversation(200);
  QList<ChatMessage> after = before;
  after.append(replyWithTable(50));
  double widgets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying the panel and refilling it removes the previous iteration's reply, so each timed
    // refresh starts from the same 200 messages.
    panel.refresh({}, false, false);
    panel.refresh(before, false, false);
    // Layout and painting are forced here, outside the timing; left pending, the old messages'
    // work would be charged to the reply.
    panel.layout()->activate();
    panel.repaint();
    const qsizetype count = panel.findChildren<QWidget*>().size();
    state.ResumeTiming();

    // The list differs from the one shown only by its last message, so the timed part is one added
    // reply, its layout and one synchronous paint.
    panel.refresh(after, false, true);
    panel.layout()->activate();
    panel.repaint();

    state.PauseTiming();
    // Assigned and not summed, so the counter reports the last iteration's growth in child
    // widgets, not a total over the 30 runs.
    widgets = double(panel.findChildren<QWidget*>().size() - count);
    state.ResumeTiming();
  }
  state.counters["widgets_created"] = widgets;
}
BENCHMARK(chatTurnRepaint)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
