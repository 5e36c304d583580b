// The team chat's timeline on what a server may send within the reply cap: a channel of 5,000
// messages and one message of 7.7 MB. Measured: the time from the overview to the timeline shown
// and painted at its newest message, and the process's peak memory afterwards (run one case per
// process, e.g. --benchmark_filter=messages_5000, for a peak of its own).
#include <sys/resource.h>

#include <QImage>
#include <QScrollBar>

#include "qt_bench_main.h"
#include "screens/team/team_workspace_controller.h"
#include "screens/team/team_workspace_view_inputs.h"
#include "widgets/team/team_chat_timeline.h"

namespace {

Json channel(int count, qsizetype textSize) {
  Json messages = Json::array();
  const std::string words = "Revisamos el arqueo de la caja 2 y el pedido de cemento de mañana. ";
  std::string text;
  while (qsizetype(text.size()) < textSize) text += words;
  text.resize(size_t(textSize));
  for (int id = 1; id <= count; ++id)
    messages.push_back({{"id", id},
                        {"sender_type", id % 3 == 0 ? "ixa" : "user"},
                        {"sender_name", id % 2 ? "Zoila Campos" : "Renato Díaz"},
                        {"sender_role", "Caja"},
                        {"time", "09:12"},
                        {"message_text", text},
                        {"payload", {{"reactions", {{"👍", {{"u4", "Ana"}}}}}}}});
  return {{"status", "ok"}, {"active_group_id", 1}, {"current_user_id", 4},
          {"groups", Json::array({{{"id", 1}, {"name", "General"}}})}, {"messages", messages}};
}

void timelineShown(benchmark::State& run, int count, qsizetype textSize) {
  TeamWorkspaceController controller{TeamWorkspaceOptions{}};
  controller.adoptOverview(channel(count, textSize));
  QWidget window;
  window.resize(900, 760);
  window.show();
  for (auto _ : run) {
    auto* timeline = new TeamChatTimeline(TeamWorkspaceViewInputs::timeline(&controller), TeamPalette::forDarkMode(true));
    timeline->setParent(&window);
    timeline->setGeometry(window.rect());
    timeline->show();
    QCoreApplication::processEvents();
    timeline->verticalScrollBar()->setValue(timeline->verticalScrollBar()->maximum());
    QImage shown = timeline->grab().toImage();
    benchmark::DoNotOptimize(shown);
    run.PauseTiming();
    delete timeline;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  run.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK_CAPTURE(timelineShown, messages_5000, 5000, 60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(timelineShown, message_7_7MB, 1, 7'700'000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runWidgetBenchmarks(argc, argv); }
