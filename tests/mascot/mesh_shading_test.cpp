#include "mascot/mesh_shading.h"

#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/wide_lanes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

struct PackCase {
  double r, g, b;
  quint32 argb;
};

class PackArgbTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackArgbTest, ClampsScalesAndRoundsHalvesAwayFromZero) {
  const PackCase& c = GetParam();
  EXPECT_EQ(MeshShading::packArgb(c.r, c.g, c.b), c.argb);
}

INSTANTIATE_TEST_SUITE_P(Channels, PackArgbTest,
                         ::testing::Values(PackCase{0, 0, 0, 0xFF000000u}, PackCase{1, 1, 1, 0xFFFFFFFFu},
                                           PackCase{-0.3, 1.7, 0.5, 0xFF00FF80u},
                                           PackCase{1.5 / 255, 126.49 / 255, 254.5 / 255, 0xFF027EFFu}));

// A small curved sheet facing the camera, 42 vertices: the wide loops end on a short group.
GridMesh curvedSheet() {
  GridMesh sheet;
  sheet.rows = 5;
  sheet.cols = 6;
  for (int r = 0; r <= sheet.rows; ++r) {
    for (int c = 0; c <= sheet.cols; ++c) {
      sheet.pos.insert(sheet.pos.end(), {float(0.1 * c - 0.3), float(0.8 + 0.08 * r), float(0.3 - 0.04 * (c - 3) * (c - 3))});
    }
  }
  sheet.quads = Ixa3DMeshEngine::createGridQuads(sheet.rows, sheet.cols);
  sheet.splitPositions();
  sheet.placeNormals();
  return sheet;
}

// The wide vertex loops must give the plain ones' triangles and rims to the bit, for every mesh
// kind, with a last short group of vertices and with turns that cull part of the quads.
TEST(MeshShadingTest, WideLanesGiveThePlainLanesQuads) {
  if (!wideLanesAvailable()) GTEST_SKIP() << "no wide lanes on this processor";
  Ixa3DMeshEngine engine;
  engine.updateLeafGeometry(0.4);
  const GridMesh sheet = curvedSheet();
  struct Shaded {
    MeshKind kind;
    const GridMesh& mesh;
    const float* ao;
    const float* extra;
  };
  const Shaded meshes[] = {{MeshKind::leaf, engine.leaf(), engine.leafAO().data(), engine.leafGrain().data()},
                           {MeshKind::core, engine.core(), engine.coreAO().data(), engine.coreGlowShape().data()},
                           {MeshKind::eye, engine.eye(), nullptr, nullptr},
                           {MeshKind::leaf, sheet, nullptr, nullptr},
                           {MeshKind::core, sheet, nullptr, nullptr},
                           {MeshKind::eye, sheet, nullptr, nullptr}};
  struct Turn {
    Vec3 rotation;
    MascotCamera camera;
  };
  for (const Turn& turn : {Turn{{0.02, -0.1, 0.03}, {0, 0}}, Turn{{-0.3, 1.2, 0.2}, {0.4, -0.2}},
                           Turn{{0.1, 2.9, -0.15}, {-0.6, 0.3}}}) {
    for (const Shaded& shaded : meshes) {
      MeshShadingContext context{turn.camera, QSizeF(560, 560), 0xFFFF8040u, 1.7, 0.4};
      auto shade = [&](bool plain, LeafRims& rims, std::vector<std::uint64_t>& keys) {
        std::vector<GouraudQuad> quads;
        // Another turn first, on the plain lanes that fill every buffer, so that no result can
        // come from what the other path left behind.
        context.plainLanesOnly = true;
        MeshShading::writeMeshQuads(shaded.kind, shaded.mesh, shaded.ao, shaded.extra, {0.5, -0.7, 0.4}, {1, 1, 1},
                                    {}, context, quads, keys, 0);
        context.plainLanesOnly = plain;
        quads.resize(MeshShading::writeMeshQuads(
            shaded.kind, shaded.mesh, shaded.ao, shaded.extra, turn.rotation, {1.02, 0.97, 1.02}, {0.03, 0.02, -0.01},
            context, quads, keys, 0, shaded.mesh.rows > 60 ? &rims : nullptr));
        keys.resize(quads.size());
        return quads;
      };
      LeafRims plainRims, wideRims;
      std::vector<std::uint64_t> plainKeys, wideKeys;
      const std::vector<GouraudQuad> plain = shade(true, plainRims, plainKeys), wide = shade(false, wideRims, wideKeys);
      ASSERT_EQ(plain.size(), wide.size()) << int(shaded.kind);
      for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(std::memcmp(&plain[i].x0, &wide[i].x0, offsetof(GouraudQuad, secondBehind)), 0) << int(shaded.kind);
        ASSERT_EQ(plain[i].secondBehind, wide[i].secondBehind) << int(shaded.kind);
      }
      EXPECT_EQ(plainKeys, wideKeys) << int(shaded.kind);
      EXPECT_EQ(plainRims.leftPts, wideRims.leftPts);
      EXPECT_EQ(plainRims.rightCols, wideRims.rightCols);
    }
  }
}

// Corners written in device pixels are the frame's corners mapped as the rasterizer maps them, the
// rest of each quad and its key unchanged, and the box holds exactly the corners written.
TEST(MeshShadingTest, CornersInDevicePixelsAreTheMappedCornersWithinTheirBox) {
  Ixa3DMeshEngine engine;
  engine.updateLeafGeometry(0.3);
  const DeviceScale device{2, 1.25, -7.25, 13.5};
  auto mapped = [](float v, double scale, double shift) { return float(double(v) * scale + shift); };
  for (bool plain : {true, false}) {
    for (MeshKind kind : {MeshKind::leaf, MeshKind::core}) {
      const GridMesh& mesh = kind == MeshKind::leaf ? engine.leaf() : engine.core();
      MeshShadingContext context{{0.2, -0.1}, QSizeF(280, 280), std::nullopt, 1, 0.3, plain};
      auto shade = [&](CornerBox* box, std::vector<std::uint64_t>& keys) {
        std::vector<GouraudQuad> quads;
        quads.resize(MeshShading::writeMeshQuads(kind, mesh, nullptr, nullptr, {0.05, 0.4, -0.02}, {1, 1, 1},
                                                 {0.01, 0.02, 0}, context, quads, keys, 0, nullptr, box));
        keys.resize(quads.size());
        return quads;
      };
      std::vector<std::uint64_t> frameKeys, deviceKeys;
      const std::vector<GouraudQuad> frame = shade(nullptr, frameKeys);
      context.toDevice = device;
      CornerBox box;
      const std::vector<GouraudQuad> onDevice = shade(&box, deviceKeys);
      ASSERT_EQ(onDevice.size(), frame.size());
      EXPECT_EQ(deviceKeys, frameKeys);
      // A core turned this far drops some of its quads, so the box is not every vertex's.
      ASSERT_TRUE(kind == MeshKind::leaf || frame.size() < std::size_t(mesh.rows * mesh.cols));
      CornerBox expected;
      for (std::size_t i = 0; i < frame.size(); ++i) {
        GouraudQuad want = frame[i];
        for (auto [x, y] : {std::pair{&want.x0, &want.y0}, std::pair{&want.x1, &want.y1}, std::pair{&want.x2, &want.y2},
                            std::pair{&want.x3, &want.y3}}) {
          *x = mapped(*x, device.scaleX, device.shiftX), *y = mapped(*y, device.scaleY, device.shiftY);
          expected.minX = std::min(expected.minX, *x), expected.maxX = std::max(expected.maxX, *x);
          expected.minY = std::min(expected.minY, *y), expected.maxY = std::max(expected.maxY, *y);
        }
        ASSERT_EQ(std::memcmp(&want.x0, &onDevice[i].x0, offsetof(GouraudQuad, secondBehind)), 0) << "quad " << i;
        ASSERT_EQ(want.secondBehind, onDevice[i].secondBehind) << "quad " << i;
      }
      EXPECT_TRUE(box.withinRange);
      EXPECT_EQ(box.minX, expected.minX);
      EXPECT_EQ(box.minY, expected.minY);
      EXPECT_EQ(box.maxX, expected.maxX);
      EXPECT_EQ(box.maxY, expected.maxY);
    }
  }
}

}  // namespace
