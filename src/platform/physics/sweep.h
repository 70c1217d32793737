// Swept unit sphere against triangles and ellipsoids: the exact first-contact tests that
// collide-and-slide is built on. Everything here works in "ellipsoid space", where the
// moving body is a unit sphere (world coordinates divided by its radii).
#pragma once

#include <glm/vec3.hpp>

namespace platform {

// A triangle prepared once per query: corners, unit normal and bounds.
struct SweepTriangle {
  glm::vec3 a{0}, b{0}, c{0};
  glm::vec3 normal{0};  // from the winding a, b, c; both sides collide alike
  glm::vec3 lo{0}, hi{0};
  float friction = 1;  // of the surface the triangle belongs to
  float bounce = 0;
};

// Fills `out`; false when the triangle has no area (it is then never hit).
bool MakeSweepTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, SweepTriangle& out);

// The first contact along a move. `t` is the fraction of the move done at contact; `normal`
// points from the touched surface toward the sphere's centre (unit length).
struct SweepHit {
  float t = 1;
  glm::vec3 normal{0};
  glm::vec3 point{0};
  float depth = 0;  // how far the sphere already overlaps at t = 0 (radius units)
  int index = -1;  // which triangle or obstacle, set by the caller; -1: nothing hit
  bool Hit() const { return index >= 0; }
};

// Moves that start overlapping a surface only collide when they go deeper into it (by more
// than this fraction of their length), so a body that touches a wall can slide along it.
inline constexpr float kSweepInwardTolerance = 1e-4f;

// First contact of a unit sphere centred at `start` moving by `move` with `tri`, if it comes
// before `limit` (a fraction of the move). Writes t, normal and point of `hit` and returns true
// when it does; leaves `hit` untouched otherwise.
bool SweepSphereTriangle(const glm::vec3& start, const glm::vec3& move, const SweepTriangle& tri,
                         float limit, SweepHit& hit);

// First contact of the point `start` moving by `move` with the axis-aligned ellipsoid of
// `radii` around `centre` (another body, grown by our own radii). Same contract as above.
bool SweepPointEllipsoid(const glm::vec3& start, const glm::vec3& move, const glm::vec3& centre,
                         const glm::vec3& radii, float limit, SweepHit& hit);

// Closest point of the triangle to p.
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const SweepTriangle& tri);

}  // namespace platform
