// Level geometry: boxes, ramps and walls with doors, by material.
#include "level_geometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace gamedata {

// Swaps Y and Z and negates one of them. World (100, 320, -500) becomes file (100, 500, 320), and
// FileToWorld below maps it back, so the two functions are exact inverses.
glm::vec3 WorldToFile(glm::vec3 w) { return {w.x, -w.z, w.y}; }
glm::vec3 FileToWorld(glm::vec3 f) { return {f.x, f.z, -f.y}; }

// Every call appends its own vertices to the bucket and shares none with earlier faces, so a
// bucket grows by three or four vertices per face.
void LevelBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, int material, bool hidden) {
  // Corners that repeat their neighbour are dropped: a quad with two equal
  // corners is a triangle (the ramps' sides), fewer corners give nothing.
  glm::vec3 corners[4];
  int n = 0;
  for (const glm::vec3& p : {a, b, c, d})
    if (n == 0 || (p != corners[n - 1] && p != corners[0])) corners[n++] = p;
  // Two or fewer distinct corners enclose no area, for example the sides of a flat ramp, so
  // nothing is stored.
  if (n < 3) return;
  a = corners[0], b = corners[1], c = corners[2];
  // Visible faces go to bucket m and hidden ones to bucket m + materials_.size(). With six
  // materials, a hidden Wall (2) face lands in bucket 8. at() throws std::out_of_range for a bad
  // index before the unchecked materials_ lookup on the next line runs.
  Bucket& bucket = buckets_.at(static_cast<size_t>(material) + (hidden ? materials_.size() : 0));
  const float tile = materials_[static_cast<size_t>(material)].tile;
  // Texture axes: along the first edge and across it, in world units, offset
  // by the world position so that neighbouring faces line up.
  const glm::vec3 u = b - a;
  const glm::vec3 w = (n == 4 ? corners[3] : c) - a;
  // v is w with its component along u removed, so the two texture axes stay perpendicular even on
  // a non-rectangular face. The 1e-6 floor keeps the division finite.
  const glm::vec3 v = w - u * (glm::dot(w, u) / std::max(glm::dot(u, u), 1e-6f));
  const float lu = glm::length(u), lv = glm::length(v);
  const glm::vec3 nu = lu > 0 ? u / lu : u, nv = lv > 0 ? v / lv : v;
  const auto base = static_cast<std::uint32_t>(bucket.positions.size());
  // Because ou + dot(p - a, nu) / tile equals dot(p, nu) / tile, each uv is the corner's world
  // position on the face's axes, measured in tiles. With tile 256, a point 512 units along nu gets
  // u = 2.
  const float ou = glm::dot(a, nu) / tile, ov = glm::dot(a, nv) / tile;
  for (int k = 0; k < n; ++k) {
    const glm::vec3 p = corners[k];
    bucket.positions.push_back(WorldToFile(p));
    bucket.uvs.push_back({ou + glm::dot(p - a, nu) / tile, ov + glm::dot(p - a, nv) / tile});
  }
  // The face is fanned from its first corner: 0-1-2, plus 0-2-3 for a quad. The indices are offset
  // by base, which is the bucket's vertex count before this face.
  for (std::uint32_t i : {0u, 1u, 2u}) bucket.indices.push_back(base + i);
  if (n == 4)
    for (std::uint32_t i : {0u, 2u, 3u}) bucket.indices.push_back(base + i);
}

// The top and the four sides always go to the visible bucket. Only the bottom is moved to the
// hidden one, and only when bottomShows is false.
void LevelBuilder::Box(glm::vec3 lo, glm::vec3 hi, int m, bool bottomShows) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  Quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, m);                // top
  Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, m, !bottomShows);  // bottom
  Quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, m);  // -Z
  Quad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, m);  // +Z
  Quad({x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, m);  // -X
  Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, m);  // +X
}

// The order is: the sloped top, an end cap at the higher end only, then the two sides from base up
// to the slope. When y0 equals y1, no cap is added and each side collapses to two distinct
// corners, which Quad discards.
void LevelBuilder::Ramp(float x0, float z0, float x1, float z1, float y0, float y1, bool alongX, int m, bool bottom) {
  // Heights y0 at the low-coordinate end and y1 at the other; solid down to
  // the lower of the two.
  const float base = std::min(y0, y1);
  if (alongX) {
    Quad({x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, m);
    if (y1 > y0) Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, m);
    if (y0 > y1) Quad({x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, m);
    Quad({x0, base, z0}, {x0, y0, z0}, {x1, y1, z0}, {x1, base, z0}, m);
    Quad({x1, base, z1}, {x1, y1, z1}, {x0, y0, z1}, {x0, base, z1}, m);
  } else {
    Quad({x0, y0, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z0}, m);
    if (y1 > y0) Quad({x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, m);
    if (y0 > y1) Quad({x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, m);
    Quad({x0, base, z1}, {x0, y1, z1}, {x0, y0, z0}, {x0, base, z0}, m);
    Quad({x1, base, z0}, {x1, y0, z0}, {x1, y1, z1}, {x1, base, z1}, m);
  }
  if (bottom) Quad({x0, base, z0}, {x1, base, z0}, {x1, base, z1}, {x0, base, z1}, m, true);
}

namespace {
// Pieces of [a, b] left between door gaps, and the gaps themselves.
void SplitWall(float a, float b, const std::vector<float>& doors, float wide, std::vector<std::pair<float, float>>& solid,
               std::vector<std::pair<float, float>>& gaps) {
  std::vector<float> sorted = doors;
  std::sort(sorted.begin(), sorted.end());
  float at = a;
  for (float d : sorted) {
    // Each gap is the door centre ± wide / 2, clipped to [a, b]. With a = -1180, b = 1600, doors
    // {-700, 300, 1200} and wide 300, the gaps are [-850,-550], [150,450] and [1050,1350], and the
    // solid pieces are [-1180,-850], [-550,150], [450,1050] and [1350,1600].
    const float g0 = std::max(a, d - wide / 2), g1 = std::min(b, d + wide / 2);
    if (g0 > at) solid.push_back({at, g0});
    gaps.push_back({g0, g1});
    // The max keeps at from moving backwards when a gap ends before the previous one did.
    at = std::max(at, g1);
  }
  if (b > at) solid.push_back({at, b});
}
}  // namespace

void LevelBuilder::WallX(float z, float a, float b, float y, float h, float t, const std::vector<float>& doors,
                         int m, float wide, float doorHeight) {
  std::vector<std::pair<float, float>> solid, gaps;
  SplitWall(a, b, doors, wide, solid, gaps);
  for (auto [s0, s1] : solid) Box({s0, y, z - t / 2}, {s1, y + h, z + t / 2}, m);
  // Over each gap, a lintel runs from doorHeight up to the top of the wall, with its underside
  // visible. A doorHeight of h or more leaves the gap open all the way up.
  for (auto [g0, g1] : gaps)
    if (doorHeight < h) Box({g0, y + doorHeight, z - t / 2}, {g1, y + h, z + t / 2}, m, true);
}

// Works like WallX with the axes swapped: x is fixed, and the wall and its doors run along Z.
void LevelBuilder::WallZ(float x, float a, float b, float y, float h, float t, const std::vector<float>& doors,
                         int m, float wide, float doorHeight) {
  std::vector<std::pair<float, float>> solid, gaps;
  SplitWall(a, b, doors, wide, solid, gaps);
  for (auto [s0, s1] : solid) Box({x - t / 2, y, s0}, {x + t / 2, y + h, s1}, m);
  for (auto [g0, g1] : gaps)
    if (doorHeight < h) Box({x - t / 2, y + doorHeight, g0}, {x + t / 2, y + h, g1}, m, true);
}

// Each of the n × n cells is a separate Quad with its own vertices. Harbour's 4400 × 3600 ground
// with n = 20 gives 400 cells of 220 × 180 units, which is 800 triangles.
void LevelBuilder::Ground(float x0, float z0, float x1, float z1, float y, int n, int m) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float a0 = x0 + (x1 - x0) * i / n, a1 = x0 + (x1 - x0) * (i + 1) / n;
      const float b0 = z0 + (z1 - z0) * j / n, b1 = z0 + (z1 - z0) * (j + 1) / n;
      Quad({a0, y, b0}, {a0, y, b1}, {a1, y, b1}, {a1, y, b0}, m);
    }
}

// Hidden buckets are counted too.
int LevelBuilder::Triangles() const {
  size_t n = 0;
  for (const auto& b : buckets_) n += b.indices.size() / 3;
  return static_cast<int>(n);
}

std::vector<MeshPart> LevelBuilder::Parts() const {
  std::vector<MeshPart> parts;
  for (size_t i = 0; i < buckets_.size(); ++i) {
    const Bucket& b = buckets_[i];
    if (b.indices.empty()) continue;
    // 3DS holds at most 65535 vertices per object: split big buckets by
    // whole triangles, each piece with its own vertices.
    for (size_t t0 = 0; t0 < b.indices.size(); t0 += 3 * 20000) {
      MeshPart part;
      // The modulo maps a hidden bucket back to its material, so hidden faces get the same
      // material and texture but are emitted as separate parts.
      const LevelMaterial& material = materials_[i % materials_.size()];
      // The name is the first six characters of the material name plus the running part count. For
      // example, L1Ground as part 0 gives L1Grou0, and the count keeps every name distinct.
      part.name = material.name.substr(0, 6) + std::to_string(parts.size());
      part.material = material.name;
      part.texture = material.texture;
      part.diffuse = glm::vec3(1.0f);
      // remap holds each bucket vertex's index within this part, or -1 until the vertex is first
      // used. Each part therefore holds only the vertices its triangles reference, renumbered from
      // 0.
      std::vector<std::int64_t> remap(b.positions.size(), -1);
      for (size_t k = t0; k < std::min(b.indices.size(), t0 + 3 * 20000); ++k) {
        const std::uint32_t i = b.indices[k];
        if (remap[i] < 0) {
          remap[i] = static_cast<std::int64_t>(part.positions.size());
          part.positions.push_back(b.positions[i]);
          part.uvs.push_back(b.uvs[i]);
        }
        part.indices.push_back(static_cast<std::uint32_t>(remap[i]));
      }
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

}  // namespace gamedata
