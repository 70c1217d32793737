// Free-form meshes: a static mesh loaded from 3DS, its materials, and an
// octree over its world-space triangles for nearest-hit ray tests.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>

#include "platform/geom/mesh.h"
#include "platform/geom/octree.h"
#include "platform/scene/node.h"

namespace platform {

class MaterialLibrary;

class FreeForm : public Node {
 public:
  using Node::Node;

  // Not owned. Loading adds the file's materials the library lacks (by
  // name); without a library the mesh keeps only its part names.
  MaterialLibrary* materials = nullptr;
  MaterialLibrary* lightmaps = nullptr;
  bool autoCentering = false;  // the next load moves the barycentre to the origin
  // Faces are seen from the other side: the renderer negates the normals and
  // ray tests return flipped normals. The mesh data keeps the file's normals.
  bool normalsInverted = false;
  std::function<void()> onStructureChanged;

  // Loads every object of a 3DS file into one mesh (file coordinates, Z up).
  // Throws LoadError naming the file; the old mesh is then kept. An octree
  // that was built is rebuilt for the new mesh.
  void LoadFromFile(std::string_view file);
  const std::string& FileName() const { return file_; }
  const MeshData& Mesh() const { return mesh_; }
  // Replace the mesh (e.g. generated geometry); counts as a structure change.
  void SetMesh(MeshData mesh);

  // Tells users of the mesh (renderer, collision, octree) that it changed:
  // takes a new revision, rebuilds a built octree, calls onStructureChanged.
  void StructureChanged();
  // Changes with every structure change; never the revision of another
  // free-form, living or gone (see NewRevision).
  std::uint64_t Revision() const { return revision_; }

  // Octree over the triangles placed by the current absolute matrix. Moving
  // the object later is allowed: rays are mapped into the placement the
  // octree was built with.
  void BuildOctree(int depth);
  bool HasOctree() const { return has_octree_; }
  const Octree& GetOctree() const { return octree_; }
  int OctreeDepth() const { return has_octree_ ? octree_.Depth() : -1; }
  // The absolute matrix the octree's triangles were placed with.
  const glm::mat4& OctreeMatrix() const { return octree_matrix_; }

  // Nearest hit in world space (distance in world units), by the octree when
  // one is built, else by testing every triangle.
  std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction) const override;
  std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) const;

 private:
  MeshData mesh_;
  std::string file_;
  std::uint64_t revision_ = NewRevision();
  Octree octree_;
  bool has_octree_ = false;
  glm::mat4 octree_matrix_{1.0f};
};

}  // namespace platform
