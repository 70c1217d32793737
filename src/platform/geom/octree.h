// Octree over a fixed set of triangles: nearest-hit ray casts and box queries.
// Triangles live only in the leaves they overlap; a ray walks the cells front
// to back and stops at the first cell that holds a hit.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/geom/box.h"

namespace platform {

struct RayHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit face normal by the triangle's winding (flipped on request)
  float distance = 0.0f;   // along the normalised direction, in the triangles' units
  std::uint32_t triangle = 0;
};

// A non-owning reference to a callable, so that queries take lambdas without
// allocating.
template <class Signature>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
  FunctionRef(F&& f) : object_(const_cast<void*>(static_cast<const void*>(&f))),
                       call_([](void* o, Args... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
  R operator()(Args... a) const { return call_(object_, a...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

class Octree {
 public:
  Octree() = default;
  // Positions with three indices per triangle (indices may be empty: then
  // every three positions make a triangle). Depth 0 is a single leaf;
  // depth is clamped to [0, 10]. Triangles with a non-finite corner keep
  // their numbers but are never found. The build's time and memory are
  // bounded by the triangle count whatever the coordinates.
  Octree(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices, int depth);

  void Build(std::span<const glm::vec3> positions, std::span<const std::uint32_t> indices, int depth);
  // Same triangles, another depth.
  void Rebuild(int depth);

  int Depth() const { return depth_; }
  std::size_t TriangleCount() const { return tris_.size(); }
  // Bounds of all triangles (empty box when there are none).
  const Aabb& Bounds() const { return bounds_; }
  std::array<glm::vec3, 3> Triangle(std::uint32_t index) const;
  glm::vec3 TriangleNormal(std::uint32_t index) const;  // unit, by winding

  // Nearest triangle along the ray within maxDistance (the direction need not
  // be unit length; a zero direction hits nothing). Hits at distance 0 count,
  // so a ray starting on a surface hits it. With flipNormal the hit normal is
  // negated, for meshes whose normals are inverted.
  std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction,
                                float maxDistance, bool flipNormal = false) const;

  // Calls visit(triangle index) once for each triangle that is kept in a leaf
  // the box touches and whose own bounds touch the box: every triangle that
  // overlaps the box, and a few near it (callers test exactly).
  // Allocates nothing. Not for use from two threads at once on one octree,
  // nor from inside visit (queries share the octree's visit stamps).
  void ForEachTriangleInBox(const Aabb& box, FunctionRef<void(std::uint32_t)> visit) const;

  // Memory held, for the log and the benchmarks.
  std::size_t NodeCount() const { return nodes_.size(); }
  std::size_t LeafReferenceCount() const { return leafTris_.size(); }

 private:
  // Precomputed for the ray test (Möller–Trumbore): a corner and two edges.
  struct Tri {
    glm::vec3 v0, e1, e2;
    float parallel;  // |det| below this: the ray runs along the face
  };
  struct Node {
    std::uint32_t firstChild = 0;  // 0: a leaf; otherwise eight children in a row
    std::uint32_t first = 0;       // a leaf's triangles: leafTris_[first, first + count)
    std::uint32_t count = 0;
  };
  struct Walk;
  void Split(std::uint32_t node, const Aabb& cell, int level, std::vector<std::uint32_t>& work,
             std::size_t workBegin, std::size_t workEnd);
  bool LeafRay(const Node& leaf, const glm::vec3& o, const glm::vec3& d, float& best, std::uint32_t& hitTri) const;
  void BoxWalk(std::uint32_t node, const Aabb& cell, const Aabb& box, FunctionRef<void(std::uint32_t)>& visit) const;

  std::vector<Tri> tris_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> leafTris_;
  Aabb bounds_;  // of the triangles
  Aabb root_;    // the root cell: a cube a little larger than bounds_
  int depth_ = 0;
  std::size_t workBudget_ = 0;  // references the build may still hand down (see octree.cpp)
  mutable std::vector<std::uint32_t> stamps_;  // per triangle: the last box query that saw it
  mutable std::uint32_t stamp_ = 0;
};

}  // namespace platform
