// Mesh work the renderer needs that needs no GPU: which triangles form
// closed surfaces, a big mesh's triangles grouped into chunks that can be
// drawn or left out one by one, and the unit shapes (sphere, plane).
#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/geom/box.h"
#include "platform/geom/mesh.h"

namespace platform {

// A piece of one part of a big static mesh: the part's triangles that lie in
// one cell of a coarse grid over the mesh (see Chunked).
struct MeshChunk {
  std::uint32_t part = 0;
  std::uint32_t first = 0, count = 0;  // in the index buffer
  glm::vec3 centre{0.0f};              // of its triangles, model space
  Aabb box;                            // of its triangles, model space
  // The chunk's first closedCount indices are triangles of closed surfaces
  // that face outwards (a crate, a pillar), whole or in part; closedBoxes
  // are those surfaces' boxes. Seen from outside all of these boxes (and no
  // nearer than the near plane), none of their faces turned away from the
  // eye can show.
  std::uint32_t closedCount = 0;
  std::vector<Aabb> closedBoxes;  // model space
};

// For each triangle of the mesh, the closed surface it belongs to (an index
// into boxes) or -1. Vertices are matched by position; triangles that alone
// share an edge, running it opposite ways, belong to one surface (where two
// blocks touch along an edge, more triangles meet there and the blocks stay
// apart). A surface is closed when each of its edges runs as often one way
// as the other within it, and it encloses a positive volume: its faces then
// all turn outwards. boxes: each closed surface's box.
std::vector<int> ClosedSurfaces(const MeshData& mesh, std::vector<Aabb>& boxes);

// The mesh's index list reordered: each part's triangles grouped by the
// cells of a grid over [lo, hi] (cellsAlong cells along its longest side),
// closed surfaces first in each group; chunks gets one entry a group. The
// triangles themselves are unchanged.
std::vector<std::uint32_t> Chunked(const MeshData& mesh, const std::vector<MeshPart>& parts, glm::vec3 lo,
                                   glm::vec3 hi, int cellsAlong, std::vector<MeshChunk>& chunks);

// A unit sphere (radius 1).
MeshData MakeSphereData(int slices, int stacks);
// A unit square in X/Y facing +Z, as a grid of cells x cells quads.
MeshData MakePlaneData(int cells);

}  // namespace platform
