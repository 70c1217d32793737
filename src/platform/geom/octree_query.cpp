// Octree queries: the front-to-back ray walk and the box query.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/geom/octree.h"

namespace platform {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Barycentric slack, so that a ray through an edge shared by two faces hits
// one of them despite rounding.
constexpr float kEdgeSlack = 1e-5f;

}  // namespace

// Möller–Trumbore over a leaf's triangles; best shrinks to the nearest hit.
bool Octree::LeafRay(const Node& leaf, const glm::vec3& o, const glm::vec3& d, float& best,
                     std::uint32_t& hitTri) const {
  bool hit = false;
  const std::uint32_t* ids = leafTris_.data() + leaf.first;
  for (std::uint32_t i = 0; i < leaf.count; ++i) {
    const Tri& t = tris_[ids[i]];
    glm::vec3 p = glm::cross(d, t.e2);
    float det = glm::dot(t.e1, p);
    if (std::fabs(det) <= t.parallel) continue;
    float inv = 1.0f / det;
    glm::vec3 s = o - t.v0;
    float u = glm::dot(s, p) * inv;
    if (u < -kEdgeSlack || u > 1.0f + kEdgeSlack) continue;
    glm::vec3 q = glm::cross(s, t.e1);
    float v = glm::dot(d, q) * inv;
    if (v < -kEdgeSlack || u + v > 1.0f + kEdgeSlack) continue;
    float dist = glm::dot(t.e2, q) * inv;
    if (dist >= 0.0f && dist < best) {
      best = dist;
      hitTri = ids[i];
      hit = true;
    }
  }
  return hit;
}

// The walk works on slab parameters: for each axis the ray's t at the cell's
// near and far planes. A child's planes are the parent's and the average of
// the two (the mid-plane), so no cell bounds are ever computed. Axes along
// which the ray goes backwards are mirrored, so that every t grows with the
// child's bit on that axis; the mirror bits turn a walk index into the stored
// child index.
struct Octree::Walk {
  const Octree& tree;
  glm::vec3 o, d;
  int mirror = 0;
  float best = 0.0f;  // nearest hit so far (starts just past maxDistance)
  std::uint32_t hitTri = 0;
  bool found = false;

  // True when the walk can stop: a hit inside this cell beats everything
  // after it.
  bool Visit(std::uint32_t node, glm::vec3 t0, glm::vec3 t1) {
    float enter = std::max(std::max(t0.x, t0.y), t0.z);
    float exit = std::min(std::min(t1.x, t1.y), t1.z);
    if (exit < 0.0f || enter > best || enter > exit) return false;
    const Node& n = tree.nodes_[node];
    if (n.firstChild == 0) {
      if (n.count != 0 && tree.LeafRay(n, o, d, best, hitTri)) {
        found = true;
        return best <= exit;
      }
      return false;
    }
    glm::vec3 tm = (t0 + t1) * 0.5f;
    // The first child: the entry plane's axis has bit 0; another axis has its
    // bit set when the ray crossed that mid-plane before entering.
    int child = 0;
    if (t0.x >= t0.y && t0.x >= t0.z) {
      child = (tm.y < t0.x ? 2 : 0) | (tm.z < t0.x ? 4 : 0);
    } else if (t0.y >= t0.z) {
      child = (tm.x < t0.y ? 1 : 0) | (tm.z < t0.y ? 4 : 0);
    } else {
      child = (tm.x < t0.z ? 1 : 0) | (tm.y < t0.z ? 2 : 0);
    }
    while (true) {
      glm::vec3 c0((child & 1) ? tm.x : t0.x, (child & 2) ? tm.y : t0.y, (child & 4) ? tm.z : t0.z);
      glm::vec3 c1((child & 1) ? t1.x : tm.x, (child & 2) ? t1.y : tm.y, (child & 4) ? t1.z : tm.z);
      if (Visit(n.firstChild + (child ^ mirror), c0, c1)) return true;
      // Leave through the nearest far plane; past the parent's far plane on
      // that axis the walk through this cell is over.
      int axis = (c1.x <= c1.y && c1.x <= c1.z) ? 1 : (c1.y <= c1.z ? 2 : 4);
      if (child & axis) return false;
      child |= axis;
    }
  }
};

std::optional<RayHit> Octree::RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      bool flipNormal) const {
  float len = glm::length(direction);
  if (tris_.empty() || !(len > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
  Walk walk{*this, origin, direction / len, 0, 0.0f};
  walk.best = std::nextafter(maxDistance, kInf);
  glm::vec3 mo = origin, md = walk.d;  // the mirrored ray, for the walk only
  glm::vec3 t0, t1;
  for (int a = 0; a < 3; ++a) {
    if (md[a] < 0.0f) {
      // Mirror about the root's centre.
      mo[a] = root_.min[a] + root_.max[a] - mo[a];
      md[a] = -md[a];
      walk.mirror |= 1 << a;
    }
    // Along a plane the slab is everything or nothing; a tiny slope keeps the
    // arithmetic finite (no inf - inf in the mid-planes) and gives the same
    // cells, since the ray leaves the root long before it would cross a plane.
    float inv = 1.0f / std::max(md[a], 1e-20f);
    t0[a] = (root_.min[a] - mo[a]) * inv;
    t1[a] = (root_.max[a] - mo[a]) * inv;
  }
  walk.Visit(0, t0, t1);
  if (!walk.found) return std::nullopt;
  RayHit hit;
  hit.distance = walk.best;
  hit.point = walk.o + walk.d * walk.best;
  hit.triangle = walk.hitTri;
  hit.normal = TriangleNormal(walk.hitTri);
  if (flipNormal) hit.normal = -hit.normal;
  return hit;
}

void Octree::BoxWalk(std::uint32_t node, const Aabb& cell, const Aabb& box,
                     FunctionRef<void(std::uint32_t)>& visit) const {
  const Node& n = nodes_[node];
  if (n.firstChild == 0) {
    const std::uint32_t* ids = leafTris_.data() + n.first;
    for (std::uint32_t i = 0; i < n.count; ++i) {
      std::uint32_t id = ids[i];
      if (stamps_[id] == stamp_) continue;
      stamps_[id] = stamp_;
      const Tri& t = tris_[id];
      Aabb tb;
      tb.Add(t.v0);
      tb.Add(t.v0 + t.e1);
      tb.Add(t.v0 + t.e2);
      if (tb.Overlaps(box)) visit(id);
    }
    return;
  }
  glm::vec3 mid = cell.Centre();
  for (int c = 0; c < 8; ++c) {
    Aabb child;
    for (int a = 0; a < 3; ++a) {
      bool upper = (c >> a) & 1;
      child.min[a] = upper ? mid[a] : cell.min[a];
      child.max[a] = upper ? cell.max[a] : mid[a];
    }
    if (child.Overlaps(box)) BoxWalk(n.firstChild + c, child, box, visit);
  }
}

void Octree::ForEachTriangleInBox(const Aabb& box, FunctionRef<void(std::uint32_t)> visit) const {
  if (tris_.empty() || box.Empty() || !box.Overlaps(root_)) return;
  if (++stamp_ == 0) {
    // The counter wrapped: old stamps could be mistaken for this query's.
    std::fill(stamps_.begin(), stamps_.end(), 0);
    stamp_ = 1;
  }
  BoxWalk(0, root_, box, visit);
}

}  // namespace platform
