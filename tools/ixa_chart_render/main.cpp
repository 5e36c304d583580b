// ixa_chart_render --out DIR [--bare] renders the chart block in every style, both themes, at device pixel
// ratios 1 and 2, for a short, a month-long and a year-long series, two selections each, so a
// change to the painting can be compared picture by picture; --bare leaves out the window
// background.
// ixa_chart_render --compare OLD --out NEW lists, per picture of OLD, how many pixels differ in NEW, by how
// much at most (on and off edges), the PSNR and where.
// ixa_chart_render --chart bar --frames N paints the year-long block N times at 800 x 400, DPR 2,
// selecting the next point before each paint (as the benchmark does), and prints the time per paint;
// under callgrind the difference between two frame counts gives the instructions per paint.
#include "../picture_difference.h"
#include "core/number_text.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/chart_block.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

InsightCardModel seriesCard(int count) {
  static const QStringList shortNames = {QStringLiteral("Efectivo"), QStringLiteral("Yape"), QStringLiteral("Tarjeta"),
                                         QStringLiteral("Plin")};
  QList<double> points;
  QStringList labels;
  for (int i = 0; i < count; ++i) {
    points.append(800 + 400 * std::sin(i / 9.0) + (i % 7) * 35);
    labels.append(count <= shortNames.size() ? shortNames[i] : QStringLiteral("Día %1").arg(i + 1));
  }
  InsightCardModel card;
  card.id = QStringLiteral("series%1").arg(count);
  card.title = QStringLiteral("Ventas diarias");
  card.type = CardType::chart;
  card.chartPoints = points;
  card.chartLabels = labels;
  return card;
}

// `bare` leaves out the window background, so the block's own pixels show over transparency.
QImage renderBlock(ChartBlock& block, qreal ratio, bool bare) {
  QImage image(block.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  block.render(&image, {}, {}, bare ? QWidget::DrawChildren : QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

int writeShots(const QString& folder, bool bare) {
  QDir().mkpath(folder);
  const char* styles[] = {"bar", "donut", "line", "ranking"};
  for (int count : {4, 30, 365}) {
    const InsightCardModel card = seriesCard(count);
    for (const char* style : styles) {
      for (bool dark : {false, true}) {
        for (int selected : {1, count - 1}) {
          for (int width : {420, 800}) {
            ChartPanelState state;
            state.resetForCard(card);
            state.chartStyle = QString::fromLatin1(style);
            state.selectedIndex = selected;
            ChartBlock block(card, dark, *card.chartLabels, *card.chartPoints, &state);
            block.setPalette(dark ? IxaTheme::darkTheme().palette() : IxaTheme::lightTheme().palette());
            block.setFixedWidth(width);
            block.adjustSize();
            for (qreal ratio : {1.0, 2.0}) {
              const QString name = QStringLiteral("%1_%2_%3_sel%4_w%5_dpr%6.png")
                                       .arg(QString::fromLatin1(style), dark ? "dark" : "light")
                                       .arg(count)
                                       .arg(selected)
                                       .arg(width)
                                       .arg(ratio);
              if (!renderBlock(block, ratio, bare).save(QDir(folder).filePath(name))) return 1;
            }
          }
        }
      }
    }
  }
  return 0;
}

void timePaints(const QString& style, int frames) {
  const InsightCardModel card = seriesCard(365);
  ChartPanelState state;
  state.resetForCard(card);
  state.chartStyle = style;
  ChartBlock block(card, true, *card.chartLabels, *card.chartPoints, &state);
  block.resize(800, 400);
  std::vector<double> ms;
  QElapsedTimer timer;
  for (int i = 0; i < frames; ++i) {
    state.selectPoint((i + 1) % 365);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    block.resize(800, 400);
    timer.start();
    renderBlock(block, 2, false);
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  QTextStream(stdout) << style << ": " << frames << " paints, median " << NumberText::fixed(ms[ms.size() / 2], 3)
                      << " ms\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  IxaTheme::loadAssets();
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders the chart block to PNG and times its paint."));
  parser.addHelpOption();
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("dir"));
  const QCommandLineOption style(QStringLiteral("chart"), QStringLiteral("Style to time (bar, donut, line, ranking)."),
                                 QStringLiteral("name"), QStringLiteral("bar"));
  const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Paints to time."), QStringLiteral("n"));
  const QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Pictures without the window background."));
  const QCommandLineOption compare(QStringLiteral("compare"), QStringLiteral("Folder of earlier pictures to compare --out with."),
                                   QStringLiteral("dir"));
  parser.addOptions({out, style, frames, bare, compare});
  parser.process(app);
  if (parser.isSet(compare)) return comparePictureFolders(parser.value(compare), parser.value(out)) == 0 ? 0 : 1;
  if (parser.isSet(frames)) {
    bool ok = false;
    const int count = parser.value(frames).toInt(&ok);
    if (!ok || count < 1) {
      QTextStream(stderr) << "Invalid --frames; see --help.\n";
      return 2;
    }
    timePaints(parser.value(style), count);
  }
  if (parser.isSet(out)) return writeShots(parser.value(out), parser.isSet(bare));
  return 0;
}
