/*
 * Checks the stage and the scenery around the figure by probing single pixels, and checks that
 * what their caches keep never changes a frame. Most tests hand a set of fields to paintLayer,
 * which works out the canvas and the pose and paints one layer alone, then look where projectPt2D
 * places a point of the scene. The cache tests set a long-lived layer, renderer or cache against a
 * new one or against direct drawing, so a leftover from an earlier frame shows as a difference,
 * and some also count the renders. Kept objects carry their state from frame to frame, which makes
 * the order of the frames part of those tests.
 */
#include "mascot/background_scenery_layer.h"
#include "mascot/mascot_renderer.h"
#include "mascot/volumetric_stage_layer.h"
#include "../../tools/picture_difference.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// floorPixel projects at this size whatever the image was painted at, so its points fit only
// frames painted at kSize.
constexpr double kSize = 220;

struct ThemeCase {
  const char* name;
  QString key;
  MascotState state;
  QString theme;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ThemeCase. A failing case is then reported by its name.
void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.name; }

class StageThemeTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(StageThemeTest, ResolvesTheKeyInForce) {
  EXPECT_EQ(MascotStage::resolveActivePortalTheme(GetParam().key, GetParam().state), GetParam().theme);
}

// Only the exact key "auto" is answered from the state: music gives machupicchu, and states
// without a theme of their own give holo_ring. Other keys come back unchanged, even "Auto", which
// names no theme. The function at the end turns each case's name into the test's name, so the
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, StageThemeTest,
    ::testing::Values(ThemeCase{"AutoMusic", "auto", MascotState::music, "machupicchu"},
                      ThemeCase{"AutoRain", "auto", MascotState::rain, "amazonas"},
                      ThemeCase{"AutoMeditating", "auto", MascotState::meditating, "cosmos"},
                      ThemeCase{"AutoHalloween", "auto", MascotState::halloween, "halloween"},
                      ThemeCase{"AutoChristmas", "auto", MascotState::christmas, "christmas"},
                      ThemeCase{"AutoBirthday", "auto", MascotState::birthday, "festive"},
                      ThemeCase{"AutoPhotography", "auto", MascotState::photography, "holo_ring"},
                      ThemeCase{"AutoIdle", "auto", MascotState::idle, "holo_ring"},
                      ThemeCase{"NoneStaysNone", "none", MascotState::music, "none"},
                      ThemeCase{"ExplicitKeyWins", "halloween", MascotState::christmas, "halloween"},
                      ThemeCase{"CapitalisedKeyIsNotAuto", "Auto", MascotState::music, "Auto"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageThemeTest, KeysWithoutALookTakeTheDefaultPalette) {
  const auto fallback = MascotStage::paletteFor(QStringLiteral("holo_ring"));
  // Palettes are looked up with the key's case: "Cosmos" gets the cyan motes of the default,
  // "cosmos" its own violet ones.
  const auto capital = MascotStage::paletteFor(QStringLiteral("Cosmos"));
  EXPECT_EQ(capital.glowInner, fallback.glowInner);
  EXPECT_EQ(capital.moteEven, 0xFF00E5FFu);
  EXPECT_EQ(MascotStage::paletteFor(QStringLiteral("cosmos")).moteEven, 0xFFA78BFAu);
}

// One layer drawn alone on a canvas of `under` (transparent unless given) at the frame of
// `fields`, or with a stage lift of its own.
QImage paintLayer(const MascotFrameLayer& layer, const MascotPainterFields& fields, double dpr = 1,
                  QPointF offset = {}, std::optional<double> lift = std::nullopt, QColor under = Qt::transparent,
                  double size = kSize) {
  const QSizeF canvas = mascotCanvasSize(size, fields.compact);
  // The image is two logical units larger than the canvas each way and rounded up, so a ratio such
  // as 1.5 does not cut off the last part of a pixel.
  QImage image(int(std::ceil((canvas.width() + 2) * dpr)), int(std::ceil((canvas.height() + 2) * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(under);
  QPainter painter(&image);
  painter.translate(offset);
  MascotFrame frame{fields, canvas, computeMascotFramePose(fields), fields.eyeExpression};
  // The lift is replaced after the pose has been computed, so the rest of the pose stays what the
  // fields give.
  if (lift) frame.values.stageLift = *lift;
  layer.paint(painter, frame);
  return image;
}

// Gives the pixel of a floor point at `radius` and angle `theta` about the stage's middle: 0 is
// the right-hand side, a quarter turn the front. With radius 0 and another `y` it probes the axis
// above the floor. The answer is in logical pixels without any offset, so a caller that paints at
// ratio 2 must double it.
QPoint floorPixel(const MascotPainterFields& fields, double radius, double theta, double y = -0.02) {
  const ProjectedPt p = projectPt2D({}, {fields.yaw, fields.pitch}, mascotCanvasSize(kSize, fields.compact),
                                    radius * std::cos(theta), y, radius * std::sin(theta));
  return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

MascotPainterFields stageFields(const QString& key, MascotState state = MascotState::idle) {
  MascotPainterFields fields;
  fields.state = state;
  // A fixed time gives the same pose, and so the same lift, whenever the state is the same. Probes
  // worked out apart from the painted frame rely on this.
  fields.time = 0;
  fields.portalBg = key;
  return fields;
}

int maxAlphaAround(const QImage& image, QPoint at, int radius) {
  // Outside the image every pixel reads as clear, which would prove nothing.
  EXPECT_TRUE(image.rect().contains(QRect(at - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)))) << at.x() << "," << at.y();
  // Taking the largest alpha of the square, nine pixels for radius 1, allows for the rounding of
  // the projected point. It also makes a check for emptiness stricter, as one covered pixel is
  // enough to fail it.
  int best = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) best = std::max(best, qAlpha(image.pixel(at + QPoint(dx, dy))));
  return best;
}

TEST(StagePixelTest, RingsTakeTheThemeColourAndNoneLeavesOnlyTheShadow) {
  VolumetricStageLayer layer;
  // The outer ring at its right-hand side; its radius follows the stage lift.
  const MascotPainterFields holo = stageFields(QStringLiteral("holo_ring"));
  const double lift = computeMascotFramePose(holo).stageLift;
  const QImage ring = paintLayer(layer, holo);
  const QColor cyan = ring.pixelColor(floorPixel(holo, 0.88 * lift, 0));
  EXPECT_GT(cyan.alpha(), 60);
  EXPECT_GT(cyan.blue(), cyan.red() + 80);

  const MascotPainterFields inca = stageFields(QStringLiteral("auto"), MascotState::music);
  const QImage gold = paintLayer(layer, inca);
  const QColor warm =
      gold.pixelColor(floorPixel(inca, 0.90 * computeMascotFramePose(inca).stageLift, 0));
  EXPECT_GT(warm.red(), warm.blue() + 80);

  MascotPainterFields none = stageFields(QStringLiteral("none"));
  // Dark mode is where a halo would be drawn, so its absence further down is due to the theme and
  // not to the light.
  none.darkMode = true;
  const QImage bare = paintLayer(layer, none);
  // Where the holo ring showed its cyan.
  EXPECT_EQ(maxAlphaAround(bare, floorPixel(none, 0.88 * lift, 0), 1), 0);
  EXPECT_EQ(qAlpha(bare.pixel(floorPixel(none, 0, 0, 0.92))), 0);  // no halo even in dark mode
  // 0.16 x 255 is 40.8, so an alpha of 41 would already be more than the shadow may have. The
  // colour sum of 0 makes it pure black.
  const QColor shadow = bare.pixelColor(floorPixel(none, 0, 0));
  EXPECT_GT(shadow.alpha(), 4);
  EXPECT_LT(shadow.alpha(), 41);  // 0.16 at most, spread by the blur
  EXPECT_EQ(shadow.red() + shadow.green() + shadow.blue(), 0);
}

TEST(StagePixelTest, RingsShrinkAsTheBodyRises) {
  VolumetricStageLayer layer;
  const MascotPainterFields fields = stageFields(QStringLiteral("holo_ring"));
  const QImage low = paintLayer(layer, fields, 1, {}, 1.0), high = paintLayer(layer, fields, 1, {}, 0.65);
  // The ring's radius is multiplied by the lift, so 0.88 at full lift becomes 0.88 x 0.65 = 0.572.
  // The high frame must be empty at the first place and lit at the second.
  const QPoint full = floorPixel(fields, 0.88, 0), shrunk = floorPixel(fields, 0.88 * 0.65, 0);
  EXPECT_GT(low.pixelColor(full).blue(), 150);
  EXPECT_LT(maxAlphaAround(high, full, 1), 10);
  EXPECT_GT(high.pixelColor(shrunk).blue(), 150);
  // The shadow fades with the lift: 0.16 x 0.65 at most.
  EXPECT_LT(qAlpha(high.pixel(floorPixel(fields, 0, 0))), qAlpha(low.pixel(floorPixel(fields, 0, 0))));
}

TEST(StagePixelTest, TheViewLeavesRoomForTheRingsFrontAndGlow) {
  MascotRenderer renderer;
  for (const char* theme : {"holo_ring", "cosmos"}) {
    MascotRenderFlags flags;
    flags.portalBg = QString::fromLatin1(theme);
    const QImage frame = renderer.render(MascotState::idle, 0, kSize, 2, flags);
    const MascotPainterFields fields = stageFields(flags.portalBg);
    // This is the outer ring's radius, 0.95 for cosmos and 0.88 for holo_ring, scaled by the lift
    // of the pose at time 0, the time the frame is rendered at.
    const double radius = (flags.portalBg == QLatin1String("cosmos") ? 0.95 : 0.88) *
                          computeMascotFramePose(fields).stageLift;
    // The frame is rendered at ratio 2, so the logical point is doubled to reach its pixel.
    const QPoint front = floorPixel(fields, radius, M_PI / 2) * 2;
    ASSERT_TRUE(frame.rect().contains(front)) << theme;
    EXPECT_GT(maxAlphaAround(frame, front, 1), 60) << theme;
    // Nothing is cut at the bottom edge.
    for (int x = 0; x < frame.width(); ++x) ASSERT_EQ(qAlpha(frame.pixel(x, frame.height() - 1)), 0) << theme << " " << x;
  }
}

// Each floor of a bob's lifts is drawn once, however far the figure bounces: a bob that passes
// more lifts than are kept would draw them all again on every bounce.
TEST(StageCacheTest, ABobbingFigureDrawsEachOfItsFloorsOnce) {
  const struct {
    MascotState state;
    const char* theme;
  } cases[] = {{MascotState::idle, "holo_ring"}, {MascotState::christmas, "christmas"},
               {MascotState::newyear, "auto"}};
  for (const auto& bob : cases) {
    // Each bob has a layer of its own, so floors drawn for one theme do not count for the next.
    VolumetricStageLayer layer;
    MascotPainterFields fields = stageFields(QString::fromLatin1(bob.theme), bob.state);
    // Several bobs, a frame every 20 ms (at least two of the idle loop).
    for (int k = 0; k < 450; ++k) {
      fields.time = 0.02 * k;
      paintLayer(layer, fields, 2);
    }
    const int firstBobs = layer.floorsDrawn();
    for (int k = 450; k < 600; ++k) {
      fields.time = 0.02 * k;
      paintLayer(layer, fields, 2);
    }
    // In the 3 s that follow, one or two lifts may still be met for the first time. Floors drawn
    // again on every bounce would go past that bound.
    EXPECT_LE(layer.floorsDrawn() - firstBobs, 2) << bob.theme;
  }
}

TEST(StageCacheTest, AStageDrawnBeforeDrawsWhatANewOneDraws) {
  struct Frame {
    const char* theme;
    bool dark;
    double yaw, pitch, lift;
    double dpr = 2, size = kSize;
    QColor under = Qt::transparent;
  };
  const QColor page(30, 34, 52);
  // The second row repeats the first, and the next ones change the lift, yaw, pitch, darkness and
  // theme one after the other. The eighth returns to the first row's values after all of them. The
  // later rows do the same for the background, the ratio and the size, so a value left out of what
  // the layer compares would bring back a picture that no longer fits.
  const Frame frames[] = {
      {"holo_ring", false, 0, 0.08, 1.0},  {"holo_ring", false, 0, 0.08, 1.0},  {"holo_ring", false, 0, 0.08, 0.98},
      {"holo_ring", false, 0.2, 0.08, 0.98}, {"holo_ring", false, 0.2, 0.16, 0.98}, {"holo_ring", true, 0.2, 0.16, 0.98},
      {"cosmos", true, 0.2, 0.16, 0.98},    {"holo_ring", false, 0, 0.08, 1.0},
      // What lies under the stage, the pixel ratio and the size.
      {"holo_ring", false, 0, 0.08, 1.0, 2, kSize, page}, {"holo_ring", true, 0, 0.08, 1.0, 2, kSize, page},
      {"holo_ring", true, 0, 0.08, 1.0, 2, kSize, Qt::transparent}, {"holo_ring", false, 0, 0.08, 1.0, 1.5},
      {"holo_ring", false, 0, 0.08, 1.0, 1.5, 180}, {"none", false, 0, 0.08, 0.9}, {"none", false, 0, 0.08, 0.9, 2, kSize, page},
  };
  VolumetricStageLayer kept;
  for (const Frame& f : frames) {
    MascotPainterFields fields = stageFields(QString::fromLatin1(f.theme));
    fields.darkMode = f.dark;
    fields.yaw = f.yaw;
    fields.pitch = f.pitch;
    // The temporary layer has nothing kept and draws everything from scratch, so it sets the
    // picture that the long-lived one must match exactly.
    EXPECT_EQ(paintLayer(kept, fields, f.dpr, {}, f.lift, f.under, f.size),
              paintLayer(VolumetricStageLayer(), fields, f.dpr, {}, f.lift, f.under, f.size))
        << f.theme << " dark " << f.dark << " yaw " << f.yaw << " pitch " << f.pitch << " lift " << f.lift << " dpr "
        << f.dpr << " size " << f.size << " under " << f.under.name().toStdString();
  }
}

// A view may keep the halo drawn under its frames: the stage then leaves it out, and the frame is
// the one the stage draws with its halo.
TEST(StageCacheTest, AHaloKeptBelowMakesTheSameFrame) {
  const QColor page(30, 34, 52);
  for (const char* theme : {"holo_ring", "cosmos", "none"}) {
    MascotPainterFields fields = stageFields(QString::fromLatin1(theme));
    fields.darkMode = true;
    const QImage drawn = paintLayer(VolumetricStageLayer(), fields, 2, {3.5, 2}, std::nullopt, page);
    VolumetricStageLayer kept;
    // The frame is put together by hand because paintHalo and paint must both get the same one,
    // with the pose that paintLayer computes for the picture it is compared with.
    const MascotFrame frame{fields, mascotCanvasSize(kSize, false), computeMascotFramePose(fields), {}};
    QImage below(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    below.setDevicePixelRatio(2);
    below.fill(page);
    {
      QPainter painter(&below);
      // The offset is the one given to paintLayer above; at ratio 2 it is a shift of 7 by 4 whole
      // device pixels.
      painter.translate(3.5, 2);
      kept.paintHalo(painter, frame);
      // The halo goes down first, and the layer is told so before it paints. Without this call
      // paint would add the halo a second time.
      kept.setHaloKeptBelow(true);
      kept.paint(painter, frame);
    }
    EXPECT_EQ(below, drawn) << theme;
    // Empty inputs mean that there is no halo to keep, which in dark mode is so only for "none"
    // among these themes.
    EXPECT_EQ(VolumetricStageLayer::haloInputs(frame).isEmpty(), QLatin1String(theme) == QLatin1String("none"));
  }
  // Nothing to keep in light mode.
  const MascotPainterFields light = stageFields(QStringLiteral("holo_ring"));
  EXPECT_TRUE(VolumetricStageLayer::haloInputs({light, mascotCanvasSize(kSize, false), {}, {}}).isEmpty());
}

// The renderer keeps the dark-mode halo as the view does; what it keeps changes with the theme,
// the darkness, the size and the pixel ratio.
TEST(StageCacheTest, TheRendererDrawsWhatANewOneDrawsOverTheHaloItKeeps) {
  struct Frame {
    const char* theme;
    bool dark;
    double time, size, dpr;
  };
  // From the first row to the second only the time changes, so the figure moves over a halo that
  // may stay. After that the theme, the darkness, the ratio and the size change in turn. The last
  // row goes back to cosmos after a theme without a halo.
  const Frame frames[] = {{"holo_ring", true, 0.3, kSize, 2},  {"holo_ring", true, 1.7, kSize, 2},
                          {"cosmos", true, 1.7, kSize, 2},     {"cosmos", false, 1.7, kSize, 2},
                          {"cosmos", true, 1.7, kSize, 1.5},   {"cosmos", true, 1.7, 180, 1.5},
                          {"none", true, 1.7, 180, 1.5},       {"cosmos", true, 2.9, 180, 1.5}};
  MascotRenderer kept;
  for (const Frame& f : frames) {
    MascotRenderFlags flags;
    flags.portalBg = QString::fromLatin1(f.theme);
    flags.darkMode = f.dark;
    EXPECT_EQ(kept.render(MascotState::idle, f.time, f.size, f.dpr, flags),
              MascotRenderer().render(MascotState::idle, f.time, f.size, f.dpr, flags))
        << f.theme << " dark " << f.dark << " at " << f.time << " size " << f.size << " dpr " << f.dpr;
  }
}

TEST(StagePixelTest, HaloOnlyInDarkMode) {
  VolumetricStageLayer layer;
  MascotPainterFields fields = stageFields(QStringLiteral("cosmos"));
  // Beside the figure's middle, inside the halo and away from rings and motes.
  const ProjectedPt body = projectPt2D({}, {fields.yaw, fields.pitch}, mascotCanvasSize(kSize, false), 0, 0.92, 0);
  // The point lies half a unit to the right of the body's middle and 0.3 above it; y grows
  // downwards on the canvas, so going up is a subtraction. The same pixel is read in light and in
  // dark mode.
  const QPoint beside(int(body.x + 0.5 * body.scale), int(body.y - 0.3 * body.scale));
  EXPECT_EQ(qAlpha(paintLayer(layer, fields).pixel(beside)), 0);
  fields.darkMode = true;
  EXPECT_GT(qAlpha(paintLayer(layer, fields).pixel(beside)), 0);
}

// An antialiased flat ellipse, as the cache tests draw it.
void paintCacheDisc(QPainter& p, QPointF centre) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 40, 90));
  p.drawEllipse(centre, 6.2, 4.1);
}

TEST(StageCacheTest, CachedDrawingMatchesDirectDrawingWhereverItSits) {
  // The disc spans 4.1 to 16.5 across and 5.5 to 13.7 down, which lies inside the 24 x 24 bounds
  // given to the cache.
  const auto disc = [](QPainter& p) { paintCacheDisc(p, {10.3, 9.6}); };
  auto shot = [&](StaticLayerCache* cache, QPointF offset) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // At ratio 1.25 the offsets fall between device pixels: (3, 5) lands at (3.75, 6.25) and (3.2,
    // 5.8) at (4, 7.25). An image kept for one place therefore does not fit the other.
    image.setDevicePixelRatio(1.25);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(offset);
    if (cache) {
      cache->draw(painter, QRectF(0, 0, 24, 24), QStringLiteral("disc"), disc);
    } else {
      disc(painter);
    }
    return image;
  };
  StaticLayerCache cache;
  for (QPointF offset : {QPointF(3, 5), QPointF(3.2, 5.8), QPointF(3, 5)}) {
    const QImage cached = shot(&cache, offset), direct = shot(nullptr, offset);
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x) worst = std::max(worst, std::abs(qAlpha(cached.pixel(x, y)) - qAlpha(direct.pixel(x, y))));
    EXPECT_LE(worst, 2) << offset.x() << "," << offset.y();
  }
  EXPECT_EQ(cache.renders(), 3);  // one entry is kept, so the first place again is drawn anew
}

TEST(StageCacheTest, MovingDrawingIsKeptOnceAndPlacedOnTheNearestStep) {
  const auto disc = [](QPainter& p) { paintCacheDisc(p, {0, 0}); };
  const auto shot = [&](StaticLayerCache* cache, QPointF at, double turn, int steps) {
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(at);
    painter.rotate(turn);
    if (cache) {
      // `steps` is the number of positions per device pixel that the drawing may take, so its
      // place is rounded to 1/steps of one.
      cache->drawNearest(painter, QRectF(-8, -6, 16, 12), QStringLiteral("disc"), disc, steps);
    } else {
      disc(painter);
    }
    return image;
  };
  // Alpha-weighted centre, in device pixels, and the alpha in all.
  const auto weight = [](const QImage& image) {
    double sum = 0, x = 0, y = 0;
    for (int j = 0; j < image.height(); ++j)
      for (int i = 0; i < image.width(); ++i) {
        const int a = qAlpha(image.pixel(i, j));
        sum += a, x += a * i, y += a * j;
      }
    // The centre is divided by the alpha in all, so the picture must not be empty.
    return std::tuple{sum, x / sum, y / sum};
  };
  struct Place {
    QPointF at;
    double turn;
    int steps;
    QPointF placedAt;  // where a direct drawing lands as the image does (logical pixels)
  };
  // At ratio 2, x = 20.3 is device pixel 40.6. In whole steps it goes to 41, which is 20.5
  // logical; in quarters it goes to 40.5, which is 20.25. In the same way 20.1 is 40.2, which goes
  // to 40 or to 40.25, and so to 20 or 20.125.
  const Place places[] = {
      {{20, 20}, 0, 1, {20, 20}},        {{20.1, 20.2}, 0, 1, {20, 20}},   {{20.3, 19.8}, 0, 1, {20.5, 20}},
      {{20.1, 20.2}, 0, 4, {20.125, 20.25}}, {{20.3, 19.8}, 0, 4, {20.25, 19.75}},
  };
  StaticLayerCache nearest(8);
  for (const Place& place : places) {
    const QImage cached = shot(&nearest, place.at, place.turn, place.steps);
    const QImage direct = shot(nullptr, place.placedAt, place.turn, 1);
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x) worst = std::max(worst, largestChannelDifference(cached.pixel(x, y), direct.pixel(x, y)));
    EXPECT_LE(worst, 2) << place.at.x() << "," << place.at.y() << " in " << place.steps;
  }
  // Whole device pixels keep one image; quarters one per quarter used.
  EXPECT_EQ(nearest.renders(), 3);

  // Turned, the upright image is sampled where the drawing lies.
  StaticLayerCache turned;
  for (const double turn : {12.0, 33.0, -20.0}) {
    // Sampling a turned image softens it, so single pixels would not match. The total alpha is
    // compared to within 2 % and the centre to within a tenth of a device pixel.
    const auto [kept, keptX, keptY] = weight(shot(&turned, {20.3, 19.9}, turn, 1));
    const auto [drawn, drawnX, drawnY] = weight(shot(nullptr, {20.3, 19.9}, turn, 1));
    EXPECT_NEAR(kept, drawn, 0.02 * drawn) << turn;
    EXPECT_NEAR(keptX, drawnX, 0.1) << turn;
    EXPECT_NEAR(keptY, drawnY, 0.1) << turn;
  }
  // One upright image serves all three angles, as the turn is applied when it is placed.
  EXPECT_EQ(turned.renders(), 1);
}

// Three box passes each way, one channel at a time, as plainly as they can be written.
QImage plainlyBlurred(QImage image, int r) {
  const int w = image.width(), h = image.height(), window = 2 * r + 1;
  auto pass = [&](bool across) {
    // Each pass reads from a copy, otherwise the pixels already written would flow into the sums
    // of their neighbours.
    const QImage in = image.copy();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        quint32 out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          int sum = 0;
          for (int k = -r; k <= r; ++k) {
            const int sx = across ? x + k : x, sy = across ? y : y + k;
            // Pixels outside the image add nothing, yet the sum is still divided by the whole
            // window, so the picture fades towards its edges.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) sum += int((in.pixel(sx, sy) >> shift) & 0xFF);
          }
          // Adding half the window rounds to the nearest level. With r = 1 at the edge of an even
          // 255, (0 + 255 + 255 + 1) / 3 gives 170.
          out |= quint32((sum + window / 2) / window) << shift;
        }
        image.setPixel(x, y, out);
      }
    }
  };
  // Every pass rounds to whole levels, so even the order of the passes can shift a result by a
  // level. The comparison with blurImage is exact and allows no such shift.
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
  return image;
}

TEST(StageCacheTest, BlurEqualsPlainBoxPasses) {
  struct Case {
    int width, height;
    double sigma;
    int radius;  // what the sigma comes to
    quint32 channels;
    int blankRows = 0;  // left empty at the top and the bottom
  };
  // The sizes include windows wider than the image, such as radius 6 with 13 pixels over a width
  // of 9, and a sigma of 0.4 that still comes to radius 1. Two cases hold alpha alone and one only
  // red and blue. Blank rows leave 13 of 41 rows filled in one case and a single row of 13 in the
  // last.
  for (const Case& c : {Case{40, 30, 4, 4, 0xFFFFFFFF}, Case{9, 31, 6.2, 6, 0xFFFFFFFF}, Case{5, 3, 2, 2, 0xFFFFFFFF},
                        Case{23, 17, 0.4, 1, 0xFFFFFFFF}, Case{30, 20, 3, 3, 0xFF000000}, Case{16, 24, 2, 2, 0x00FF00FF},
                        Case{37, 41, 5, 5, 0xFF000000, 14}, Case{6, 13, 3, 3, 0xFFFFFFFF, 6}}) {
    QImage image(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The fixed seed gives the same pixels in every run; the unsigned multiplication wraps round
    // by definition.
    quint32 seed = 7;
    for (int y = c.blankRows; y < c.height - c.blankRows; ++y) {
      for (int x = 0; x < c.width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // The level is scaled by the alpha, so before the mask no colour channel exceeds the
        // alpha, as the premultiplied format requires.
        const int alpha = int(seed >> 24), level = int((seed >> 8) & 0xFF) * alpha / 255;
        image.setPixel(x, y, qRgba(level, level / 2, alpha - level / 3, alpha) & c.channels);
      }
    }
    QImage blurred = image;
    blurImage(blurred, c.sigma);
    EXPECT_EQ(blurred, plainlyBlurred(image, c.radius)) << c.width << "x" << c.height;
  }
}

TEST(SceneryTest, OnlyMeditatingAndMachupicchuDrawAScene) {
  BackgroundSceneryLayer layer;
  auto drawn = [&](MascotState state) {
    MascotPainterFields fields;
    fields.state = state;
    fields.portalBg = QStringLiteral("none");
    const QImage image = paintLayer(layer, fields);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
  };
  // All four states go through the same layer and the two with a scene come first, so the later
  // ones also show that nothing of a scene carries over.
  EXPECT_TRUE(drawn(MascotState::meditating));
  EXPECT_TRUE(drawn(MascotState::machupicchu));
  EXPECT_FALSE(drawn(MascotState::idle));
  EXPECT_FALSE(drawn(MascotState::music));
}

TEST(SceneryTest, LotusSeedPodIsAmberAndCompactDropsTheAura) {
  BackgroundSceneryLayer layer;
  MascotPainterFields fields;
  fields.state = MascotState::meditating;
  const ProjectedPt c = projectPt2D({}, {fields.yaw, fields.pitch}, mascotCanvasSize(kSize, false), 0, 0.08, -0.05);
  const QColor pod = paintLayer(layer, fields).pixelColor(int(c.x), int(c.y));
  // The colour has to match exactly, which holds only while the pod is opaque at this pixel and
  // nothing is blended over it.
  EXPECT_EQ(pod, QColor::fromRgba(0xFFF59E0B));
  // Beyond the petals, inside the aura's oval.
  const QPoint aura(int(c.x + 1.05 * 0.76 * c.scale), int(c.y + 0.06 * 0.76 * c.scale));
  EXPECT_GT(qAlpha(paintLayer(layer, fields).pixel(aura)), 0);

  fields.compact = true;
  // The compact canvas has its own measures, so the pod's place and scale are projected anew and
  // not taken from above.
  const ProjectedPt k = projectPt2D({}, {fields.yaw, fields.pitch}, mascotCanvasSize(kSize, true), 0, 0.08, -0.05);
  const QPoint compactAura(int(k.x + 1.05 * 0.76 * k.scale), int(k.y + 0.06 * 0.76 * k.scale));
  EXPECT_EQ(qAlpha(paintLayer(layer, fields).pixel(compactAura)), 0);
}

TEST(SceneryTest, AndeanTerracesKeepTheirStoneColoursFromTheCachedLandscape) {
  BackgroundSceneryLayer layer;
  MascotPainterFields fields;
  fields.state = MascotState::machupicchu;
  // The landscape is cached from the second frame with a resting camera on. The probe sits
  // halfway between two stone joints of the lowest course.
  const QImage first = paintLayer(layer, fields), second = paintLayer(layer, fields);
  const ProjectedPt left = projectPt2D({}, {fields.yaw, fields.pitch}, mascotCanvasSize(kSize, false), -0.57, 0.04, -0.2);
  const QPoint wall(int(left.x), int(left.y + 4));
  // Comparing the first frame with the stone's exact colour makes sure that the probe is on a
  // stone; the second frame then has to keep it.
  EXPECT_EQ(first.pixelColor(wall), QColor::fromRgba(0xFF475569));
  EXPECT_EQ(second.pixelColor(wall), first.pixelColor(wall));
}

TEST(SceneryTest, AFrameWithoutTheSceneLetsGoOfTheKeptLandscape) {
  BackgroundSceneryLayer layer;
  MascotPainterFields fields;
  fields.state = MascotState::machupicchu;
  paintLayer(layer, fields);
  // The landscape is kept only from the second frame on, so without this repeat the check below
  // would fail.
  paintLayer(layer, fields);
  ASSERT_TRUE(layer.keepsLandscape());
  fields.state = MascotState::idle;
  // Changing the state alone frees nothing; the layer lets go when it next paints a frame without
  // the scene.
  paintLayer(layer, fields);
  EXPECT_FALSE(layer.keepsLandscape());
}

}  // namespace
