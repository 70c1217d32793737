// Octree construction: triangles are pushed down into every child cell they
// really overlap, so leaves hold short lists and inner nodes hold none.
#include "platform/geom/octree.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "platform/geom/overlap.h"

namespace platform {
namespace {

constexpr int kMaxDepth = 10;
// A cell with this many triangles or fewer is not split further: the ray
// test of a handful of triangles costs less than another level of cells.
constexpr std::uint32_t kSmallLeaf = 4;
// Cap on the triangle references the build may hand down to child cells, per
// triangle (plus a floor for small meshes). Triangles that overlap every cell
// (huge ones, or a pile of them at one spot) would otherwise be copied into
// all 8 children at each level, 8^depth times. The benchmark levels take
// 12-31 per triangle at the game's depth 7 and 38-65 at the deepest, 10;
// past the cap cells are left as they are, which only makes their rays slower.
constexpr std::size_t kWorkPerTriangle = 64;
constexpr std::size_t kWorkFloor = std::size_t{1} << 20;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Aabb ChildCell(const Aabb& cell, int child) {
  glm::vec3 mid = cell.Centre();
  Aabb c;
  for (int a = 0; a < 3; ++a) {
    bool upper = (child >> a) & 1;
    c.min[a] = upper ? mid[a] : cell.min[a];
    c.max[a] = upper ? cell.max[a] : mid[a];
  }
  return c;
}

}  // namespace

Octree::Octree(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices, int depth) {
  Build(positions, indices, depth);
}

void Octree::Build(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices, int depth) {
  std::size_t corners = indices.empty() ? positions.size() : indices.size();
  if (corners % 3 != 0) throw std::invalid_argument("octree: corner count is not a multiple of 3");
  tris_.clear();
  tris_.reserve(corners / 3);
  bounds_ = Aabb{};
  for (std::size_t i = 0; i < corners; i += 3) {
    glm::vec3 v[3];
    for (int k = 0; k < 3; ++k) {
      std::size_t at = indices.empty() ? i + k : indices[i + k];
      if (at >= positions.size()) throw std::invalid_argument("octree: vertex index out of range");
      v[k] = positions[at];
    }
    glm::vec3 e1 = v[1] - v[0], e2 = v[2] - v[0];
    // A triangle with a non-finite corner (or edge) can never be hit; it keeps
    // its number but stays out of the cells and the bounds.
    if (Finite(v[0]) && Finite(e1) && Finite(e2)) {
      for (const auto& corner : v) bounds_.Add(corner);
    }
    // Below this |det| the ray runs along the plane (1e-6 of the face's size).
    float parallel = 1e-6f * glm::length(glm::cross(e1, e2));
    tris_.push_back({v[0], e1, e2, parallel});
  }
  stamps_.assign(tris_.size(), 0);
  stamp_ = 0;
  Rebuild(depth);
}

void Octree::Rebuild(int depth) {
  depth_ = std::clamp(depth, 0, kMaxDepth);
  nodes_.clear();
  leafTris_.clear();
  nodes_.push_back({});
  std::vector<std::uint32_t> work;
  for (std::uint32_t i = 0; i < tris_.size(); ++i) {
    if (Finite(tris_[i].v0) && Finite(tris_[i].e1) && Finite(tris_[i].e2)) work.push_back(i);
  }
  if (work.empty()) {
    root_ = Aabb{};
    return;
  }
  // The root is a cube around the bounds, a little larger so that faces on
  // the bounds (a flat floor) are inside: cubic cells keep levels that are
  // wide and low from being cut into thin slabs that long walls cross by the
  // hundred.
  float side = std::max({bounds_.Size().x, bounds_.Size().y, bounds_.Size().z, 1e-3f}) * (1.0f + 2e-4f);
  glm::vec3 centre = bounds_.Centre();
  root_.min = centre - glm::vec3(side * 0.5f);
  root_.max = centre + glm::vec3(side * 0.5f);
  workBudget_ = kWorkFloor + kWorkPerTriangle * work.size();
  if (!std::isfinite(side) || !Finite(root_.min) || !Finite(root_.max)) {
    // Coordinates near the float limit: no cube around them is finite, and
    // cells would be cut with infinite mid-planes. One leaf holds them all.
    root_ = bounds_;
    workBudget_ = 0;
  }
  Split(0, root_, 0, work, 0, work.size());
  nodes_.shrink_to_fit();
  leafTris_.shrink_to_fit();
}

// work[workBegin, workEnd) holds the node's triangles; children append their
// lists after workEnd and drop them when done.
void Octree::Split(std::uint32_t node, const Aabb& cell, int level, std::vector<std::uint32_t>& work,
                   std::size_t workBegin, std::size_t workEnd) {
  std::uint32_t count = static_cast<std::uint32_t>(workEnd - workBegin);
  if (level >= depth_ || count <= kSmallLeaf || std::size_t{count} * 8 > workBudget_) {
    nodes_[node].first = static_cast<std::uint32_t>(leafTris_.size());
    nodes_[node].count = count;
    leafTris_.insert(leafTris_.end(), work.begin() + workBegin, work.begin() + workEnd);
    return;
  }
  std::uint32_t firstChild = static_cast<std::uint32_t>(nodes_.size());
  nodes_[node].firstChild = firstChild;
  nodes_.resize(nodes_.size() + 8);
  // A child cell is tested a hair larger, so that a triangle touching the
  // shared face of two cells is found from either side.
  glm::vec3 slack = (root_.max - root_.min) * 1e-6f;
  for (int c = 0; c < 8; ++c) {
    Aabb child = ChildCell(cell, c);
    Aabb test{child.min - slack, child.max + slack};
    std::size_t begin = work.size();
    for (std::size_t i = workBegin; i < workEnd; ++i) {
      const Tri& t = tris_[work[i]];
      if (TriangleOverlapsBox(t.v0, t.v0 + t.e1, t.v0 + t.e2, test)) work.push_back(work[i]);
    }
    std::size_t end = work.size();
    workBudget_ -= std::min(workBudget_, end - begin);
    if (end > begin) Split(firstChild + c, child, level + 1, work, begin, end);
    work.resize(begin);
  }
}

std::array<glm::vec3, 3> Octree::Triangle(std::uint32_t index) const {
  const Tri& t = tris_.at(index);
  return {t.v0, t.v0 + t.e1, t.v0 + t.e2};
}

glm::vec3 Octree::TriangleNormal(std::uint32_t index) const {
  const Tri& t = tris_.at(index);
  glm::vec3 n = glm::cross(t.e1, t.e2);
  float len = glm::length(n);
  return len > 0.0f ? n / len : glm::vec3(0.0f);
}

}  // namespace platform
