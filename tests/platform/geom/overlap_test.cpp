// Triangle/box overlap: the cases where a cheaper bounds test would be wrong.
#include <gtest/gtest.h>

#include "platform/geom/overlap.h"

namespace platform {
namespace {

// Every case is checked against the same unit box from (0, 0, 0) to (1, 1, 1). Several cases have
// triangle bounds that overlap the box while the expected answer is false, so a bounds test alone
// would get them wrong. Two cases are degenerate: a segment and a single point.
TEST(TriangleOverlapsBox, Cases) {
  const Aabb unit{{0, 0, 0}, {1, 1, 1}};
  struct Case {
    const char* what;
    glm::vec3 a, b, c;
    bool overlaps;
  };
  const Case cases[] = {
      {"inside", {0.2f, 0.2f, 0.5f}, {0.8f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.5f}, true},
      {"big triangle cutting through, no corner inside", {-5, -5, 0.5f}, {10, -5, 0.5f}, {-5, 10, 0.5f}, true},
      {"touching a face", {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, true},
      {"bounds overlap, plane misses (normal axis)", {3.5f, 0, 0}, {0, 3.5f, 0}, {0, 0, 3.5f}, false},
      {"bounds overlap, separated by an edge axis", {1.5f, 0.7f, 0.5f}, {0.7f, 1.5f, 0.5f}, {1.5f, 1.5f, 0.5f}, false},
      {"beside the box", {1.1f, 0, 0}, {2, 0, 0}, {2, 1, 0}, false},
      {"degenerate segment through", {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true},
      {"degenerate point outside", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, false},
  };
  // The case's label goes into each failure message, so a failing row can be told from the others.
  for (const auto& c : cases) EXPECT_EQ(TriangleOverlapsBox(c.a, c.b, c.c, unit), c.overlaps) << c.what;
}

}  // namespace
}  // namespace platform
