// Swept unit sphere against triangles and ellipsoids (see sweep.h).
#include "platform/physics/sweep.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Smallest root of a t² + b t + c = 0 within [0, limit].
bool LowestRoot(float a, float b, float c, float limit, float& root) {
  if (std::fabs(a) < 1e-12f) {
    if (std::fabs(b) < 1e-12f) return false;
    const float t = -c / b;
    if (t < 0 || t > limit) return false;
    root = t;
    return true;
  }
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const float s = std::sqrt(disc);
  float r1 = (-b - s) / (2 * a);
  float r2 = (-b + s) / (2 * a);
  if (r1 > r2) std::swap(r1, r2);
  if (r1 >= 0 && r1 <= limit) {
    root = r1;
    return true;
  }
  // r1 < 0 < r2 would mean we start inside, which callers rule out before asking.
  return false;
}

// Barycentric inside test of a point already lying in the triangle's plane.
bool InsideTriangle(const glm::vec3& p, const SweepTriangle& tri) {
  const glm::vec3 n = tri.normal;
  return glm::dot(glm::cross(tri.b - tri.a, p - tri.a), n) >= 0 &&
         glm::dot(glm::cross(tri.c - tri.b, p - tri.b), n) >= 0 &&
         glm::dot(glm::cross(tri.a - tri.c, p - tri.c), n) >= 0;
}

void Accept(float t, const glm::vec3& centre, const glm::vec3& point, SweepHit& hit) {
  hit.t = t;
  hit.depth = 0;
  hit.point = point;
  const glm::vec3 d = centre - point;
  const float len = glm::length(d);
  hit.normal = len > 1e-12f ? d / len : glm::vec3(0, 1, 0);
}

}  // namespace

bool MakeSweepTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, SweepTriangle& out) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (!(len > 1e-12f)) return false;  // also rejects NaN corners
  out.a = a;
  out.b = b;
  out.c = c;
  out.normal = n / len;
  out.lo = glm::min(a, glm::min(b, c));
  out.hi = glm::max(a, glm::max(b, c));
  return true;
}

glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const SweepTriangle& tri) {
  // Region tests on the triangle's Voronoi regions (vertices, edges, face).
  const glm::vec3 ab = tri.b - tri.a, ac = tri.c - tri.a, ap = p - tri.a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return tri.a;
  const glm::vec3 bp = p - tri.b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return tri.b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return tri.a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - tri.c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return tri.c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return tri.a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return tri.b + (tri.c - tri.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return tri.a + ab * (vb * denom) + ac * (vc * denom);
}

bool SweepSphereTriangle(const glm::vec3& start, const glm::vec3& move, const SweepTriangle& tri,
                         float limit, SweepHit& hit) {
  // Cheap rejection: the sphere stays on one side of the plane, farther than its radius.
  const float d0 = glm::dot(tri.normal, start - tri.a);
  const float nv = glm::dot(tri.normal, move);
  const float d1 = d0 + nv * limit;
  if ((d0 >= 1 && d1 >= 1) || (d0 <= -1 && d1 <= -1)) return false;

  // Already touching: only a move that goes deeper collides, at once. Distance to a convex
  // set is convex along a line, so a move that leaves now cannot meet the triangle later.
  // Overlap needs the centre within one radius of the plane; only then is the closest point
  // worth finding.
  const glm::vec3 q = std::fabs(d0) < 1 ? ClosestPointOnTriangle(start, tri) : tri.a;
  const glm::vec3 off = start - q;
  const float dist2 = std::fabs(d0) < 1 ? glm::dot(off, off) : 2.0f;
  if (dist2 < 1.0f) {
    const float len = std::sqrt(dist2);
    const glm::vec3 n = len > 1e-6f ? off / len : (d0 >= 0 ? tri.normal : -tri.normal);
    const float mlen = glm::length(move);
    if (glm::dot(move, n) >= -kSweepInwardTolerance * mlen) return false;
    hit.t = 0;
    hit.point = q;
    hit.normal = n;
    hit.depth = 1 - len;
    return true;
  }

  // Face: the sphere meets the plane at distance 1 on the side it starts on.
  const glm::vec3 side = d0 >= 0 ? tri.normal : -tri.normal;
  const float sd0 = std::fabs(d0);
  const float snv = glm::dot(side, move);
  if (snv < 0) {
    const float t = (sd0 - 1) / -snv;
    if (t >= 0 && t <= limit) {
      const glm::vec3 contact = start + move * t - side;
      if (InsideTriangle(contact, tri)) {
        hit.t = t;
        hit.point = contact;
        hit.normal = side;
        hit.depth = 0;
        return true;
      }
    }
  }

  // Otherwise the first contact is with a vertex or an edge.
  bool found = false;
  float best = limit;
  glm::vec3 bestPoint(0);
  const float vv = glm::dot(move, move);
  const glm::vec3 corners[3] = {tri.a, tri.b, tri.c};
  for (const glm::vec3& v : corners) {
    const glm::vec3 s = start - v;
    float t;
    if (LowestRoot(vv, 2 * glm::dot(move, s), glm::dot(s, s) - 1, best, t)) {
      best = t;
      bestPoint = v;
      found = true;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const glm::vec3& a = corners[i];
    const glm::vec3 e = corners[(i + 1) % 3] - a;
    const glm::vec3 s = start - a;
    const float ee = glm::dot(e, e), ev = glm::dot(e, move), es = glm::dot(e, s);
    float t;
    if (!LowestRoot(ee * vv - ev * ev, 2 * (ee * glm::dot(s, move) - es * ev),
                    ee * (glm::dot(s, s) - 1) - es * es, best, t))
      continue;
    const float f = (es + ev * t) / ee;
    if (f < 0 || f > 1) continue;
    best = t;
    bestPoint = a + e * f;
    found = true;
  }
  if (!found) return false;
  Accept(best, start + move * best, bestPoint, hit);
  return true;
}

bool SweepPointEllipsoid(const glm::vec3& start, const glm::vec3& move, const glm::vec3& centre,
                         const glm::vec3& radii, float limit, SweepHit& hit) {
  // In the ellipsoid's own unit-sphere space this is a ray against a unit sphere.
  const glm::vec3 s = (start - centre) / radii;
  const glm::vec3 m = move / radii;
  const float c = glm::dot(s, s) - 1;
  float t;
  if (c < 0) {
    // Overlapping: block only moves that go further in (gradient of the ellipsoid at start).
    const glm::vec3 g = s / radii;
    if (glm::dot(move, g) >= -kSweepInwardTolerance * glm::length(move) * glm::length(g)) return false;
    t = 0;
  } else if (!LowestRoot(glm::dot(m, m), 2 * glm::dot(s, m), c, limit, t)) {
    return false;
  }
  const glm::vec3 at = s + m * t;  // on the unit sphere
  const glm::vec3 grad = at / radii;
  const float len = glm::length(grad);
  hit.t = t;
  hit.point = start + move * t;
  hit.normal = len > 1e-12f ? grad / len : glm::vec3(0, 1, 0);
  hit.depth = 0;  // bodies that overlap only stop going deeper
  return true;
}

}  // namespace platform
