// Private to the renderer: GPU meshes, textures and program compilation.
// Handles are plain GL names (no GL header here).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/geom/box.h"
#include "platform/geom/mesh.h"
#include "platform/geom/mesh_shapes.h"
#include "platform/geom/skeleton.h"
#include "platform/scene/image.h"

namespace platform::gpu {

struct Mesh {
  unsigned vao = 0, vbo = 0, ebo = 0;
  int indexCount = 0;
  bool skinned = false;
  std::vector<MeshPart> parts;
  glm::vec3 centre{0.0f};  // of the bounding box, model space
  Aabb box;                // the bounding box (a skinned mesh's in its bind pose)
  // Skinned: per bone, the bind-pose box of the vertices it moves (empty
  // where it moves none).
  std::vector<Aabb> boneBoxes;
  std::vector<MeshChunk> chunks;  // empty: draw part by part
};

// Attribute locations: 0 position, 1 normal, 2 uv, 3 bone indices, 4 weights.
// A static mesh is drawn in chunks: a big one (a level) has each part's
// triangles ordered by the cells of a coarse grid, so that the pieces can be
// drawn nearest first; a small one has a chunk a part. Within a chunk the
// triangles of closed surfaces come first. The triangles themselves are
// unchanged.
Mesh Upload(const MeshData& mesh);
Mesh Upload(const SkinnedMesh& mesh);
// New positions for the same vertices of an uploaded static mesh (same count
// and order): its box and centre follow them; its chunks, whose boxes would
// not, are dropped.
void UpdateVertices(Mesh& mesh, const std::vector<MeshVertex>& vertices);
void Free(Mesh& mesh);
// Triangles [first, first + count) of the index buffer.
void DrawRange(const Mesh& mesh, std::uint32_t first, std::uint32_t count);

// RGBA rows top to bottom, mipmapped, repeating.
unsigned UploadTexture(const Image& image);
// One byte per texel, used as alpha (font atlases).
unsigned UploadAlphaTexture(int width, int height, const std::uint8_t* pixels);
void FreeTexture(unsigned texture);

// Throws LoadError(name, compiler or linker log).
unsigned CompileProgram(const std::string& vertexSource, const std::string& fragmentSource,
                        const std::string& name);

}  // namespace platform::gpu
