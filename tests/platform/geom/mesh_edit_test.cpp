// Edits a loaded mesh gets: centring on the barycentre, scale, inverted and
// recomputed normals, bounds.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/geom/mesh.h"

namespace platform {
namespace {

// A unit right triangle at z = 2 facing +Z, and one more vertex far away.
MeshData Tri() {
  MeshData m;
  m.vertices = {{{0, 0, 2}, {}, {}}, {{1, 0, 2}, {}, {}}, {{0, 1, 2}, {}, {}}, {{3, 3, 2}, {}, {}}};
  m.indices = {0, 1, 2};
  m.parts = {{"a", 0, 3}};
  ComputeNormals(m);
  return m;
}

TEST(MeshEdit, CentreOnBarycentreMovesTheMeanToTheOrigin) {
  MeshData m = Tri();
  EXPECT_NEAR(glm::distance(Barycentre(m), glm::vec3(1, 1, 2)), 0.0f, 1e-6f);
  glm::vec3 offset = CentreOnBarycentre(m);
  EXPECT_NEAR(glm::distance(offset, glm::vec3(1, 1, 2)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::length(Barycentre(m)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(m.vertices[0].position, glm::vec3(-1, -1, 0)), 0.0f, 1e-6f);
  MeshData empty;
  EXPECT_EQ(CentreOnBarycentre(empty), glm::vec3(0.0f));
}

TEST(MeshEdit, NormalsFollowScaleInversionAndMirroring) {
  MeshData m = Tri();
  EXPECT_NEAR(m.vertices[0].normal.z, 1.0f, 1e-6f);
  // A vertex no triangle uses still gets a unit normal.
  EXPECT_NEAR(glm::length(m.vertices[3].normal), 1.0f, 1e-6f);

  // A slanted face under a non-uniform scale keeps a normal perpendicular to it.
  MeshData s;
  s.vertices = {{{0, 0, 0}, {}, {}}, {{1, 0, 1}, {}, {}}, {{0, 1, 0}, {}, {}}};
  s.indices = {0, 1, 2};
  ComputeNormals(s);
  ScaleMesh(s, {2, 1, 3});
  glm::vec3 edge = s.vertices[1].position - s.vertices[0].position;
  EXPECT_NEAR(glm::dot(edge, s.vertices[0].normal), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.vertices[0].normal), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(BoundingBox(s).max, glm::vec3(2, 1, 3)), 0.0f, 1e-6f);

  InvertNormals(m);
  EXPECT_NEAR(m.vertices[0].normal.z, -1.0f, 1e-6f);
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));

  // A mirroring scale keeps the winding's normal outward: recomputed normals
  // agree with the scaled ones.
  MeshData mirrored = Tri();
  ScaleMesh(mirrored, {-1, 1, 1});
  glm::vec3 scaled = mirrored.vertices[0].normal;
  ComputeNormals(mirrored);
  EXPECT_NEAR(glm::distance(scaled, mirrored.vertices[0].normal), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace platform
