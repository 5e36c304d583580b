/*
 * Checks the mascot's drawing from the camera projection up to whole rendered images. Some tests
 * build a frame by hand and ask Ixa3DPainter for its triangles, others render through
 * MascotRenderer and read the pixels, and one holds the two against each other. The rest cover the
 * order of the pluggable layers and the cases in which small or unwanted inputs must not reach the
 * pose.
 */
#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kSize = 140;

// Derives canvas size and pose from the same fields, for tests that call Ixa3DPainter directly.
// The bounds test needs this canvas to match the one the renderer makes for kSize.
MascotFrame frameOf(const MascotPainterFields& fields) {
  return MascotFrame{fields, mascotCanvasSize(kSize, fields.compact), computeMascotFramePose(fields),
                     QStringLiteral("bean")};
}

TEST(MascotProjectionTest, ProjectsKnownPointsThroughTheCamera) {
  const QSizeF size(200, 160);
  const Pose3D pose;
  // The aim point lands at the centre, a hair below it.
  const ProjectedPt aim = projectPt2D(pose, {}, size, 0, 1.08, 0);
  EXPECT_DOUBLE_EQ(aim.x, 100);
  EXPECT_DOUBLE_EQ(aim.y, 160 * 0.525);
  EXPECT_DOUBLE_EQ(aim.depth, 0);
  // At depth 0 the camera stands 3.68 away, so one unit measures 1.26·160/3.68, about 54.8 pixels.
  EXPECT_DOUBLE_EQ(aim.scale, 1.26 * 160 / 3.68);

  // One unit nearer and one to the right: dist 2.68.
  const ProjectedPt near = projectPt2D(pose, {}, size, 1, 1.08, 1);
  // The point is one unit off the axis, so its shift equals the scale at its depth: 201.6/2.68 is
  // about 75.2, which puts x near 175.2.
  EXPECT_NEAR(near.x, 100 + 1.26 * 160 / 2.68, 1e-9);
  EXPECT_NEAR(near.depth, 1, 1e-12);
  EXPECT_NEAR(near.scale, 1.26 * 160 / 2.68, 1e-9);

  // Turned half round, the same point stands behind and to the left.
  const ProjectedPt back = projectPt2D(pose, {std::numbers::pi, 0}, size, 1, 1.08, 1);
  // The half turn takes the point from one unit nearer to one unit farther, 4.68 away, so its
  // shift shrinks to about 43.1 and changes sides.
  EXPECT_NEAR(back.x, 100 - 1.26 * 160 / 4.68, 1e-9);
  EXPECT_NEAR(back.depth, -1, 1e-12);
}

TEST(MascotFrameTest, TurnedAwayOnlyTheLeafIsDrawn) {
  const Ixa3DMeshEngine engine;
  MascotPainterFields fields;
  LeafRims rims;
  const std::size_t leafTriangles = 2 * Ixa3DMeshEngine::kLeafRows * Ixa3DMeshEngine::kLeafCols;

  fields.yaw = std::numbers::pi;
  // The leaf must give all its triangles even when seen from behind, so the count is exact: one
  // triangle from the core or the eyes would break it.
  EXPECT_EQ(Ixa3DPainter(engine, fields).bodyTriangles(frameOf(fields), rims).size(), leafTriangles);

  fields.yaw = 0;
  const std::size_t front = Ixa3DPainter(engine, fields).bodyTriangles(frameOf(fields), rims).size();
  // Two triangles per quad: 44×50 quads for the core and 24×16 for each of the two eyes, 5936
  // triangles on top of the leaf's.
  const std::size_t everyQuad = leafTriangles + 2 * (44 * 50 + 2 * 24 * 16);
  EXPECT_GT(front, leafTriangles + 2 * 44 * 50 / 3);  // a good part of the core and both eyes
  EXPECT_LT(front, everyQuad);                         // back faces dropped
}

TEST(MascotFrameTest, SameInputsGiveByteIdenticalImages) {
  // Separate renderers, so equality cannot come from one of them handing back an image it had
  // kept.
  MascotRenderer first, second;
  for (MascotState state : {MascotState::idle, MascotState::turbo360, MascotState::speaking}) {
    const QImage a = first.render(state, 2.37, kSize, 2);
    const QImage b = second.render(state, 2.37, kSize, 2);
    EXPECT_EQ(a, b) << mascotStateName(state).toStdString();
  }
}

TEST(MascotFrameTest, BodyAlphaBoundsMatchTheProjectedTriangles) {
  MascotRenderer renderer;
  MascotPainterFields fields;
  fields.time = 1.3;
  fields.yaw = 0.5;  // turned enough that no rim stroke is drawn over the edge
  const double dpr = 2;
  const QImage image = renderer.render(fields, kSize, dpr);

  LeafRims rims;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (const GouraudTri& t : Ixa3DPainter(renderer.meshEngine(), fields).bodyTriangles(frameOf(fields), rims)) {
    minX = std::min({minX, double(t.x0), double(t.x1), double(t.x2)});
    maxX = std::max({maxX, double(t.x0), double(t.x1), double(t.x2)});
    minY = std::min({minY, double(t.y0), double(t.y1), double(t.y2)});
    maxY = std::max({maxY, double(t.y0), double(t.y1), double(t.y2)});
  }
  // The bounds start inverted, so an image with nothing painted leaves right and bottom at −1 and
  // fails below.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) == 0) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // Triangles are in logical units and the image in device pixels, hence the factor dpr. The
  // tolerance is one and a half device pixels.
  EXPECT_NEAR(left, minX * dpr, 1.5);
  // The last painted column has its outer edge one pixel further on, so 1 is added before
  // comparing it with a coordinate.
  EXPECT_NEAR(right + 1, maxX * dpr, 1.5);
  EXPECT_NEAR(top, minY * dpr, 1.5);
  EXPECT_NEAR(bottom + 1, maxY * dpr, 1.5);
}

class RecordingLayer : public MascotFrameLayer {
 public:
  // The log is held by reference, which lets the const paint() append to it. It must outlive the
  // layer, and sharing one log between the layers is what records their order.
  explicit RecordingLayer(QStringList& log, QString name) : _log(log), _name(std::move(name)) {}
  void paint(QPainter&, const MascotFrame&) const override { _log.append(_name); }

 private:
  QStringList& _log;
  QString _name;
};

TEST(MascotFrameTest, LayersRunInFrameOrderAndCompactLeavesOutTheStage) {
  QStringList log;
  const RecordingLayer stage(log, QStringLiteral("stage")), scenery(log, QStringLiteral("scenery")),
      eyes(log, QStringLiteral("eyes")), accessories(log, QStringLiteral("accessories")),
      props(log, QStringLiteral("props"));
  const MascotFrameLayers layers{&stage, &scenery, &eyes, &accessories, &props};
  MascotRenderer renderer;
  MascotPainterFields fields;
  fields.eyeExpression = QStringLiteral("calm");  // flat eyes
  renderer.render(fields, kSize, 1, layers);
  EXPECT_EQ(log, (QStringList{"stage", "scenery", "eyes", "accessories", "props"}));

  log.clear();
  // Two settings change at once, and each accounts for one missing name: compact for the stage,
  // the eye expression for the eyes.
  fields.compact = true;
  fields.eyeExpression = QStringLiteral("bean");  // the figure's own eyes: no flat pass
  renderer.render(fields, kSize, 1, layers);
  EXPECT_EQ(log, (QStringList{"scenery", "accessories", "props"}));
}

TEST(MascotPoseTest, TinySpringAndWithdrawnStatesLeaveThePoseAlone) {
  MascotPainterFields still;
  still.time = 3.1;
  MascotPainterFields nudged = still;
  nudged.boopDisp = 0.0005;
  // Compared for exact equality: a displacement of 0.0005 has to be ignored altogether, not merely
  // have a small effect.
  EXPECT_EQ(computeMascotFramePose(nudged).pose.sy, computeMascotFramePose(still).pose.sy);

  for (MascotState state : {MascotState::hiding, MascotState::sleeping}) {
    MascotPainterFields calm = still, steered = still;
    calm.state = steered.state = state;
    // Gaze, press timer and pending action are all set together, so a single one of them reaching
    // the pose or the eye opening fails the test.
    steered.gazeX = 0.3;
    steered.boopTimer = 0.4;
    steered.localActionPending = true;
    const MascotFramePose a = computeMascotFramePose(calm), b = computeMascotFramePose(steered);
    EXPECT_EQ(a.pose.ry, b.pose.ry);
    EXPECT_EQ(a.pose.rz, b.pose.rz);
    EXPECT_EQ(a.pose.rx, b.pose.rx);
    EXPECT_EQ(a.eyeOpen, b.eyeOpen);
  }
}

}  // namespace
