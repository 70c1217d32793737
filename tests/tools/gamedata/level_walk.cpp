// Test helper: level read-back, rays and the walkability grid.
#include "level_walk.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

// Makes two passes over the scene. The first averages every vertex of every mesh in double
// precision, including vertices no triangle uses. The second emits each triangle's three corners,
// shifted by that average and turned into the world frame. The Assimp importer owns the returned
// scene and frees it when the importer goes out of scope, so everything is copied into mesh before
// returning.
LevelMesh ReadLevel(const std::filesystem::path& file) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(file.string(), 0);
  if (!scene) throw std::runtime_error("cannot read " + file.string());
  glm::dvec3 sum(0);
  size_t n = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v, ++n) {
      const aiVector3D p = scene->mMeshes[m]->mVertices[v];
      sum += glm::dvec3(p.x, p.y, p.z);
    }
  // The max with 1 keeps a scene with no vertices from dividing by zero; such a scene gets the
  // centre (0, 0, 0) and an empty mesh.
  const glm::vec3 centre(sum / static_cast<double>(std::max<size_t>(n, 1)));
  LevelMesh mesh;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* am = scene->mMeshes[m];
    for (unsigned f = 0; f < am->mNumFaces; ++f) {
      // Import flags are 0, so no triangulation is asked for; points, lines and polygons are
      // dropped rather than split, and corners always come in threes.
      if (am->mFaces[f].mNumIndices != 3) continue;
      for (unsigned k = 0; k < 3; ++k) {
        const aiVector3D p = am->mVertices[am->mFaces[f].mIndices[k]];
        const glm::vec3 c = glm::vec3(p.x, p.y, p.z) - centre;
        // Example with centre (0, 0, 0): file point (1, 2, 3) becomes world (1, 3, -2), so file
        // height z ends up as world y.
        mesh.corners.push_back({c.x, c.z, -c.y});
      }
    }
  }
  return mesh;
}

namespace {

// Where the vertical line at (x, z) crosses the triangle, if it does.
std::optional<float> VerticalHit(const glm::vec3* t, float x, float z) {
  // d is twice the signed area of the triangle seen from above (projected onto x-z). Near zero
  // means a wall or sliver, which a vertical line cannot cross at one point.
  const float d = (t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z);
  if (std::abs(d) < 1e-6f) return std::nullopt;
  // a, b and c are the barycentric weights of (x, z) for corners 0, 1 and 2. Example: corners at
  // x-z (0,0), (10,0), (0,10) with heights 0, 10, 20 give d = 100; at (2, 3) that is a = 0.5, b =
  // 0.2, c = 0.3, and the height is 8.
  const float a = ((t[1].x - x) * (t[2].z - z) - (t[2].x - x) * (t[1].z - z)) / d;
  const float b = ((t[2].x - x) * (t[0].z - z) - (t[0].x - x) * (t[2].z - z)) / d;
  const float c = 1 - a - b;
  // The small negative tolerance lets a line on a shared edge count for both triangles, so such a
  // line may return the same height twice.
  if (a < -1e-4f || b < -1e-4f || c < -1e-4f) return std::nullopt;
  return a * t[0].y + b * t[1].y + c * t[2].y;
}

// Segment a-b against a triangle (Möller-Trumbore).
bool SegmentHits(const glm::vec3* t, glm::vec3 a, glm::vec3 b) {
  // The direction is the whole segment, not a unit vector, so the ray parameter w lies in [0, 1]
  // exactly for points between a and b. u and v are the barycentric coordinates of the hit.
  const glm::vec3 dir = b - a, e1 = t[1] - t[0], e2 = t[2] - t[0];
  const glm::vec3 p = glm::cross(dir, e2);
  const float det = glm::dot(e1, p);
  // A segment parallel to the triangle's plane, including one lying in it, counts as no hit.
  if (std::abs(det) < 1e-8f) return false;
  const glm::vec3 s = a - t[0];
  const float u = glm::dot(s, p) / det;
  if (u < 0 || u > 1) return false;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(dir, q) / det;
  if (v < 0 || u + v > 1) return false;
  const float w = glm::dot(e2, q) / det;
  return w >= 0 && w <= 1;
}

}  // namespace

// Brute force: each call walks every triangle. With upFacingOnly, a triangle is kept only if |n.y|
// is at least 0.6 of its normal's length, which is slopes up to about 53 degrees. Either winding
// passes, and degenerate triangles are skipped.
std::vector<float> SurfacesAt(const LevelMesh& mesh, float x, float z, bool upFacingOnly) {
  std::vector<float> hits;
  // The bound i + 2 < size stops before a trailing incomplete triangle.
  for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
    const glm::vec3* t = &mesh.corners[i];
    if (upFacingOnly) {
      const glm::vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
      const float len = glm::length(n);
      if (len <= 0 || std::abs(n.y) / len < 0.6f) continue;
    }
    if (auto h = VerticalHit(t, x, z)) hits.push_back(*h);
  }
  // Heights are sorted ascending, and WalkGrid relies on that order.
  std::sort(hits.begin(), hits.end());
  return hits;
}

std::optional<float> FloorBelow(const LevelMesh& mesh, glm::vec3 from, float maxDrop) {
  std::optional<float> best;
  // Takes the highest surface no more than 1 unit above from.y and no lower than from.y - maxDrop.
  // Example: from.y = 40, maxDrop = 100, surfaces {-300, 0, 400} gives 0.
  for (float h : SurfacesAt(mesh, from.x, from.z, false))
    if (h <= from.y + 1 && h >= from.y - maxDrop && (!best || h > *best)) best = h;
  return best;
}

// mesh_ is kept by reference, so the mesh must outlive the grid. The x-z bounds of all corners fix
// the grid; for example, -1000 to 1000 with cell 50 gives 41 columns. Each cell is sampled at its
// centre.
WalkGrid::WalkGrid(const LevelMesh& mesh, float cell) : mesh_(mesh), cell_(cell) {
  float x1 = -1e9f, z1 = -1e9f;
  x0_ = z0_ = 1e9f;
  for (const auto& c : mesh.corners) {
    x0_ = std::min(x0_, c.x), z0_ = std::min(z0_, c.z), x1 = std::max(x1, c.x), z1 = std::max(z1, c.z);
  }
  nx_ = static_cast<int>((x1 - x0_) / cell) + 1;
  nz_ = static_cast<int>((z1 - z0_) / cell) + 1;
  byCell_.resize(static_cast<size_t>(nx_) * nz_);
  for (int j = 0; j < nz_; ++j)
    for (int i = 0; i < nx_; ++i) {
      const float x = x0_ + (i + 0.5f) * cell, z = z0_ + (j + 0.5f) * cell;
      const std::vector<float> all = SurfacesAt(mesh, x, z, false);
      for (float h : SurfacesAt(mesh, x, z, true)) {
        // Standing room: nothing within 150 units above the surface.
        const bool room = std::none_of(all.begin(), all.end(), [&](float o) { return o > h + 2 && o < h + 150; });
        // The +2 margin in room stops the surface itself, and its edge duplicates, from counting
        // as a ceiling.
        if (!room) continue;
        // Places in a cell are appended in ascending height, because SurfacesAt sorts.
        byCell_[static_cast<size_t>(j) * nx_ + i].push_back(static_cast<int>(places_.size()));
        places_.push_back({i, j, h});
      }
    }
}

bool WalkGrid::Blocked(glm::vec3 a, glm::vec3 b) const {
  // The box is raised by 100 to cover both lifted segments, and any triangle whose own box misses
  // it is skipped cheaply.
  const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b) + glm::vec3(0, 100, 0);
  for (size_t i = 0; i + 2 < mesh_.corners.size(); i += 3) {
    const glm::vec3* t = &mesh_.corners[i];
    const glm::vec3 tlo = glm::min(glm::min(t[0], t[1]), t[2]), thi = glm::max(glm::max(t[0], t[1]), t[2]);
    if (glm::any(glm::lessThan(thi, lo)) || glm::any(glm::greaterThan(tlo, hi))) continue;
    // Any hit at either lift blocks the move.
    for (float lift : {35.0f, 100.0f})
      if (SegmentHits(t, a + glm::vec3(0, lift, 0), b + glm::vec3(0, lift, 0))) return true;
  }
  return false;
}

int WalkGrid::PlaceAt(glm::vec3 p) const {
  const int i = static_cast<int>((p.x - x0_) / cell_), j = static_cast<int>((p.z - z0_) / cell_);
  if (i < 0 || j < 0 || i >= nx_ || j >= nz_) return -1;
  int best = -1;
  for (int k : byCell_[static_cast<size_t>(j) * nx_ + i]) {
    const float h = places_[static_cast<size_t>(k)].height;
    // Of the places in p's cell, takes the highest one between 150 below p.y and 1 above it.
    if (h <= p.y + 1 && h >= p.y - 150 && (best < 0 || h > places_[static_cast<size_t>(best)].height)) best = k;
  }
  return best;
}

// Breadth-first search over the four neighbouring cells, indexed by place. If from is over no
// place, everything stays false. Two places in the same cell are never joined directly.
std::vector<bool> WalkGrid::ReachableFrom(glm::vec3 from) const {
  std::vector<bool> seen(places_.size(), false);
  const int start = PlaceAt(from);
  if (start < 0) return seen;
  std::deque<int> queue{start};
  seen[static_cast<size_t>(start)] = true;
  while (!queue.empty()) {
    const Place p = places_[static_cast<size_t>(queue.front())];
    queue.pop_front();
    const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d) {
      const int i = p.i + di[d], j = p.j + dj[d];
      if (i < 0 || j < 0 || i >= nx_ || j >= nz_) continue;
      for (int k : byCell_[static_cast<size_t>(j) * nx_ + i]) {
        const Place& q = places_[static_cast<size_t>(k)];
        // A neighbour whose height differs by more than 45 is never joined.
        if (seen[static_cast<size_t>(k)] || std::abs(q.height - p.height) > 45) continue;
        const glm::vec3 a(x0_ + (p.i + 0.5f) * cell_, p.height, z0_ + (p.j + 0.5f) * cell_);
        const glm::vec3 b(x0_ + (q.i + 0.5f) * cell_, std::max(p.height, q.height), z0_ + (q.j + 0.5f) * cell_);
        // Both ends use the higher height. Measured from the lower floor, the knee line would
        // cross the riser of the step being climbed and wrongly count it as a wall.
        if (Blocked({a.x, std::max(p.height, q.height), a.z}, b)) continue;
        seen[static_cast<size_t>(k)] = true;
        queue.push_back(k);
      }
    }
  }
  return seen;
}
