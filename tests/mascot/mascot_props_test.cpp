/*
 * Checks which props, costumes, marks and glasses belong to a set of fields, and then how they are
 * painted. The choice tests ask PropChoice alone, without drawing. The paint tests put one layer
 * or piece on a transparent canvas and probe pixels, often at places found by projecting a scene
 * point through the same frame. HolographicPropsLayer keeps some pieces as images from frame to
 * frame, so the later tests compare its output with direct drawing, with the measured shapes, and
 * with its own still and moving passes run one after the other.
 */
#include "mascot/mascot_renderer.h"
#include "mascot/painted_pieces.h"
#include "mascot/props/executive_glasses_layer.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/props/prop_choice.h"
#include "mascot/props/seasonal_costumes.h"
#include "mascot/props/seasonal_props.h"
#include "mascot/props/sunflower_pieces.h"

#include "../../tools/picture_difference.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace {

constexpr double kSize = 200;

// Canvas size and pose come from the same fields the frame carries, so a probe point projected
// through the frame lands where a layer painting that frame would put it.
MascotFrame frameOf(const MascotPainterFields& fields) {
  return MascotFrame{fields, mascotCanvasSize(kSize, fields.compact), computeMascotFramePose(fields),
                     QStringLiteral("bean")};
}

MascotPainterFields propFields(MascotState state, bool compact, double time) {
  MascotPainterFields fields;
  fields.state = state;
  fields.time = time;
  fields.compact = compact;
  return fields;
}

QImage blankCanvas(QSizeF size) {
  // Sizes are rounded up so that a fractional canvas loses no edge pixels. The fill is needed
  // because a new QImage starts with undefined contents, and the tests read alpha 0 as unpainted.
  QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Only one layer of a frame, on a transparent canvas, so its pixels can be probed.
QImage paintLayer(const MascotFrameLayer& layer, const MascotFrame& frame) {
  QImage image = blankCanvas(frame.size);
  QPainter painter(&image);
  layer.paint(painter, frame);
  return image;
}

// The smallest box holding every painted pixel, or an empty rectangle.
QRect paintedBox(const QImage& image) {
  // Uniting a null QRect with a pixel's rectangle gives that rectangle, so the first painted pixel
  // starts the box and a blank image leaves it empty.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
  return box;
}

QRect boxAround(double left, double top, double right, double bottom, double margin = 2) {
  // toAlignedRect() rounds outwards, and the margin leaves room for antialiased edges and line
  // widths, so the box is never tighter than the shape it is computed from.
  return QRectF(QPointF(left - margin, top - margin), QPointF(right + margin, bottom + margin)).toAlignedRect();
}

struct StatePropCase {
  MascotState state;
  StateProp prop;
};
// GoogleTest finds this by argument lookup and prints the state's name in failure messages in
// place of the raw bytes of the struct.
void PrintTo(const StatePropCase& c, std::ostream* os) { *os << mascotStateName(c.state).toStdString(); }

class StatePropChoiceTest : public testing::TestWithParam<StatePropCase> {};

TEST_P(StatePropChoiceTest, StateHoldsItsProp) {
  EXPECT_EQ(PropChoice::statePropFor(GetParam().state), GetParam().prop);
}

// The closing function turns the state's name into the test's name. GoogleTest needs those names
// to be unique within the suite, so a state may be listed only once here.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, StatePropChoiceTest,
    testing::Values(StatePropCase{MascotState::idle, StateProp::none}, StatePropCase{MascotState::hiding, StateProp::none},
                    StatePropCase{MascotState::peeking, StateProp::none},
                    StatePropCase{MascotState::machupicchu, StateProp::none},
                    StatePropCase{MascotState::meditating, StateProp::none},
                    StatePropCase{MascotState::reading, StateProp::glassesAndBook},
                    StatePropCase{MascotState::idea, StateProp::lightBulb},
                    StatePropCase{MascotState::shock, StateProp::lightBulb},
                    StatePropCase{MascotState::warning, StateProp::warningTriangle},
                    StatePropCase{MascotState::alert, StateProp::warningTriangle},
                    StatePropCase{MascotState::success, StateProp::trophy},
                    StatePropCase{MascotState::celebrating, StateProp::trophy},
                    StatePropCase{MascotState::scan360, StateProp::scanRings},
                    StatePropCase{MascotState::turbo360, StateProp::scanRings},
                    StatePropCase{MascotState::gardening, StateProp::sunflower},
                    StatePropCase{MascotState::birthday, StateProp::birthdaySet}),
    [](const testing::TestParamInfo<StatePropCase>& info) { return mascotStateName(info.param.state).toStdString(); });

TEST(PropChoiceTest, EveryStateBeforeTheAliasesHasADistinctPropOrNone) {
  // Thirty props for the thirty-one drawn states (scan360 and turbo360 share one).
  std::set<StateProp> seen;
  int withProp = 0;
  // Only the first 36 values are walked. Later ones are aliases that repeat a prop, as shock does
  // with the light bulb of idea, and would upset both counts.
  for (int i = 0; i < 36; ++i) {
    const StateProp prop = PropChoice::statePropFor(MascotState(i));
    if (prop == StateProp::none) continue;
    ++withProp;
    seen.insert(prop);
  }
  // Of the 36 states 5 hold nothing. The two counts work together: if a second pair of states came
  // to share a prop, the set would drop to 29 while this count stayed at 31.
  EXPECT_EQ(withProp, 31);
  EXPECT_EQ(seen.size(), 30u);
}

TEST(PropChoiceTest, SeasonsChooseTheirCostumeSets) {
  using C = CostumePiece;
  // The sets are compared as ordered lists in which a piece may occur twice, so the two bats below
  // are two entries and their position counts.
  EXPECT_EQ(PropChoice::costumeSetFor(MascotState::christmas), std::vector<C>{C::santaHatAndBeard});
  EXPECT_EQ(PropChoice::costumeSetFor(MascotState::halloween),
            (std::vector<C>{C::witchHat, C::jackOLantern, C::bat, C::bat}));
  for (MascotState other : {MascotState::idle, MascotState::newyear, MascotState::valentine, MascotState::birthday})
    EXPECT_TRUE(PropChoice::costumeSetFor(other).empty()) << mascotStateName(other).toStdString();
}

TEST(PropChoiceTest, MarksOverlayOtherStatesOnlyAndBadgesNeedAList) {
  MascotPainterFields fields;
  fields.state = MascotState::speaking;
  // Both flags stay set through all three steps and only the state changes, so each difference in
  // the marks comes from the state: speaking hides the speaking mark, listening hides the
  // listening mark, and idle hides neither.
  fields.isSpeaking = fields.isListening = true;
  PropOverlays overlays = PropChoice::overlaysFor(fields);
  EXPECT_FALSE(overlays.speakingMark);
  EXPECT_TRUE(overlays.listeningMark);
  EXPECT_FALSE(overlays.badges);

  fields.state = MascotState::listening;
  overlays = PropChoice::overlaysFor(fields);
  EXPECT_TRUE(overlays.speakingMark);
  EXPECT_FALSE(overlays.listeningMark);

  fields.state = MascotState::idle;
  // One entry is enough to turn the badges on. With the list still empty, the first step above
  // expected them off.
  fields.badges = {MascotBrandBadge{"yape", "Yape", "Yape", 0xFF6A1B9A, 0xFF00BFA5}};
  overlays = PropChoice::overlaysFor(fields);
  EXPECT_TRUE(overlays.speakingMark && overlays.listeningMark && overlays.badges);
}

struct GlassesCase {
  const char* name;
  MascotState state;
  double leafClosing, yaw, pitch, lensDepth;
  bool shown;
};
void PrintTo(const GlassesCase& c, std::ostream* os) { *os << c.name; }

class ExecutiveGlassesChoiceTest : public testing::TestWithParam<GlassesCase> {};

TEST_P(ExecutiveGlassesChoiceTest, WornOnlyWhenCodingWithTheFaceInView) {
  const GlassesCase& c = GetParam();
  MascotPainterFields fields;
  fields.state = c.state;
  fields.leafClosing = c.leafClosing;
  fields.yaw = c.yaw;
  fields.pitch = c.pitch;
  // The pose is neutral and the lens depth is passed in, so the result depends on the row's values
  // and not on where the animation puts the face.
  EXPECT_EQ(PropChoice::executiveGlassesShown(fields, Pose3D{}, c.lensDepth), c.shown);
}

// Each row after the first changes a single value of the "coding" row, so a failing row names the
// condition at fault. The leaf's limit is pinned from both sides: 0.42 still shows the glasses and
// 0.43 does not.
INSTANTIATE_TEST_SUITE_P(Conditions, ExecutiveGlassesChoiceTest,
                         testing::Values(GlassesCase{"coding", MascotState::coding, 0, 0, 0.08, 0.6, true},
                                         GlassesCase{"reading", MascotState::reading, 0, 0, 0.08, 0.6, false},
                                         GlassesCase{"leafAtLimit", MascotState::coding, 0.42, 0, 0.08, 0.6, true},
                                         GlassesCase{"leafClosed", MascotState::coding, 0.43, 0, 0.08, 0.6, false},
                                         GlassesCase{"turned", MascotState::coding, 0, 0.96, 0.08, 0.6, false},
                                         GlassesCase{"tipped", MascotState::coding, 0, 0, 1.2, 0.6, false},
                                         GlassesCase{"lensBehind", MascotState::coding, 0, 0, 0.08, 0.2, false}),
                         [](const testing::TestParamInfo<GlassesCase>& info) { return std::string(info.param.name); });

TEST(MascotPropsPaintTest, WarningTriangleStaysInItsBoxInOrange) {
  MascotPainterFields fields;
  fields.state = MascotState::warning;
  fields.time = 1.7;
  const MascotFrame frame = frameOf(fields);
  const QImage image = paintLayer(HolographicPropsLayer(), frame);
  // Projected with the figure's own pose, so the expected box moves with the body at this time.
  const ProjectedPt a = frame.project(frame.values.pose, 0, 2.04, -0.05);
  const double k = a.scale * 0.165;  // the largest pulse
  // The box spans 0.9 k to each side, k upwards and 0.75 k downwards. Using the largest pulse for
  // k keeps the test valid at whatever phase the pulse has at this time.
  EXPECT_TRUE(boxAround(a.x - 0.9 * k, a.y - k, a.x + 0.9 * k, a.y + 0.75 * k).contains(paintedBox(image)));
  const QColor inside = image.pixelColor(int(a.x), int(a.y + 0.2 * k));
  EXPECT_GT(inside.alpha(), 0);
  EXPECT_GT(inside.red(), inside.blue());
}

TEST(MascotPropsPaintTest, TrophyFloatsBesideTheFigureAndDropsItsGlowWhenCompact) {
  MascotPainterFields fields;
  fields.state = MascotState::success;
  fields.yaw = 0.9;  // the trophy stays in the scene however the camera turns the figure
  for (bool compact : {false, true}) {
    fields.compact = compact;
    const MascotFrame frame = frameOf(fields);
    const QImage image = paintLayer(HolographicPropsLayer(), frame);
    // The neutral pose is used here and not the frame's, because the trophy does not sway with the
    // body. The frame's camera, turned by 0.9, still applies.
    const ProjectedPt a = frame.project(Pose3D{}, -0.72, 0.9, 0.56);
    const double w = 0.25 * a.scale, h = 0.3 * a.scale;
    const QColor cup = image.pixelColor(int(a.x + 0.2 * w), int(a.y - 0.7 * h));
    // Exact equality works because the probe lies well inside a flat, opaque fill. It is taken a
    // little right of the middle and 0.21 of the scale above the anchor.
    EXPECT_EQ(cup, QColor::fromRgba(0xFFFACC15)) << compact;
    // Glow only: above the cup's rim, inside the glow disc.
    const QColor glow = image.pixelColor(int(a.x), int(a.y - 0.32 * h - 0.75 * w));
    EXPECT_EQ(glow.alpha() > 0, !compact);
  }
}

TEST(MascotPropsPaintTest, ExecutiveGlassesRingTheLensesWhileCoding) {
  MascotPainterFields fields;
  fields.state = MascotState::coding;
  fields.time = 0.4;
  const MascotFrame frame = frameOf(fields);
  const ExecutiveGlassesLayer glasses;
  const QImage image = paintLayer(glasses, frame);
  const Pose3D pose = ExecutiveGlassesLayer::glassesPose(frame);
  // The glasses follow the eyes by 0.45 of their shift, and both lens centres move by the same
  // amount, 0.264 to either side of it.
  const double e = 0.45 * frame.values.eyeShiftX;
  const ProjectedPt left = frame.project(pose, e - 0.264, 1.155, 0.65);
  const ProjectedPt right = frame.project(pose, e + 0.264, 1.155, 0.65);
  const double rho = 0.168 * left.scale;
  // The lower edge of each ring is painted; the glass inside is faint; nothing far off.
  for (const ProjectedPt& lens : {left, right}) {
    // The two probes tell a ring from a disc: the rim has to be nearly opaque, while halfway
    // between centre and rim only a faint tint is allowed.
    EXPECT_GT(image.pixelColor(int(lens.x), int(lens.y + rho)).alpha(), 200);
    EXPECT_LT(image.pixelColor(int(lens.x), int(lens.y + 0.5 * rho)).alpha(), 40);
  }
  // The line never gets thinner than 2.6 pixels, a floor that applies below a scale of 100. The
  // whole width serves as margin, more than the half that lies outside the ring's radius.
  const double stroke = std::max(0.026 * left.scale, 2.6);
  EXPECT_TRUE(boxAround(left.x - rho, std::min(left.y, right.y) - rho, right.x + rho, std::max(left.y, right.y) + rho,
                        stroke)
                  .contains(paintedBox(image)));

  // Two separate reasons to paint nothing: first another state, then the right state with the leaf
  // at 0.5, past the closing at which the glasses come off.
  fields.state = MascotState::reading;
  EXPECT_TRUE(paintedBox(paintLayer(glasses, frameOf(fields))).isEmpty());
  fields.state = MascotState::coding;
  fields.leafClosing = 0.5;
  EXPECT_TRUE(paintedBox(paintLayer(glasses, frameOf(fields))).isEmpty());
}

TEST(MascotPropsPaintTest, PetalRingsInterleaveAndAnEmptyRingDrawsNothing) {
  MascotPainterFields fields;
  const MascotFrame frame = frameOf(fields);
  // Centred on the painter's origin, where the petals lie symmetric about their rays.
  const SunflowerHead head{200, QPointF(0, 0), 10};
  // The origin is moved to the middle of the canvas and the head sits at that origin, so the
  // probes below add 100 to both coordinates.
  const auto ringImage = [&](const PetalRing& ring) {
    QImage image = blankCanvas(QSizeF(200, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(100, 100);
    PropKit::PropCanvas canvas{painter, frame};
    SunflowerPieces::drawPetalRing(canvas, head, ring);
    return image;
  };
  // A ring of zero petals has no angle between petals to step by, so it must leave the canvas
  // blank.
  EXPECT_TRUE(paintedBox(ringImage({0, 24, 4, 0, 0xFFFACC15, 0xFFD97706})).isEmpty());

  const double pi = std::numbers::pi;
  const QImage straight = ringImage({4, 30, 4, 0, 0xFFFACC15, 0xFFD97706});
  // The same four petals turned by 45 degrees, half the 90 degrees between neighbours, so they
  // fall exactly into the gaps of the first ring.
  const QImage between = ringImage({4, 30, 4, pi / 4, 0xFFFACC15, 0xFFD97706});
  for (int i = 0; i < 4; ++i) {
    const double onPetal = i * pi / 2, offPetal = onPetal + pi / 4;
    const auto probe = [&](const QImage& image, double angle) {
      // Probes 18 pixels from the centre. For the first petal that is pixel (118, 100), and for
      // the gap after it 18·cos 45° is about 12.7, giving pixel (112, 112).
      return image.pixelColor(int(100 + 18 * std::cos(angle)), int(100 + 18 * std::sin(angle)));
    };
    EXPECT_EQ(probe(straight, onPetal), QColor::fromRgba(0xFFFACC15)) << i;
    EXPECT_EQ(probe(straight, offPetal).alpha(), 0) << i;
    EXPECT_EQ(probe(between, offPetal), QColor::fromRgba(0xFFFACC15)) << i;
    EXPECT_EQ(probe(between, onPetal).alpha(), 0) << i;
  }
}

TEST(MascotPropsPaintTest, LanternGlowsOnlyOutsideTheCompactForm) {
  MascotPainterFields fields;
  const QPointF centre(100, 100);
  const double k = 40;
  for (bool compact : {false, true}) {
    fields.compact = compact;
    const MascotFrame frame = frameOf(fields);
    QImage image = blankCanvas(QSizeF(200, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PropKit::PropCanvas canvas{painter, frame};
    SeasonalCostumes::jackOLantern(canvas, centre, k);
    // Ends the painting before the pixels are read.
    painter.end();
    // Beside the outer lobes (which reach 1.02 k) but within the glow.
    EXPECT_EQ(image.pixelColor(int(centre.x() - 1.08 * k), int(centre.y())).alpha() > 0, !compact);
    // With k = 40 the limit is 100 − 41.2, pixel 58. The lobes end at 59.2, so the compact lantern
    // stays right of it, while the glow of the full form reaches further left.
    EXPECT_EQ(paintedBox(image).left() >= int(centre.x() - 1.03 * k), compact);
    // The lit face: the nose sits just below the centre.
    const QColor nose = image.pixelColor(int(centre.x()), int(centre.y() + 0.08 * k));
    // High red together with high green means a yellow light, which tells the lit nose from a
    // darker orange skin.
    EXPECT_GT(nose.red(), 200);
    EXPECT_GT(nose.green(), 150);
  }
}

TEST(MascotPropsPaintTest, HalloweenPiecesKeptAsImagesLookAsDrawnAndGoWithTheState) {
  HolographicPropsLayer layer;
  MascotPainterFields fields;
  fields.state = MascotState::halloween;
  // Paints one frame in either of two ways at twice the resolution. The kept way goes through the
  // one layer shared by all calls, so its images last from frame to frame; the other draws the
  // pieces directly and serves as the reference.
  const auto shot = [&](const MascotFrame& frame, bool kept) {
    QImage image = blankCanvas(frame.size * 2);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    if (kept) {
      layer.paint(painter, frame);
    } else {
      painter.setRenderHint(QPainter::Antialiasing);
      PropKit::PropCanvas canvas{painter, frame};
      SeasonalProps::halloween(canvas);
      SeasonalProps::batsAndEmbers(canvas);
    }
    return image;
  };
  // The same frames again find their images kept.
  for (const double time : {1.2, 3.7, 5.9, 1.2, 3.7}) {
    fields.time = time;
    const MascotFrame frame = frameOf(fields);
    // The two pictures are held to limits and not to equality, since a piece copied from an image
    // need not match a freshly drawn one to the last bit.
    const PictureDifference d = differenceOf(shot(frame, false), shot(frame, true));
    EXPECT_LE(d.largestOffEdges, 6) << time;
    EXPECT_GT(d.psnr, 35) << time;
  }
  EXPECT_GT(layer.sprites().pieces(), 0);
  fields.state = MascotState::idle;
  // Painted only for its effect on the layer, so the picture is dropped: a frame in another state
  // must make the layer let go of the Halloween images.
  shot(frameOf(fields), true);
  EXPECT_EQ(layer.sprites().pieces(), 0);
}

// The tree stands in the scene and the beard's puffs only follow the face: a swaying figure's
// frames copy them from images drawn once (the tree while the camera holds) or once per step of
// the face's size, and look as drawn.
TEST(MascotPropsPaintTest, ChristmasTreeAndBeardAreKeptAsImagesAndLookAsDrawn) {
  HolographicPropsLayer layer;
  MascotPainterFields fields;
  fields.state = MascotState::christmas;
  const auto shot = [&](const MascotFrame& frame, bool kept) {
    QImage image = blankCanvas(frame.size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kept) {
      // Only the still pass is run, yet it is compared with the complete Christmas drawing, so
      // tree and beard both have to be painted in that pass.
      layer.paintStill(painter, frame);
    } else {
      PropKit::PropCanvas canvas{painter, frame};
      SeasonalProps::christmas(canvas);
    }
    return image;
  };
  int frames = 0;
  // Repeated adding of 0.1 gives 30 or 31 frames depending on rounding, and the limit of frames /
  // 3 comes to 10 either way.
  for (double time = 1; time < 4; time += 0.1, ++frames) {
    fields.time = time;
    const MascotFrame frame = frameOf(fields);
    const PictureDifference d = differenceOf(shot(frame, false), shot(frame, true));
    EXPECT_LE(d.largestOffEdges, 6) << time;
    EXPECT_GT(d.psnr, 35) << time;
  }
  // One render for all the frames: yaw and pitch do not change here, so time alone must not cause
  // the tree to be drawn again.
  EXPECT_EQ(layer.sprites().renders("christmas tree"), 1);
  EXPECT_GE(layer.sprites().renders("santa beard"), 1);
  EXPECT_LE(layer.sprites().renders("santa beard"), frames / 3);
}

TEST(MascotPropsPaintTest, SameInputsGiveIdenticalPropFrames) {
  MascotRenderer first, second;
  MascotRenderFlags flags;
  flags.listening = true;
  for (MascotState state : {MascotState::halloween, MascotState::gardening, MascotState::coding, MascotState::charging}) {
    // Each renderer goes through the same states in the same order, so whatever it carries from
    // one state to the next is alike in both and the images have to match exactly.
    EXPECT_EQ(first.render(state, 3.21, kSize, 2, flags), second.render(state, 3.21, kSize, 2, flags))
        << mascotStateName(state).toStdString();
  }
}

}  // namespace

// The pacing measures a prop on its shapes without drawing any image; each piece drawn from a kept
// image is measured where that image lands, within the pixel its placement rounds to, so a step
// measured is a step shown.
TEST(PropPassesTest, MeasuredShapesLieWhereTheKeptDrawingLands) {
  const HolographicPropsLayer layer;
  for (int s = 0; s < kMascotStateCount; ++s) {
    for (const bool compact : {false, true}) {
      // The time differs from state to state, 1.7 for the first and 4.6 for the eleventh, so the
      // props are not all checked at the same phase of their movement.
      const MascotPainterFields fields = propFields(MascotState(s), compact, 1.7 + 0.29 * s);
      const MascotFrame frame = frameOf(fields);
      // Runs a painting against a device that collects the bounds of each piece in the order
      // painted. Both sides paint the still pieces before the moving ones, so equal indices mean
      // the same piece.
      const auto boxes = [&](const std::function<void(QPainter&)>& paint) {
        PaintedPieces pieces(frame.size.toSize());
        QPainter painter(&pieces);
        paint(painter);
        painter.end();
        return pieces.bounds();
      };
      const std::vector<QRectF> measured = boxes([&](QPainter& painter) {
        HolographicPropsLayer::paintStillShapes(painter, frame);
        HolographicPropsLayer::paintMovingShapes(painter, frame);
      });
      const std::vector<QRectF> drawn = boxes([&](QPainter& painter) {
        layer.paintStill(painter, frame);
        layer.paintMoving(painter, frame);
      });
      const std::string name = mascotStateName(fields.state).toStdString() + (compact ? ", compact" : "");
      // Has to stop the test on a mismatch, because the loop below uses indices of the drawn list
      // to read the measured one.
      ASSERT_EQ(measured.size(), drawn.size()) << name;
      for (size_t i = 0; i < drawn.size(); ++i) {
        // Containment is asked in both directions, so every edge has to agree within one pixel.
        // Left edges at 10.0 and 10.6 pass; 10.0 and 11.2 fail. One direction alone would accept a
        // box that is far too small.
        EXPECT_TRUE(measured[i].adjusted(-1, -1, 1, 1).contains(drawn[i]) &&
                    drawn[i].adjusted(-1, -1, 1, 1).contains(measured[i]))
            << name << ": piece " << i << " measured at " << measured[i].x() << "," << measured[i].y() << " "
            << measured[i].width() << "x" << measured[i].height() << ", drawn at " << drawn[i].x() << ","
            << drawn[i].y() << " " << drawn[i].width() << "x" << drawn[i].height();
      }
    }
  }
}

// Drawn in its two passes, the still one and then the moving pieces, every state's prop looks as
// drawn in one.
TEST(PropPassesTest, TheStillAndMovingPassesTogetherDrawTheProp) {
  // Two layers, so the images kept while drawing whole props cannot help or disturb the drawing in
  // two passes.
  const HolographicPropsLayer whole, parts;
  for (int s = 0; s < kMascotStateCount; ++s) {
    for (const bool compact : {false, true}) {
      const MascotPainterFields fields = propFields(MascotState(s), compact, 2.3 + 0.37 * s);
      const MascotFrame frame = frameOf(fields);
      QImage inTwo = blankCanvas(frame.size);
      {
        // The inner block destroys this painter before the image is compared. The still pass has
        // to come first, since the moving pieces are painted over it.
        QPainter painter(&inTwo);
        parts.paintStill(painter, frame);
        parts.paintMoving(painter, frame);
      }
      EXPECT_EQ(paintLayer(whole, frame), inTwo) << mascotStateName(fields.state).toStdString() << compact;
    }
  }
}
