// Static triangle meshes as plain data: vertices, indices, parts by material,
// the 3DS loader and writer, and the edits a loaded mesh gets (centring,
// scale, inverted normals).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/geom/box.h"

namespace platform {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 0.0f, 1.0f};
  glm::vec2 uv{0.0f};
};

// A run of triangles drawn with one material: indices[first, first + count).
struct MeshPart {
  std::string material;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// A material as the mesh file describes it; the scene maps it by name onto a
// material library, or builds one from these fields.
struct MeshMaterial {
  std::string name;
  std::string textureFile;  // as written in the file, may be empty
  glm::vec4 diffuse{1.0f};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::vector<MeshPart> parts;         // cover all indices, in order
  std::vector<MeshMaterial> materials;

  std::size_t TriangleCount() const { return indices.size() / 3; }
  const MeshMaterial* FindMaterial(std::string_view name) const;
};

// The name a loader's messages give a file: the path as given, except that a
// bare file name gets the current folder in front. Characters are loaded
// from inside their own folders, where "Walk.smd" alone would not say whose.
std::string NameForMessages(std::string_view path);

// Every object of a 3DS file merged into one mesh, in the file's own
// coordinates (Z up, as the modelling program stored it). Normals are
// computed from the geometry. Vertices with a non-finite coordinate are
// dropped with their triangles (one log line says how many). Throws LoadError
// naming the file on a missing, unreadable or damaged file (counts that do
// not fit their chunks are refused before the importer reserves memory for
// them). The path goes through ResolvePath.
MeshData Load3ds(std::string_view path);

// Writes the mesh as a 3DS file, whole or not at all (objects are split to
// stay under the format's 65,535 vertices each). Throws LoadError on failure.
void Save3ds(const MeshData& mesh, std::string_view path);

// Mean of the vertex positions; (0,0,0) for an empty mesh.
glm::vec3 Barycentre(const MeshData& mesh);
// Moves the mesh so that its barycentre is at the origin; returns the offset
// that was subtracted from every vertex.
glm::vec3 CentreOnBarycentre(MeshData& mesh);
// Non-uniform scales keep normals perpendicular to the surface.
void ScaleMesh(MeshData& mesh, const glm::vec3& scale);
// Negates the vertex normals; the triangle winding stays, so an octree built
// from the mesh keeps its normals and is asked to flip them (RayCast).
void InvertNormals(MeshData& mesh);
// Smooth vertex normals from the triangles (area-weighted), unit length.
void ComputeNormals(MeshData& mesh);
Aabb BoundingBox(const MeshData& mesh);
// Positions only, as the octree and the collision manager take them.
std::vector<glm::vec3> Positions(const MeshData& mesh);

}  // namespace platform
