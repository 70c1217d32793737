// Which triangles of a mesh belong to closed, outward-facing surfaces: the
// renderer skips their far sides when it sees them from outside, so a
// surface wrongly called closed would lose faces that show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/geom/mesh_shapes.h"

namespace platform {
namespace {

// A cube's faces (bits 0..5: +X -X +Y -Y +Z -Z), each with corners of its
// own as a file gives them; inward: every face wound the other way.
void AddCube(MeshData& m, glm::vec3 centre, float half, unsigned faces = 63, bool inward = false) {
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const glm::vec3 axes[6][3] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  for (int f = 0; f < 6; ++f) {
    if (!(faces >> f & 1)) continue;
    const auto [n, u, v] = axes[f];
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const glm::vec3& c : {n - u - v, n + u - v, n + u + v, n - u + v})
      m.vertices.push_back({centre + half * c, n, {0, 0}});
    if (inward) m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

struct Case {
  const char* what;
  MeshData mesh;
  std::string closed;  // per triangle: c closed, o open; spaces between cubes are ignored
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  auto add = [&](const char* what, std::string closed, auto build) {
    std::erase(closed, ' ');
    Case c{what, {}, closed};
    build(c.mesh);
    cases.push_back(std::move(c));
  };
  const std::string cube(12, 'c'), open(12, 'o');
  add("a cube", cube, [](MeshData& m) { AddCube(m, {0, 0, 0}, 1); });
  add("a cube without its bottom", std::string(10, 'o'), [](MeshData& m) { AddCube(m, {0, 0, 0}, 1, 63 & ~8u); });
  add("a cube turned inside out (a room seen from within)", open,
      [](MeshData& m) { AddCube(m, {0, 0, 0}, 1, 63, true); });
  add("two cubes touching along an edge, and one open", cube + " " + cube + " " + std::string(10, 'o'),
      [](MeshData& m) {
        AddCube(m, {0, 0, 0}, 1);
        AddCube(m, {2, 2, 0}, 1);
        AddCube(m, {6, 0, 0}, 1, 63 & ~1u);
      });
  // Neither is closed by itself: the faces between them are doubled.
  add("two cubes sharing a face", open + " " + open, [](MeshData& m) {
    AddCube(m, {0, 0, 0}, 1);
    AddCube(m, {2, 0, 0}, 1);
  });
  // Together they are one closed surface, a tall box.
  add("a cube open at the bottom on one open at the top", std::string(20, 'c'), [](MeshData& m) {
    AddCube(m, {0, 0, 0}, 1, 63 & ~8u);
    AddCube(m, {0, -2, 0}, 1, 63 & ~4u);
  });
  add("a cube open at the bottom on the top face of an inside-out one", std::string(10, 'o') + " " + open,
      [](MeshData& m) {
        AddCube(m, {0, 0, 0}, 1, 63 & ~8u);
        AddCube(m, {0, -2, 0}, 1, 63, true);
      });
  return cases;
}

TEST(ClosedSurfaces, OnlyWholeOutwardSurfacesAreClosed) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::vector<Aabb> boxes;
    const std::vector<int> surface = ClosedSurfaces(c.mesh, boxes);
    std::string got;
    for (int s : surface) got += s >= 0 ? 'c' : 'o';
    EXPECT_EQ(got, c.closed);
    for (int s : surface)
      if (s >= 0) {
        ASSERT_LT(static_cast<std::size_t>(s), boxes.size());
        EXPECT_NEAR(boxes[static_cast<std::size_t>(s)].Size().x, 2.0f, 1e-5f) << "a closed surface's box";
      }
  }
}

TEST(ClosedSurfaces, BrokenIndicesLeaveEverythingOpen) {
  MeshData m;
  AddCube(m, {0, 0, 0}, 1);
  m.indices[5] = 1000;
  std::vector<Aabb> boxes;
  const std::vector<int> surface = ClosedSurfaces(m, boxes);
  for (int s : surface) EXPECT_EQ(s, -1);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace platform
