#include "mascot/held_figure_frame.h"

#include "mascot/background_scenery_layer.h"
#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "mascot/oled_eyes_layer.h"
#include "mascot/painted_pieces.h"
#include "mascot/props/executive_glasses_layer.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/props/prop_choice.h"
#include "mascot/volumetric_stage_layer.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every stage's look, the view's default ("", the holo ring) and the state's own ("auto").
const std::vector<QString> kThemes{QString(),
                                   QStringLiteral("none"),
                                   QStringLiteral("auto"),
                                   QStringLiteral("cosmos"),
                                   QStringLiteral("amazonas"),
                                   QStringLiteral("machupicchu"),
                                   QStringLiteral("halloween"),
                                   QStringLiteral("christmas"),
                                   QStringLiteral("festive")};

// Calls `use` with the frame of a figure held as drawn with `fields` while the pieces around it
// move on to `time`, as the view draws them.
template <typename Use>
void withPiecesAt(const MascotPainterFields& fields, QSizeF canvas, double time, Use use) {
  MascotPainterFields at = fields;
  at.time = time;
  MascotFramePose values = computeMascotFramePose(fields);
  values.animTime = computeMascotFramePose(at).animTime;
  use(MascotFrame{at, canvas, values, {}});
}

// The stage with its moving pieces at `animTime`, the rest of it as the frame has it: the whole
// frame of a figure held still while the stage's pieces move on.
class StageWithPiecesAt : public MascotFrameLayer {
 public:
  StageWithPiecesAt(const VolumetricStageLayer& stage, double animTime) : _stage(stage), _animTime(animTime) {}
  void paint(QPainter& painter, const MascotFrame& frame) const override {
    MascotFrame moved{frame.fields, frame.size, frame.values, frame.expression};
    moved.values.animTime = _animTime;
    _stage.paint(painter, moved);
  }

 private:
  const VolumetricStageLayer& _stage;
  double _animTime;
};

// A figure on the desktop's stage as the view draws it: the backdrop, one frame of the figure held
// at its time, and the stage's pieces at later times.
struct HeldFigure {
  HeldFigure(const MascotPainterFields& figure, double size, double dpr) : fields(figure) {
    canvas = mascotCanvasSize(size, false);
    const QSizeF box = mascotBoxSize(size, false);
    backdrop = QImage(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)),
                      QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(dpr);
    backdrop.fill(fields.darkMode ? QColor(0x10, 0x14, 0x18) : QColor(0xF4, 0xF6, 0xF8));
    engine.updateLeafGeometry(fields.leafClosing);
    const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
    under = backdrop.copy();
    {
      QPainter painter(&under);
      painter.setRenderHint(QPainter::Antialiasing);
      stage.paintUnder(painter, frame);
    }
    over = QImage(backdrop.size(), backdrop.format());
    over.setDevicePixelRatio(dpr);
    over.fill(Qt::transparent);
    QPainter painter(&over);
    painter.setRenderHint(QPainter::Antialiasing);
    Ixa3DPainter(engine, fields, {&stage.overPass(), &scenery, &eyes, &glasses, &props}).paint(painter, canvas);
  }

  // The stage's pieces at `time`, around the figure as held.
  void drawPieces(QPaintDevice& device, double time) const {
    withPiecesAt(fields, canvas, time, [&](const MascotFrame& frame) {
      QPainter painter(&device);
      stage.paintMoving(painter, frame);
    });
  }
  // Where they land, as the stage tells it.
  QRegion piecesArea(double time) const {
    std::vector<QRectF> bounds;
    withPiecesAt(fields, canvas, time,
                 [&](const MascotFrame& frame) { bounds = VolumetricStageLayer::movingPiecesBounds(frame); });
    PaintedPieces painted(backdrop.size(), backdrop.devicePixelRatio());
    QPainter painter(&painted);
    painter.setPen(Qt::NoPen);
    painter.drawRects(bounds.data(), int(bounds.size()));
    painter.end();
    return painted.area(24);
  }
  // Puts `region` of the frame with the pieces at `time` into `target`.
  void compose(QImage& target, const QRegion& region, double time) const {
    HeldFigureFrame::compose(target, region, under, over, [&](QImage& image) { drawPieces(image, time); });
  }
  QImage whole(double time) const {
    QImage target(backdrop.size(), backdrop.format());
    target.setDevicePixelRatio(backdrop.devicePixelRatio());
    compose(target, target.rect(), time);
    return target;
  }
  // The same frame drawn in one pass, each layer straight over the one before.
  QImage drawnInOnePass(double time) {
    MascotPainterFields at = fields;
    at.time = time;
    QImage image = backdrop.copy();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const StageWithPiecesAt stageAt(reference, computeMascotFramePose(at).animTime);
    Ixa3DPainter(engine, fields, {&stageAt, &scenery, &eyes, &glasses, &props}).paint(painter, canvas);
    return image;
  }

  MascotPainterFields fields;
  QSizeF canvas;
  QImage backdrop, under, over;
  Ixa3DMeshEngine engine;
  VolumetricStageLayer stage, reference;
  BackgroundSceneryLayer scenery;
  OledEyesLayer eyes;
  ExecutiveGlassesLayer glasses;
  HolographicPropsLayer props;
};

// The most any channel of a pixel differs between two images as large.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
  }
  return largest;
}

// Blending the figure's picture over the stage rounds where drawing it there rounds once: a level
// or two of a channel at most.
constexpr int kBlendRounding = 2;

}  // namespace

// Drawn in its three passes, under the pieces, the pieces and over them, every theme's stage looks
// as drawn in one, light or dark, at any pixel ratio.
TEST(StagePassesTest, TheThreePassesTogetherDrawTheStage) {
  for (const QString& theme : kThemes) {
    for (const bool dark : {false, true}) {
      for (const double dpr : {1.0, 2.0}) {
        MascotPainterFields fields;
        fields.state = MascotState::idle;
        fields.time = 3.7;
        fields.portalBg = theme;
        fields.darkMode = dark;
        const QSizeF canvas = mascotCanvasSize(220, false);
        const MascotFrame frame{fields, canvas, computeMascotFramePose(fields), {}};
        auto blank = [&] {
          QImage image(int(canvas.width() * dpr), int(canvas.height() * dpr), QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(dpr);
          image.fill(QColor(0x20, 0x30, 0x40));
          return image;
        };
        const VolumetricStageLayer whole, parts;
        QImage inOne = blank(), inThree = blank();
        {
          QPainter painter(&inOne);
          whole.paint(painter, frame);
        }
        {
          QPainter painter(&inThree);
          parts.paintUnder(painter, frame);
          parts.paintMoving(painter, frame);
          parts.paintOver(painter, frame);
        }
        EXPECT_EQ(inOne, inThree) << theme.toStdString() << " " << dark << " " << dpr;
      }
    }
  }
}

// Whatever the state, the stage, the theme's darkness, the size, the pixel ratio and the times: a
// frame where only the stage's pieces moved, put together where they were and are over the frame
// before, is the whole frame with the pieces at its time, pixel for pixel; and that is the frame
// drawn in one pass, but for the rounding of blending the figure's picture over the stage.
RC_GTEST_PROP(HeldFigureFrameProperty, APiecesOnlyFrameIsTheWholeFrameAtItsTime, ()) {
  MascotPainterFields fields;
  fields.state = MascotState(*rc::gen::inRange(0, kMascotStateCount));
  fields.portalBg = *rc::gen::elementOf(kThemes);
  fields.darkMode = *rc::gen::arbitrary<bool>();
  fields.time = *rc::gen::inRange(0, 60'000) / 1000.0;
  const double size = *rc::gen::element(165.0, 196.0, 280.0);
  const double dpr = *rc::gen::element(1.0, 1.25, 2.0);
  const auto later = *rc::gen::container<std::vector<int>>(*rc::gen::inRange(1, 4), rc::gen::inRange(0, 3000));
  HeldFigure held(fields, size, dpr);

  double time = fields.time;
  QImage target = held.whole(time);
  RC_ASSERT(largestDifference(target, held.drawnInOnePass(time)) <= kBlendRounding);
  for (const int ms : later) {
    const double next = fields.time + ms / 1000.0;
    held.compose(target, held.piecesArea(time) | held.piecesArea(next), next);
    time = next;
    RC_ASSERT(target == held.whole(time));
  }
  RC_ASSERT(largestDifference(target, held.drawnInOnePass(time)) <= kBlendRounding);
}

// Whatever the state's prop, its form, the size, the pixel ratio and the times: a frame where only
// the prop's moving pieces moved, put together where they were and are over the frame before, is
// the figure as kept with its still prop and the pieces at the frame's time, pixel for pixel.
RC_GTEST_PROP(HeldFigureFrameProperty, APropPiecesFrameIsTheKeptFigureWithThePiecesAtItsTime, ()) {
  MascotPainterFields fields;
  fields.state = MascotState(*rc::gen::suchThat(rc::gen::inRange(0, kMascotStateCount), [](int s) {
    return PropChoice::statePropFor(MascotState(s)) != StateProp::none;
  }));
  fields.compact = *rc::gen::arbitrary<bool>();
  fields.time = *rc::gen::inRange(0, 60'000) / 1000.0;
  const double size = *rc::gen::element(165.0, 196.0, 280.0);
  const double dpr = *rc::gen::element(1.0, 1.25, 2.0);
  const auto later = *rc::gen::container<std::vector<int>>(*rc::gen::inRange(1, 4), rc::gen::inRange(0, 3000));

  MascotRenderer renderer;
  const HolographicPropsLayer props;
  const QImage kept = renderer.render(fields, size, dpr, {nullptr, nullptr, nullptr, nullptr, &props.stillPass()});
  const QSizeF canvas = mascotCanvasSize(size, fields.compact);
  const auto drawPieces = [&](QPaintDevice& device, double time) {
    withPiecesAt(fields, canvas, time, [&](const MascotFrame& frame) {
      QPainter painter(&device);
      props.paintMoving(painter, frame);
    });
  };
  const auto piecesArea = [&](double time) {
    PaintedPieces painted(kept.size(), dpr);
    drawPieces(painted, time);
    return painted.area(24);
  };
  const auto whole = [&](double time) {
    QImage image = kept.copy();
    drawPieces(image, time);
    return image;
  };

  QImage target = whole(fields.time);
  QRegion drawn = piecesArea(fields.time);
  for (const int ms : later) {
    const double time = fields.time + ms / 1000.0;
    const QRegion pieces = piecesArea(time);
    HeldFigureFrame::compose(target, drawn | pieces, kept, QImage(), {});
    drawPieces(target, time);
    drawn = pieces;
    RC_ASSERT(target == whole(time));
  }
}
