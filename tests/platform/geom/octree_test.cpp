// Octree ray casts and box queries checked against brute force over the same
// triangles, plus the edge cases bullets and sight rays run into.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include <glm/geometric.hpp>

#include "platform/geom/octree.h"
#include "platform/geom/overlap.h"

namespace platform {
namespace {

struct Soup {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
};

// A closed room with a floor made of many quads, a pillar and a ramp, plus
// a cloud of random triangles.
Soup MakeScene(std::uint32_t seed) {
  Soup s;
  for (int x = 0; x < 8; ++x) {
    for (int z = 0; z < 8; ++z) {
      float x0 = x * 10.0f, z0 = z * 10.0f;
      s.Quad({x0, 0, z0}, {x0, 0, z0 + 10}, {x0 + 10, 0, z0 + 10}, {x0 + 10, 0, z0});
    }
  }
  s.Quad({0, 0, 0}, {80, 0, 0}, {80, 30, 0}, {0, 30, 0});
  s.Quad({0, 0, 80}, {0, 30, 80}, {80, 30, 80}, {80, 0, 80});
  s.Quad({30, 0, 30}, {30, 20, 30}, {30, 20, 40}, {30, 0, 40});
  s.Quad({50, 0, 10}, {50, 0, 30}, {70, 10, 30}, {70, 10, 10});
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(0.0f, 80.0f), off(-4.0f, 4.0f);
  for (int i = 0; i < 300; ++i) {
    glm::vec3 c(pos(rng), pos(rng) * 0.4f, pos(rng));
    auto base = static_cast<std::uint32_t>(s.positions.size());
    for (int k = 0; k < 3; ++k) s.positions.push_back(c + glm::vec3(off(rng), off(rng), off(rng)));
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
  }
  return s;
}

// The nearest hit over every triangle, with the same triangle test as the
// octree's leaves would need to match.
std::optional<float> BruteRay(const Octree& tree, glm::vec3 o, glm::vec3 d, float maxDistance) {
  d = glm::normalize(d);
  std::optional<float> best;
  for (std::uint32_t i = 0; i < tree.TriangleCount(); ++i) {
    auto t = tree.Triangle(i);
    glm::vec3 e1 = t[1] - t[0], e2 = t[2] - t[0];
    glm::vec3 p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-9f) continue;
    glm::vec3 s = o - t[0];
    float u = glm::dot(s, p) / det;
    glm::vec3 q = glm::cross(s, e1);
    float v = glm::dot(d, q) / det;
    float dist = glm::dot(e2, q) / det;
    if (u < 0 || v < 0 || u + v > 1 || dist < 0 || dist > maxDistance) continue;
    if (!best || dist < *best) best = dist;
  }
  return best;
}

class OctreeDepth : public ::testing::TestWithParam<int> {};

TEST_P(OctreeDepth, RayCastsMatchBruteForce) {
  Soup s = MakeScene(7);
  Octree tree(s.positions, s.indices, GetParam());
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> pos(-10.0f, 90.0f), dir(-1.0f, 1.0f), len(1.0f, 150.0f);
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    glm::vec3 o(pos(rng), pos(rng) * 0.5f, pos(rng));
    glm::vec3 d(dir(rng), dir(rng), dir(rng));
    // Every third ray runs along an axis or a plane of axes: zero components
    // take their own path through the walk.
    if (i % 3 == 0) d[i % 2] = 0.0f;
    if (i % 6 == 0) d[2] = 0.0f;
    if (glm::length(d) < 1e-3f) continue;
    float maxDistance = len(rng);
    auto expected = BruteRay(tree, o, d, maxDistance);
    auto got = tree.RayCast(o, d, maxDistance);
    ASSERT_EQ(expected.has_value(), got.has_value()) << "ray " << i;
    if (!got) continue;
    ++hits;
    EXPECT_NEAR(got->distance, *expected, 1e-3f) << "ray " << i;
    EXPECT_NEAR(glm::length(got->point - (o + glm::normalize(d) * got->distance)), 0.0f, 1e-3f);
    auto t = tree.Triangle(got->triangle);
    EXPECT_NEAR(glm::dot(got->point - t[0], tree.TriangleNormal(got->triangle)), 0.0f, 1e-3f);
  }
  EXPECT_GT(hits, 500);  // the rays did meet the scene
}

TEST_P(OctreeDepth, BoxQueriesFindEveryOverlappingTriangleOnce) {
  Soup s = MakeScene(3);
  Octree tree(s.positions, s.indices, GetParam());
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-5.0f, 85.0f), size(0.1f, 25.0f);
  for (int i = 0; i < 200; ++i) {
    glm::vec3 c(pos(rng), pos(rng) * 0.4f, pos(rng));
    glm::vec3 h(size(rng), size(rng), size(rng));
    Aabb box{c - h, c + h};
    std::multiset<std::uint32_t> seen;
    tree.ForEachTriangleInBox(box, [&](std::uint32_t t) { seen.insert(t); });
    // Every triangle that really overlaps the box comes exactly once; the
    // others that come at least have bounds touching the box.
    for (std::uint32_t t = 0; t < tree.TriangleCount(); ++t) {
      auto v = tree.Triangle(t);
      Aabb tb;
      for (auto& p : v) tb.Add(p);
      if (TriangleOverlapsBox(v[0], v[1], v[2], box)) {
        EXPECT_EQ(seen.count(t), 1u) << "query " << i << " triangle " << t;
      } else {
        EXPECT_LE(seen.count(t), tb.Overlaps(box) ? 1u : 0u) << "query " << i << " triangle " << t;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, OctreeDepth, ::testing::Values(1, 4, 7));

// One floor quad (two triangles sharing the diagonal (0,0,0)-(10,0,10)),
// facing up, at depth 4 so the diagonal crosses several cells.
Octree Floor(int depth = 4) {
  static const std::vector<glm::vec3> p{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  static const std::vector<std::uint32_t> i{0, 1, 2, 0, 2, 3};
  return Octree(p, i, depth);
}

TEST(Octree, EdgeCases) {
  Octree floor = Floor();
  struct Case {
    const char* what;
    glm::vec3 origin, direction;
    float maxDistance;
    std::optional<float> distance;
  };
  const Case cases[] = {
      {"straight down", {3, 5, 7}, {0, -1, 0}, 100, 5},
      {"down onto the shared diagonal", {4, 5, 4}, {0, -1, 0}, 100, 5},
      {"down onto a corner of both faces", {0, 5, 0}, {0, -1, 0}, 100, 5},
      {"down onto the outer edge", {10, 2, 5}, {0, -1, 0}, 100, 2},
      {"slanted through the diagonal", {0, 5, 0}, {5, -5, 5}, 100, std::sqrt(75.0f)},
      {"just misses outside", {10.01f, 5, 5}, {0, -1, 0}, 100, std::nullopt},
      {"parallel just above", {-5, 0.001f, 5}, {1, 0, 0}, 100, std::nullopt},
      {"parallel inside the plane", {-5, 0, 5}, {1, 0, 0}, 100, std::nullopt},
      {"pointing away", {3, 5, 7}, {0, 1, 0}, 100, std::nullopt},
      {"up from below hits the back", {3, -2, 7}, {0, 1, 0}, 100, 2},
      {"too short", {3, 5, 7}, {0, -1, 0}, 4.99f, std::nullopt},
      {"exactly long enough", {3, 5, 7}, {0, -1, 0}, 5, 5},
      {"starting on the surface", {3, 0, 7}, {0, -1, 0}, 100, 0},
      {"unnormalised direction", {3, 5, 7}, {0, -20, 0}, 100, 5},
      {"zero direction", {3, 5, 7}, {0, 0, 0}, 100, std::nullopt},
      {"from far outside the bounds", {-1000, 1000, 5}, {1, -1, 0}, 5000, std::sqrt(2.0f) * 1000},
  };
  for (const auto& c : cases) {
    auto hit = floor.RayCast(c.origin, c.direction, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.what;
    if (hit) {
      EXPECT_NEAR(hit->distance, *c.distance, 1e-3f) << c.what;
      EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f) << c.what;
    }
  }
}

TEST(Octree, NormalFollowsWindingAndFlipsOnRequest) {
  Octree floor = Floor();
  // Corners (0,0,0) (0,0,10) (10,0,10) turn counter-clockwise seen from +Y.
  auto hit = floor.RayCast({3, 5, 7}, {0, -1, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-6f);
  auto flipped = floor.RayCast({3, 5, 7}, {0, -1, 0}, 100, true);
  ASSERT_TRUE(flipped);
  EXPECT_NEAR(flipped->normal.y, -1.0f, 1e-6f);
}

TEST(Octree, NearestOfStackedLayersWhateverTheDepth) {
  // Ten parallel floors; rays from inside the stack must stop at the next
  // one down, never a farther one found first in another cell.
  std::vector<glm::vec3> p;
  for (int layer = 0; layer < 10; ++layer) {
    float y = layer * 3.0f;
    p.insert(p.end(), {{0, y, 0}, {0, y, 100}, {100, y, 100}, {0, y, 0}, {100, y, 100}, {100, y, 0}});
  }
  for (int depth : {0, 2, 5, 8}) {
    Octree tree(p, {}, depth);
    for (float x : {1.0f, 33.3f, 50.0f, 99.0f}) {
      auto hit = tree.RayCast({x, 13.0f, 40.0f}, {0.1f, -1.0f, 0.2f}, 1000);
      ASSERT_TRUE(hit) << depth;
      EXPECT_NEAR(hit->point.y, 12.0f, 1e-4f) << "depth " << depth << " x " << x;
    }
  }
}

TEST(Octree, RebuildKeepsAnswersAtAnotherDepth) {
  Soup s = MakeScene(11);
  Octree tree(s.positions, s.indices, 2);
  auto before = tree.RayCast({40, 20, 40}, {0.3f, -1, 0.2f}, 500);
  std::size_t nodesBefore = tree.NodeCount();
  tree.Rebuild(6);
  EXPECT_EQ(tree.Depth(), 6);
  EXPECT_GT(tree.NodeCount(), nodesBefore);
  auto after = tree.RayCast({40, 20, 40}, {0.3f, -1, 0.2f}, 500);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->triangle, after->triangle);
}

TEST(Octree, BuildIsBoundedWhateverTheCoordinates) {
  // A damaged file's corners: non-finite ones once made every cell hold every
  // triangle (8^depth cells); huge ones leave no finite cube around them.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float big = 3e38f;
  struct Case {
    const char* what;
    std::vector<glm::vec3> extra;  // three corners per triangle, added to the scene
    bool found;                    // whether rays may meet the extra triangles
  };
  std::vector<glm::vec3> sheets;  // fifty copies of a sheet far wider than the scene
  for (int i = 0; i < 50; ++i) sheets.insert(sheets.end(), {{-1e6f, 5, -1e6f}, {1e6f, 5, -1e6f}, {0, 5, 1e6f}});
  const Case cases[] = {
      {"a NaN corner", {{10, 5, 10}, {nan, 5, 10}, {10, 5, 20}}, false},
      {"an infinite corner", {{10, 5, 10}, {inf, 5, 10}, {10, 5, 20}}, false},
      {"every corner non-finite", {{nan, nan, nan}, {-inf, 0, 0}, {0, inf, 0}}, false},
      {"an edge longer than a float holds", {{-big, -big, -big}, {big, -big, big}, {big, big, -big}}, false},
      // Finite triangles, but no finite cube holds both.
      {"bounds wider than a float holds",
       {{-2e38f, 0, 0}, {-2e38f, 0, 1e37f}, {-2e38f, 1e37f, 0}, {2e38f, 0, 0}, {2e38f, 0, 1e37f}, {2e38f, 1e37f, 0}},
       true},
      {"fifty sheets over everything", sheets, true},
  };
  Soup base = MakeScene(5);
  std::vector<glm::vec3> plain;
  for (std::uint32_t i : base.indices) plain.push_back(base.positions[i]);
  Octree reference(plain, {}, 10);
  for (const auto& c : cases) {
    std::vector<glm::vec3> p = plain;
    p.insert(p.end(), c.extra.begin(), c.extra.end());
    Octree tree(p, {}, 10);
    EXPECT_EQ(tree.TriangleCount(), p.size() / 3) << c.what;
    EXPECT_LE(tree.LeafReferenceCount(), 64 * tree.TriangleCount() + (1u << 20)) << c.what;
    if (!c.found) {
      EXPECT_EQ(tree.NodeCount(), reference.NodeCount()) << c.what;
    }
    // The scene's own triangles are still found where no extra one is nearer.
    for (glm::vec3 o : {glm::vec3(20, 2, 20), glm::vec3(60, 3, 70)}) {
      auto hit = tree.RayCast(o, {0, -1, 0}, 100);
      ASSERT_TRUE(hit) << c.what;
      EXPECT_NEAR(hit->distance, BruteRay(reference, o, {0, -1, 0}, 100).value(), 1e-3f) << c.what;
    }
    int inBox = 0;
    tree.ForEachTriangleInBox({{15, -1, 15}, {25, 1, 25}}, [&](std::uint32_t t) { inBox += t >= plain.size() / 3; });
    if (!c.found) {
      EXPECT_EQ(inBox, 0) << c.what;
    }
  }
}

TEST(Octree, EmptyAndBadInput) {
  Octree empty;
  EXPECT_FALSE(empty.RayCast({0, 0, 0}, {1, 0, 0}, 100));
  int calls = 0;
  empty.ForEachTriangleInBox({{-1, -1, -1}, {1, 1, 1}}, [&](std::uint32_t) { ++calls; });
  EXPECT_EQ(calls, 0);
  std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}};
  EXPECT_THROW(Octree(p, std::vector<std::uint32_t>{0, 1, 2}, 3), std::invalid_argument);
  EXPECT_THROW(Octree(p, {}, 3), std::invalid_argument);
}

}  // namespace
}  // namespace platform
