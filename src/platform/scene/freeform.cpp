// Free-form mesh loading, structure changes and ray tests.
#include "platform/scene/freeform.h"

#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/scene/actor.h"  // RayCastPosedMesh
#include "platform/scene/material.h"

namespace platform {

void FreeForm::LoadFromFile(std::string_view file) {
  // If Load3ds throws, nothing below runs, so the previous mesh and file name stay.
  MeshData mesh = Load3ds(file);
  // Centring and adding materials act on the new mesh before it replaces the old one.
  if (autoCentering) CentreOnBarycentre(mesh);
  if (materials) AddMissingMaterials(*materials, mesh);
  file_ = std::string(file);
  SetMesh(std::move(mesh));
}

void FreeForm::SetMesh(MeshData mesh) {
  mesh_ = std::move(mesh);
  StructureChanged();
}

void FreeForm::StructureChanged() {
  revision_ = NewRevision();
  // A built octree is rebuilt at its previous depth, using the current absolute matrix.
  if (has_octree_) BuildOctree(octree_.Depth());
  if (onStructureChanged) onStructureChanged();
}

void FreeForm::BuildOctree(int depth) {
  std::vector<glm::vec3> world = Positions(mesh_);
  // The matrix is baked into the octree's positions and recorded, so later casts can tell that the
  // node has moved.
  octree_matrix_ = AbsoluteMatrix();
  for (auto& p : world) p = glm::vec3(octree_matrix_ * glm::vec4(p, 1.0f));
  octree_.Build(world, mesh_.indices, depth);
  has_octree_ = true;
}

std::optional<RayHit> FreeForm::RayCast(const glm::vec3& origin, const glm::vec3& direction) const {
  return RayCast(origin, direction, std::numeric_limits<float>::max());
}

std::optional<RayHit> FreeForm::RayCast(const glm::vec3& origin, const glm::vec3& direction,
                                        float maxDistance) const {
  // A zero direction cannot hit anything.
  if (glm::length(direction) <= 0.0f) return std::nullopt;
  const glm::mat4 now = AbsoluteMatrix();
  if (!has_octree_) {
    // Without an octree every triangle is tested on each call, and the distance limit is applied
    // to the nearest hit afterwards.
    auto hit = RayCastPosedMesh(now, Positions(mesh_), mesh_.indices, origin, direction, normalsInverted);
    if (hit && hit->distance > maxDistance) return std::nullopt;
    return hit;
  }
  // This compares matrices exactly, so any change at all takes the mapping path below.
  if (now == octree_matrix_) return octree_.RayCast(origin, direction, maxDistance, normalsInverted);
  // Moved since the build: cast in the build's placement, map the hit back.
  const glm::mat4 to_built = octree_matrix_ * glm::inverse(now);
  const glm::vec3 o = glm::vec3(to_built * glm::vec4(origin, 1.0f));
  const glm::vec3 d = glm::vec3(to_built * glm::vec4(direction, 0.0f));
  // The cast has no limit here because lengths in the build placement differ from world lengths
  // when the scale has changed. The limit is checked once the distance has been recomputed in
  // world space.
  auto hit = octree_.RayCast(o, d, std::numeric_limits<float>::max(), normalsInverted);
  if (!hit) return std::nullopt;
  const glm::mat4 back = glm::inverse(to_built);
  hit->point = glm::vec3(back * glm::vec4(hit->point, 1.0f));
  // Normals are mapped by the inverse transpose of back, which is the transpose of to_built.
  hit->normal = glm::normalize(glm::vec3(glm::transpose(to_built) * glm::vec4(hit->normal, 0.0f)));
  hit->distance = glm::length(hit->point - origin);
  if (hit->distance > maxDistance) return std::nullopt;
  return hit;
}

}  // namespace platform
