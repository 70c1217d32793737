// First-contact tests of a unit sphere against a triangle, and of a point against an ellipsoid.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/physics/sweep.h"

using platform::SweepHit;
using platform::SweepTriangle;

namespace {

// The right triangle (0,0,0) (10,0,0) (0,0,10) in the plane y = 0.
SweepTriangle Ground() {
  SweepTriangle t;
  EXPECT_TRUE(platform::MakeSweepTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, t));
  return t;
}

// t is the fraction of move at first contact, limit is the largest fraction accepted, and normal
// points from the surface towards the moving body.
struct SweepCase {
  const char* name;
  glm::vec3 start, move;
  float limit;
  bool hit;
  float t;
  glm::vec3 normal;
};

}  // namespace

TEST(Sweep, SphereAgainstTriangle) {
  // This is the per-axis component of a unit diagonal, used for the corner case.
  const float r2 = std::sqrt(0.5f);
  // The sphere has radius 1, so a face is reached when the centre is one unit above it: from y = 5
  // moving -10, y = 1 is hit at t = 0.4. For the corner, 5√2 of distance less the radius, over a
  // 10√2 move, is (5 - r2) / 10. Touching, leaving or sliding while overlapping is not a hit; only
  // moving deeper is, at t = 0.
  const SweepCase cases[] = {
      {"face from above", {2, 5, 2}, {0, -10, 0}, 1, true, 0.4f, {0, 1, 0}},
      {"face from below: both sides collide", {2, -5, 2}, {0, 10, 0}, 1, true, 0.4f, {0, -1, 0}},
      {"slanted onto the face", {1, 3, 1}, {4, -4, 4}, 1, true, 0.5f, {0, 1, 0}},
      {"edge from the side", {-3, 0, 5}, {10, 0, 0}, 1, true, 0.2f, {-1, 0, 0}},
      {"vertex head-on", {-5, 0, -5}, {10, 0, 10}, 1, true, (5 - r2) / 10, {-r2, 0, -r2}},
      {"beside the hypotenuse", {20, 5, 20}, {0, -10, 0}, 1, false, 0, {}},
      {"parallel above", {2, 1.5f, 2}, {5, 0, 0}, 1, false, 0, {}},
      {"contact after the limit", {2, 5, 2}, {0, -10, 0}, 0.3f, false, 0, {}},
      {"touching, sliding along", {2, 1, 2}, {3, 0, 3}, 1, false, 0, {}},
      {"overlapping, leaving", {2, 0.5f, 2}, {0, 1, 0}, 1, false, 0, {}},
      {"overlapping, sliding along", {2, 0.5f, 2}, {1, 0, 0}, 1, false, 0, {}},
      {"overlapping, going deeper", {2, 0.5f, 2}, {0, -1, 0}, 1, true, 0, {0, 1, 0}},
      {"zero move", {2, 3, 2}, {0, 0, 0}, 1, false, 0, {}},
  };
  const SweepTriangle tri = Ground();
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    SweepHit hit;
    ASSERT_EQ(platform::SweepSphereTriangle(c.start, c.move, tri, c.limit, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-3f);
    // The contact point is on the triangle, one radius from the centre at contact.
    const glm::vec3 centre = c.start + c.move * hit.t;
    // The only case that hits at t = 0 starts overlapping with its centre 0.5 above the face, so
    // the contact point there is half a radius away.
    EXPECT_NEAR(glm::length(centre - hit.point), c.t > 0 ? 1.0f : 0.5f, 1e-3f);
  }
}

TEST(Sweep, DegenerateTrianglesAreRejected) {
  SweepTriangle t;
  // Collinear, coincident and NaN corners all leave the triangle without a usable plane and are
  // refused.
  EXPECT_FALSE(platform::MakeSweepTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, t));
  EXPECT_FALSE(platform::MakeSweepTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, t));
  EXPECT_FALSE(platform::MakeSweepTriangle({NAN, 0, 0}, {1, 0, 0}, {0, 0, 1}, t));
}

TEST(Sweep, PointAgainstEllipsoid) {
  // The ellipsoid is centred at the origin with radii 2, 3, 2. From y = 10, moving -20, the
  // surface at y = 3 is reached after 7 units, so t = 0.35. From x = -10, the surface at x = -2 is
  // reached at 8 / 20 = 0.4. At z = 5 the path stays outside the z radius of 2.
  const SweepCase cases[] = {
      {"from above onto the tall axis", {0, 10, 0}, {0, -20, 0}, 1, true, 0.35f, {0, 1, 0}},
      {"from the side onto the short axis", {-10, 0, 0}, {20, 0, 0}, 1, true, 0.4f, {-1, 0, 0}},
      {"passing by", {-10, 0, 5}, {20, 0, 0}, 1, false, 0, {}},
      {"inside, going out", {0, 1, 0}, {0, 5, 0}, 1, false, 0, {}},
      {"inside, going in", {0, 2, 0}, {0, -1, 0}, 1, true, 0, {0, 1, 0}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    SweepHit hit;
    ASSERT_EQ(platform::SweepPointEllipsoid(c.start, c.move, {0, 0, 0}, {2, 3, 2}, c.limit, hit), c.hit);
    if (!c.hit) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-4f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-3f);
  }
}
