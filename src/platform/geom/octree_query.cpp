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

struct Ray {
  glm::vec3 o, d, inv;
};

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

std::optional<RayHit> Octree::RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      bool flipNormal) const {
  float len = glm::length(direction);
  if (tris_.empty() || !(len > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
  Ray ray{origin, direction / len, {}};
  // Clip the ray to the root cell (slabs); a zero direction component keeps
  // the whole range when the origin lies between that axis's planes.
  float t0 = 0.0f, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    if (ray.d[a] == 0.0f) {
      ray.inv[a] = kInf;
      if (ray.o[a] < root_.min[a] || ray.o[a] > root_.max[a]) return std::nullopt;
      continue;
    }
    ray.inv[a] = 1.0f / ray.d[a];
    float ta = (root_.min[a] - ray.o[a]) * ray.inv[a];
    float tb = (root_.max[a] - ray.o[a]) * ray.inv[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return std::nullopt;

  // Explicit stack of cells still to visit, nearest on top.
  struct Item {
    std::uint32_t node;
    float t0, t1;
    glm::vec3 min, max;
  };
  Item stack[8 * 11];
  int top = 0;
  stack[top++] = {0, t0, t1, root_.min, root_.max};
  // Hits at exactly maxDistance count; best only shrinks.
  float best = std::nextafter(maxDistance, kInf);
  std::uint32_t hitTri = 0;
  bool found = false;
  while (top > 0) {
    Item it = stack[--top];
    if (it.t0 > best) continue;  // a hit nearer than this cell is already known
    const Node& n = nodes_[it.node];
    if (n.firstChild == 0) {
      if (n.count != 0 && LeafRay(n, ray.o, ray.d, best, hitTri)) {
        found = true;
        // Every cell left on the stack starts at or after this one's exit, so
        // a hit inside this cell cannot be beaten there.
        if (best <= it.t1) break;
      }
      continue;
    }
    // Children the ray crosses, in order: start in the child holding the entry
    // point, then flip an axis bit at each mid-plane crossing.
    glm::vec3 mid = (it.min + it.max) * 0.5f;
    float tmid[3];
    int child = 0;
    for (int a = 0; a < 3; ++a) {
      if (ray.d[a] == 0.0f) {
        tmid[a] = kInf;
        if (ray.o[a] >= mid[a]) child |= 1 << a;
        continue;
      }
      tmid[a] = (mid[a] - ray.o[a]) * ray.inv[a];
      bool crossed = tmid[a] <= it.t0;
      if (crossed != (ray.d[a] < 0.0f)) child |= 1 << a;
      if (crossed) tmid[a] = kInf;
    }
    Item seq[4];
    int count = 0;
    float tcur = it.t0;
    while (true) {
      float next = std::min({tmid[0], tmid[1], tmid[2]});
      float tend = std::min(next, it.t1);
      Item c{n.firstChild + child, tcur, tend, {}, {}};
      for (int a = 0; a < 3; ++a) {
        bool upper = (child >> a) & 1;
        c.min[a] = upper ? mid[a] : it.min[a];
        c.max[a] = upper ? it.max[a] : mid[a];
      }
      seq[count++] = c;
      if (next >= it.t1 || count == 4) break;
      for (int a = 0; a < 3; ++a) {
        if (tmid[a] == next) {
          child ^= 1 << a;
          tmid[a] = kInf;
        }
      }
      tcur = next;
    }
    // Push far to near so the nearest is popped first.
    for (int i = count - 1; i >= 0; --i) stack[top++] = seq[i];
  }
  if (!found) return std::nullopt;
  RayHit hit;
  hit.distance = best;
  hit.point = ray.o + ray.d * best;
  hit.triangle = hitTri;
  hit.normal = TriangleNormal(hitTri);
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
