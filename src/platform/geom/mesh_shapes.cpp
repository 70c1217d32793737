// Mesh work the renderer needs that needs no GPU: which triangles form
// closed surfaces, a big mesh's triangles grouped into chunks, and the unit
// shapes.
#include "platform/geom/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace platform {

namespace {

struct PositionHash {
  std::size_t operator()(const glm::vec3& p) const {
    std::uint32_t b[3];
    std::memcpy(b, &p, sizeof b);
    return (b[0] * 73856093u) ^ (b[1] * 19349663u) ^ (b[2] * 83492791u);
  }
};

std::uint32_t FindRoot(std::vector<std::uint32_t>& parent, std::uint32_t x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

}  // namespace

std::vector<int> ClosedSurfaces(const MeshData& mesh, std::vector<Aabb>& boxes) {
  boxes.clear();
  const std::size_t triangles = mesh.indices.size() / 3;
  std::vector<int> surface(triangles, -1);
  // Vertices matched by position: a file repeats a corner for each of its
  // normals and texture coordinates.
  std::unordered_map<glm::vec3, std::uint32_t, PositionHash> weld;
  std::vector<std::uint32_t> corner(mesh.indices.size());
  for (std::size_t i = 0; i < triangles * 3; ++i) {
    const std::uint32_t v = mesh.indices[i];
    if (v >= mesh.vertices.size()) return surface;
    const glm::vec3 p = mesh.vertices[v].position + glm::vec3(0.0f);  // -0 and 0 alike
    corner[i] = weld.emplace(p, static_cast<std::uint32_t>(weld.size())).first->second;
  }
  auto key = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; };
  // Directed edges: how often each runs a -> b, and a triangle where it does.
  struct Runs {
    std::uint32_t count = 0, triangle = 0;
  };
  std::unordered_map<std::uint64_t, Runs> runs;
  std::vector<std::uint32_t> parent(triangles);
  std::vector<bool> flat(triangles, false);
  for (std::uint32_t t = 0; t < triangles; ++t) {
    parent[t] = t;
    const std::uint32_t* c = &corner[t * 3];
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
      flat[t] = true;  // no area: joins nothing, shows nothing
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = c[k], b = c[(k + 1) % 3];
      Runs& r = runs[key(a, b)];
      if (r.count++ == 0) r.triangle = t;
    }
  }
  // Triangles are joined across an edge that only they two share; where more
  // meet (two blocks touching along an edge) the surfaces stay apart.
  for (std::uint32_t t = 0; t < triangles; ++t) {
    if (flat[t]) continue;
    const std::uint32_t* c = &corner[t * 3];
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = c[k], b = c[(k + 1) % 3];
      const auto back = runs.find(key(b, a));
      if (runs[key(a, b)].count == 1 && back != runs.end() && back->second.count == 1)
        parent[FindRoot(parent, t)] = FindRoot(parent, back->second.triangle);
    }
  }
  // Per joined group: closed so far, enclosed volume (six times), box.
  struct Group {
    bool closed = true;
    double volume = 0;
    glm::vec3 origin{0.0f};
    Aabb box;
    int index = -1;
  };
  std::unordered_map<std::uint32_t, Group> groups;
  // Directed edges counted within each group: (group, a -> b) -> runs.
  struct GroupEdge {
    std::uint32_t group;
    std::uint64_t edge;
    bool operator==(const GroupEdge&) const = default;
  };
  struct GroupEdgeHash {
    std::size_t operator()(const GroupEdge& e) const { return std::hash<std::uint64_t>()(e.edge) ^ (e.group * 0x9e3779b9u); }
  };
  std::unordered_map<GroupEdge, std::uint32_t, GroupEdgeHash> ownRuns;
  for (std::uint32_t t = 0; t < triangles; ++t) {
    if (flat[t]) continue;
    const std::uint32_t root = FindRoot(parent, t);
    for (int k = 0; k < 3; ++k) ++ownRuns[{root, key(corner[t * 3 + k], corner[t * 3 + (k + 1) % 3])}];
  }
  for (std::uint32_t t = 0; t < triangles; ++t) {
    if (flat[t]) continue;
    const std::uint32_t root = FindRoot(parent, t);
    const auto [it, fresh] = groups.try_emplace(root);
    Group& g = it->second;
    const std::uint32_t* c = &corner[t * 3];
    glm::vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = mesh.vertices[mesh.indices[t * 3 + static_cast<std::uint32_t>(k)]].position;
    if (fresh) g.origin = p[0];
    for (int k = 0; k < 3; ++k) {
      g.box.Add(p[k]);
      // Closed: each of its edges runs as often one way as the other in it.
      const std::uint32_t a = c[k], b = c[(k + 1) % 3];
      const auto back = ownRuns.find({root, key(b, a)});
      if (back == ownRuns.end() || back->second != ownRuns[{root, key(a, b)}]) g.closed = false;
    }
    const glm::dvec3 a(p[0] - g.origin), b(p[1] - g.origin), d(p[2] - g.origin);
    g.volume += glm::dot(a, glm::cross(b, d));
  }
  for (std::uint32_t t = 0; t < triangles; ++t) {
    if (flat[t]) continue;
    Group& g = groups[FindRoot(parent, t)];
    if (!g.closed || !(g.volume > 0.0)) continue;
    if (g.index < 0) {
      g.index = static_cast<int>(boxes.size());
      boxes.push_back(g.box);
    }
    surface[t] = g.index;
  }
  return surface;
}

// Each part's triangles grouped by grid cell (cells about 1 / cellsAlong of
// the longest side wide), with the chunks that say where each group lies.
// In a group the triangles of closed surfaces come first, surface by surface.
std::vector<std::uint32_t> Chunked(const MeshData& mesh, const std::vector<MeshPart>& parts, glm::vec3 lo, glm::vec3 hi,
                                   int cellsAlong, std::vector<MeshChunk>& chunks) {
  std::vector<Aabb> boxes;
  const std::vector<int> surface = ClosedSurfaces(mesh, boxes);
  const glm::vec3 extent = hi - lo;
  const float longest = std::max({extent.x, extent.y, extent.z, 1e-6f});
  glm::ivec3 cells;
  for (int a = 0; a < 3; ++a)
    cells[a] = std::clamp(static_cast<int>(std::lround(extent[a] / longest * cellsAlong)), 1, cellsAlong);
  std::vector<std::uint32_t> out;
  out.reserve(mesh.indices.size());
  // Per cell, where each of its triangles starts in the index list.
  std::vector<std::vector<std::uint32_t>> byCell(static_cast<std::size_t>(cells.x * cells.y * cells.z));
  for (std::uint32_t p = 0; p < parts.size(); ++p) {
    for (auto& c : byCell) c.clear();
    const MeshPart& part = parts[p];
    const std::uint32_t end = std::min<std::uint32_t>(part.first + part.count, static_cast<std::uint32_t>(mesh.indices.size()));
    for (std::uint32_t i = part.first; i + 2 < end; i += 3) {
      glm::vec3 centre(0.0f);
      for (int k = 0; k < 3; ++k) centre += mesh.vertices[mesh.indices[i + k]].position / 3.0f;
      glm::ivec3 cell;
      for (int a = 0; a < 3; ++a)
        cell[a] = std::clamp(static_cast<int>((centre[a] - lo[a]) / std::max(extent[a], 1e-6f) * cells[a]), 0, cells[a] - 1);
      byCell[static_cast<std::size_t>((cell.z * cells.y + cell.y) * cells.x + cell.x)].push_back(i);
    }
    for (auto& list : byCell) {
      if (list.empty()) continue;
      // Closed surfaces first, each in one run; the rest after, in file order.
      // (A part that starts amid a triangle has no closed surfaces.)
      auto surfaceAt = [&](std::uint32_t i) { return i % 3 == 0 ? surface[i / 3] : -1; };
      std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
        return static_cast<unsigned>(surfaceAt(a)) < static_cast<unsigned>(surfaceAt(b));  // -1 sorts last
      });
      MeshChunk chunk;
      chunk.part = p;
      chunk.first = static_cast<std::uint32_t>(out.size());
      chunk.count = static_cast<std::uint32_t>(list.size() * 3);
      int lastSurface = -1;
      for (std::uint32_t i : list) {
        for (std::uint32_t k = 0; k < 3; ++k) {
          out.push_back(mesh.indices[i + k]);
          const glm::vec3& at = mesh.vertices[out.back()].position;
          chunk.centre += at;
          chunk.box.Add(at);
        }
        const int s = surfaceAt(i);
        if (s < 0) continue;
        chunk.closedCount += 3;
        if (s != lastSurface) chunk.closedBoxes.push_back(boxes[static_cast<std::size_t>(s)]);
        lastSurface = s;
      }
      chunk.centre /= static_cast<float>(chunk.count);
      chunks.push_back(std::move(chunk));
    }
  }
  return out;
}

MeshData MakeSphereData(int slices, int stacks) {
  MeshData d;
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  for (int j = 0; j <= stacks; ++j) {
    float v = static_cast<float>(j) / stacks;
    float phi = static_cast<float>(M_PI) * v;
    for (int i = 0; i <= slices; ++i) {
      float u = static_cast<float>(i) / slices;
      float theta = 2 * static_cast<float>(M_PI) * u;
      glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      d.vertices.push_back({n, n, {u, 1 - v}});
    }
  }
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      std::uint32_t a = j * (slices + 1) + i, b = a + slices + 1;
      // Counter-clockwise seen from outside, so two-sided lighting lights the outside.
      d.indices.insert(d.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return d;
}

MeshData MakePlaneData(int cells) {
  const int kCells = std::max(1, cells);
  MeshData d;
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      const float u = static_cast<float>(i) / kCells, v = static_cast<float>(j) / kCells;
      d.vertices.push_back({{u - 0.5f, v - 0.5f, 0}, {0, 0, 1}, {u, v}});
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const auto at = [&](int x, int y) { return static_cast<std::uint32_t>(y * (kCells + 1) + x); };
      d.indices.insert(d.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return d;
}

}  // namespace platform
