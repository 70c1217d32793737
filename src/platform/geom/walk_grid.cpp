// Walkable places of a level: vertical rays, the place grid and routes.
#include "platform/geom/walk_grid.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <queue>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

namespace platform {

namespace {

// Where the vertical line at (x, z) crosses the triangle, if it does.
std::optional<float> VerticalHit(const glm::vec3* t, float x, float z) {
  const float d = (t[1].x - t[0].x) * (t[2].z - t[0].z) - (t[2].x - t[0].x) * (t[1].z - t[0].z);
  if (std::abs(d) < 1e-6f) return std::nullopt;
  const float a = ((t[1].x - x) * (t[2].z - z) - (t[2].x - x) * (t[1].z - z)) / d;
  const float b = ((t[2].x - x) * (t[0].z - z) - (t[0].x - x) * (t[2].z - z)) / d;
  const float c = 1 - a - b;
  if (a < -1e-4f || b < -1e-4f || c < -1e-4f) return std::nullopt;
  return a * t[0].y + b * t[1].y + c * t[2].y;
}

// Ray or segment a + s * dir against a triangle (Möller-Trumbore): s, if hit
// with 0 <= s <= maxS.
std::optional<float> RayHits(const glm::vec3* t, glm::vec3 a, glm::vec3 dir, float maxS) {
  const glm::vec3 e1 = t[1] - t[0], e2 = t[2] - t[0];
  const glm::vec3 p = glm::cross(dir, e2);
  const float det = glm::dot(e1, p);
  if (std::abs(det) < 1e-8f) return std::nullopt;
  const glm::vec3 s = a - t[0];
  const float u = glm::dot(s, p) / det;
  if (u < 0 || u > 1) return std::nullopt;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(dir, q) / det;
  if (v < 0 || u + v > 1) return std::nullopt;
  const float w = glm::dot(e2, q) / det;
  if (w < 0 || w > maxS) return std::nullopt;
  return w;
}

// The height where the vertical line at (x, z) meets the triangle; with
// upFacingOnly only a triangle flat enough to stand on counts.
std::optional<float> SurfaceHit(const glm::vec3* t, float x, float z, bool upFacingOnly) {
  if (upFacingOnly) {
    const glm::vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
    const float len = glm::length(n);
    if (len <= 0 || std::abs(n.y) / len < kMinUpFacing) return std::nullopt;
  }
  return VerticalHit(t, x, z);
}

constexpr int kDi[] = {1, -1, 0, 0};
constexpr int kDj[] = {0, 0, 1, -1};

}  // namespace

std::vector<float> SurfacesAt(const LevelMesh& mesh, float x, float z, bool upFacingOnly) {
  std::vector<float> hits;
  for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3)
    if (auto h = SurfaceHit(&mesh.corners[i], x, z, upFacingOnly)) hits.push_back(*h);
  std::sort(hits.begin(), hits.end());
  return hits;
}

std::optional<float> FloorBelow(const LevelMesh& mesh, glm::vec3 from, float maxDrop) {
  std::optional<float> best;
  for (float h : SurfacesAt(mesh, from.x, from.z, false))
    if (h <= from.y + 1 && h >= from.y - maxDrop && (!best || h > *best)) best = h;
  return best;
}

bool InsideSolid(const LevelMesh& mesh, glm::vec3 p) {
  // The first face met in a direction is seen from behind when p is inside
  // the solid it bounds. Slightly off the axes, so that rays do not run along
  // the edges of boxes.
  const glm::vec3 dirs[] = {{1, 0, 0.013f}, {-1, 0, 0.017f}, {0.011f, 0, 1}, {0.019f, 0, -1}};
  int behind = 0;
  for (const glm::vec3& d : dirs) {
    float nearest = std::numeric_limits<float>::max();
    bool back = false;
    for (size_t i = 0; i + 2 < mesh.corners.size(); i += 3) {
      const glm::vec3* t = &mesh.corners[i];
      const auto s = RayHits(t, p, d, nearest);
      if (!s) continue;
      nearest = *s;
      back = glm::dot(d, glm::cross(t[1] - t[0], t[2] - t[0])) > 0;
    }
    behind += back ? 1 : 0;
  }
  return behind >= 3;
}

template <class F>
void WalkGrid::ForCellSurfaces(int i, int j, float x, float z, bool upFacingOnly, F&& f) const {
  for (uint32_t k : trianglesByCell_[static_cast<size_t>(j) * nx_ + i]) {
    if (upFacingOnly && !upFacing_[k / 3]) continue;
    if (auto h = VerticalHit(&mesh_.corners[k], x, z)) f(*h, k / 3);
  }
}

WalkGrid::WalkGrid(LevelMesh levelMesh, float cell) : mesh_(std::move(levelMesh)), cell_(cell) {
  const LevelMesh& mesh = mesh_;
  float x1 = -1e9f, z1 = -1e9f;
  x0_ = z0_ = 1e9f;
  for (const auto& c : mesh.corners) {
    x0_ = std::min(x0_, c.x), z0_ = std::min(z0_, c.z), x1 = std::max(x1, c.x), z1 = std::max(z1, c.z);
  }
  nx_ = std::max(1, static_cast<int>((x1 - x0_) / cell) + 1);
  nz_ = std::max(1, static_cast<int>((z1 - z0_) / cell) + 1);
  const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
  byCell_.resize(cells);
  // Each cell lists the triangles over it, so that rays test only those.
  trianglesByCell_.resize(cells);
  for (size_t t = 0; t + 2 < mesh.corners.size(); t += 3) {
    const glm::vec3* c = &mesh.corners[t];
    const glm::vec3 lo = glm::min(glm::min(c[0], c[1]), c[2]), hi = glm::max(glm::max(c[0], c[1]), c[2]);
    const int i0 = CellI(lo.x), i1 = CellI(hi.x), j0 = CellJ(lo.z), j1 = CellJ(hi.z);
    for (int j = std::max(j0, 0); j <= std::min(j1, nz_ - 1); ++j)
      for (int i = std::max(i0, 0); i <= std::min(i1, nx_ - 1); ++i)
        trianglesByCell_[static_cast<size_t>(j) * nx_ + i].push_back(static_cast<uint32_t>(t));
  }
  upFacing_.resize(mesh.corners.size() / 3);
  std::vector<std::int8_t> facing(mesh.corners.size() / 3);  // +1 up, -1 down by the winding, 0 steep
  for (size_t t = 0; t + 2 < mesh.corners.size(); t += 3) {
    const glm::vec3* c = &mesh.corners[t];
    const glm::vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
    const float len = glm::length(n);
    upFacing_[t / 3] = len > 0 && std::abs(n.y) / len >= kMinUpFacing;
    facing[t / 3] = !upFacing_[t / 3] ? 0 : n.y > 0 ? 1 : -1;
  }
  std::vector<float> all;
  std::vector<std::pair<float, std::int8_t>> floors;
  for (int j = 0; j < nz_; ++j)
    for (int i = 0; i < nx_; ++i) {
      const float x = x0_ + (i + 0.5f) * cell, z = z0_ + (j + 0.5f) * cell;
      all.clear();
      ForCellSurfaces(i, j, x, z, false, [&](float h, uint32_t) { all.push_back(h); });
      floors.clear();
      ForCellSurfaces(i, j, x, z, true, [&](float h, uint32_t t) { floors.push_back({h, facing[t]}); });
      std::sort(floors.begin(), floors.end());
      for (size_t f = 0; f < floors.size();) {
        // Faces within a hair of one height are one floor: a box standing on
        // the ground has its bottom there too, and two places in one cell
        // would each be joined to the same neighbours.
        const float h = floors[f].first;
        bool up = false, down = false;
        for (; f < floors.size() && floors[f].first <= h + 2; ++f) (floors[f].second > 0 ? up : down) = true;
        // A ground face with a bottom face on it is covered by whatever
        // stands there (a wall, a crate), however tall.
        if (up && down) continue;
        const bool room =
            std::none_of(all.begin(), all.end(), [&](float o) { return o > h + 2 && o < h + kHeadroom; });
        if (!room) continue;
        byCell_[static_cast<size_t>(j) * nx_ + i].push_back(static_cast<int>(places_.size()));
        places_.push_back({i, j, h, {}});
      }
    }
  for (size_t k = 0; k < places_.size(); ++k) {
    Place& p = places_[k];
    for (int d = 0; d < 4; ++d) {
      const int i = p.i + kDi[d], j = p.j + kDj[d];
      if (i < 0 || j < 0 || i >= nx_ || j >= nz_) continue;
      for (int other : byCell_[static_cast<size_t>(j) * nx_ + i]) {
        const Place& q = places_[static_cast<size_t>(other)];
        if (!Walkable(p, q)) continue;
        const float top = std::max(p.height, q.height);
        const glm::vec3 a(x0_ + (p.i + 0.5f) * cell_, top, z0_ + (p.j + 0.5f) * cell_);
        const glm::vec3 b(x0_ + (q.i + 0.5f) * cell_, top, z0_ + (q.j + 0.5f) * cell_);
        if (!Blocked(a, b)) p.joined.push_back(other);
      }
    }
  }
  if (!places_.empty()) {
    lowest_ = places_[0].height;
    for (const Place& p : places_) lowest_ = std::min(lowest_, p.height);
  }
  cost_.assign(places_.size(), 0.0f);
  back_.assign(places_.size(), -1);
  seen_.assign(places_.size(), 0);
  open_.reserve(places_.size() * 2 + 8);
}

int WalkGrid::CellI(float x) const { return static_cast<int>(std::floor((x - x0_) / cell_)); }
int WalkGrid::CellJ(float z) const { return static_cast<int>(std::floor((z - z0_) / cell_)); }


bool WalkGrid::Blocked(glm::vec3 a, glm::vec3 b) const {
  const glm::vec3 lo = glm::min(a, b), hi = glm::max(a, b) + glm::vec3(0, 100, 0);
  const int i0 = std::max(CellI(lo.x), 0), i1 = std::min(CellI(hi.x), nx_ - 1);
  const int j0 = std::max(CellJ(lo.z), 0), j1 = std::min(CellJ(hi.z), nz_ - 1);
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      for (uint32_t k : trianglesByCell_[static_cast<size_t>(j) * nx_ + i]) {
        const glm::vec3* t = &mesh_.corners[k];
        const glm::vec3 tlo = glm::min(glm::min(t[0], t[1]), t[2]), thi = glm::max(glm::max(t[0], t[1]), t[2]);
        if (glm::any(glm::lessThan(thi, lo)) || glm::any(glm::greaterThan(tlo, hi))) continue;
        for (float lift : {35.0f, 100.0f})
          if (RayHits(t, a + glm::vec3(0, lift, 0), b - a, 1.0f)) return true;
      }
  return false;
}

bool WalkGrid::Walkable(const Place& p, const Place& q) const {
  if (std::abs(q.height - p.height) > kStepHeight + cell_ * kMaxSlope) return false;
  // Along the way the floor may rise by slopes, but by no step higher than
  // the body can take.
  const glm::vec2 a(x0_ + (p.i + 0.5f) * cell_, z0_ + (p.j + 0.5f) * cell_);
  const glm::vec2 b(x0_ + (q.i + 0.5f) * cell_, z0_ + (q.j + 0.5f) * cell_);
  // Every 25 units: the steepest floor (about 53 degrees) rises less than a
  // step between two samples, so a higher rise is a ledge.
  const int samples = std::max(2, static_cast<int>(cell_ / 25.0f));
  float h = p.height;
  for (int s = 1; s <= samples; ++s) {
    const glm::vec2 at = a + (b - a) * (static_cast<float>(s) / static_cast<float>(samples));
    const int i = std::clamp(CellI(at.x), 0, nx_ - 1), j = std::clamp(CellJ(at.y), 0, nz_ - 1);
    float next = h, best = std::numeric_limits<float>::max();
    ForCellSurfaces(i, j, at.x, at.y, true, [&](float surface, uint32_t) {
      if (std::abs(surface - h) < best) best = std::abs(surface - h), next = surface;
    });
    if (best > kStepHeight) return false;
    h = next;
  }
  return std::abs(h - q.height) <= kStepHeight;
}

int WalkGrid::PlaceAt(glm::vec3 p) const {
  const int i = CellI(p.x), j = CellJ(p.z);
  if (i < 0 || j < 0 || i >= nx_ || j >= nz_) return -1;
  int best = -1;
  for (int k : byCell_[static_cast<size_t>(j) * nx_ + i]) {
    const float h = places_[static_cast<size_t>(k)].height;
    if (h <= p.y + 1 && h >= p.y - 150 && (best < 0 || h > places_[static_cast<size_t>(best)].height)) best = k;
  }
  return best;
}

glm::vec3 WalkGrid::PlacePoint(int place) const {
  const Place& p = places_.at(static_cast<size_t>(place));
  return {x0_ + (p.i + 0.5f) * cell_, p.height, z0_ + (p.j + 0.5f) * cell_};
}

bool WalkGrid::Open(int place) const { return places_.at(static_cast<size_t>(place)).joined.size() == 4; }

bool WalkGrid::Roomy(int place) const {
  if (!Open(place)) return false;
  for (int k : places_[static_cast<size_t>(place)].joined)
    if (!Open(k)) return false;
  return true;
}

std::vector<bool> WalkGrid::ReachableFrom(glm::vec3 from) const {
  std::vector<bool> seen(places_.size(), false);
  const int start = PlaceAt(from);
  if (start < 0) return seen;
  std::deque<int> queue{start};
  seen[static_cast<size_t>(start)] = true;
  while (!queue.empty()) {
    const Place& p = places_[static_cast<size_t>(queue.front())];
    queue.pop_front();
    for (int k : p.joined) {
      if (seen[static_cast<size_t>(k)]) continue;
      seen[static_cast<size_t>(k)] = true;
      queue.push_back(k);
    }
  }
  return seen;
}

std::vector<int> WalkGrid::Route(int from, int to) const {
  if (from < 0 || to < 0) return {};
  // A place next to a wall costs more, so that routes keep to open floor.
  auto cost = [&](int k) { return Open(k) ? 1.0f : 6.0f; };
  std::vector<float> dist(places_.size(), std::numeric_limits<float>::max());
  std::vector<int> back(places_.size(), -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  dist[static_cast<size_t>(from)] = 0;
  open.push({0.0f, from});
  while (!open.empty()) {
    const auto [d, k] = open.top();
    open.pop();
    if (d > dist[static_cast<size_t>(k)]) continue;
    if (k == to) break;
    for (int n : places_[static_cast<size_t>(k)].joined) {
      const float nd = d + cost(n);
      if (nd >= dist[static_cast<size_t>(n)]) continue;
      dist[static_cast<size_t>(n)] = nd;
      back[static_cast<size_t>(n)] = k;
      open.push({nd, n});
    }
  }
  if (from != to && back[static_cast<size_t>(to)] < 0) return {};
  std::vector<int> route{to};
  while (route.back() != from) route.push_back(back[static_cast<size_t>(route.back())]);
  std::reverse(route.begin(), route.end());
  return route;
}

int WalkGrid::RouteTowards(int from, int to, std::span<int> route, int searchBound) const {
  if (from < 0 || to < 0 || from >= PlaceCount() || to >= PlaceCount() || route.empty()) return 0;
  // A* on Route's costs, but for a body: a place with room on every side
  // costs least, so that a way keeps a body's width from walls and round the
  // ends of partitions, where a body would catch. The straight distance in
  // cells is the estimate; places are marked with the search's number
  // instead of clearing the scratch.
  if (++search_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    search_ = 1;
  }
  const Place& goal = places_[static_cast<size_t>(to)];
  auto estimate = [&](int k) {
    const Place& p = places_[static_cast<size_t>(k)];
    return std::hypot(static_cast<float>(p.i - goal.i), static_cast<float>(p.j - goal.j));
  };
  auto cost = [&](int k) { return Roomy(k) ? 1.0f : Open(k) ? 2.0f : 6.0f; };
  auto later = [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; };
  open_.clear();
  seen_[static_cast<size_t>(from)] = search_;
  cost_[static_cast<size_t>(from)] = 0;
  back_[static_cast<size_t>(from)] = -1;
  open_.push_back({estimate(from), from});
  int best = from;
  float bestLeft = estimate(from);
  for (int looked = 0; !open_.empty() && looked < searchBound; ++looked) {
    std::pop_heap(open_.begin(), open_.end(), later);
    const auto [f, k] = open_.back();
    open_.pop_back();
    const float g = cost_[static_cast<size_t>(k)];
    if (f > g + estimate(k) + 1e-3f) continue;  // a stale entry
    const float left = estimate(k);
    if (left < bestLeft) best = k, bestLeft = left;
    if (k == to) break;
    for (int n : places_[static_cast<size_t>(k)].joined) {
      const float ng = g + cost(n);
      if (seen_[static_cast<size_t>(n)] == search_ && ng >= cost_[static_cast<size_t>(n)]) continue;
      if (open_.size() == open_.capacity()) continue;  // never grows in play
      seen_[static_cast<size_t>(n)] = search_;
      cost_[static_cast<size_t>(n)] = ng;
      back_[static_cast<size_t>(n)] = k;
      open_.push_back({ng + estimate(n), n});
      std::push_heap(open_.begin(), open_.end(), later);
    }
  }
  // Walk back from the end and keep the first places of the way.
  int length = 0;
  for (int k = best; k >= 0; k = back_[static_cast<size_t>(k)]) ++length;
  const int kept = std::min(length, static_cast<int>(route.size()));
  int index = length;
  for (int k = best; k >= 0; k = back_[static_cast<size_t>(k)]) {
    --index;
    if (index < kept) route[static_cast<size_t>(index)] = k;
  }
  return kept;
}

bool WalkGrid::Straight(glm::vec3 a, glm::vec3 b) const {
  const glm::vec3 flat(b.x - a.x, 0, b.z - a.z);
  const float length = glm::length(flat);
  if (length < 1e-3f) return true;
  // Every point of the leg stands on a place at a height that changes by
  // steps, and the body's sides pass no wall.
  const int samples = static_cast<int>(length / (cell_ * 0.25f)) + 1;
  const glm::vec3 side = glm::normalize(glm::vec3(-flat.z, 0, flat.x)) * 35.0f;
  float last = a.y;
  for (int s = 1; s <= samples; ++s) {
    const glm::vec3 at = a + (b - a) * (static_cast<float>(s) / static_cast<float>(samples));
    const int k = PlaceAt(at + glm::vec3(0, kStepHeight, 0));
    if (k < 0) return false;
    const float h = places_[static_cast<size_t>(k)].height;
    if (std::abs(h - last) > kStepHeight) return false;
    // Floor under both sides of the body too: a leg along a ramp's edge
    // would drop him off it.
    for (const glm::vec3 off : {side, -side}) {
      const int edge = PlaceAt(glm::vec3(at.x, h, at.z) + off + glm::vec3(0, kStepHeight, 0));
      if (edge < 0 || std::abs(places_[static_cast<size_t>(edge)].height - h) > kStepHeight) return false;
    }
    last = h;
  }
  const float top = std::max(a.y, b.y);
  for (const glm::vec3 off : {glm::vec3(0.0f), side, -side})
    if (Blocked(glm::vec3(a.x, top, a.z) + off, glm::vec3(b.x, top, b.z) + off)) return false;
  return true;
}

std::vector<glm::vec3> WalkGrid::Legs(const std::vector<int>& route) const {
  std::vector<glm::vec3> corners;
  if (route.empty()) return corners;
  size_t at = 0;
  corners.push_back(PlacePoint(route[0]));
  while (at + 1 < route.size()) {
    size_t next = at + 1;
    for (size_t k = std::min(route.size() - 1, at + 80); k > at + 1; --k)
      if (Straight(PlacePoint(route[at]), PlacePoint(route[k]))) {
        next = k;
        break;
      }
    corners.push_back(PlacePoint(route[next]));
    at = next;
  }
  return corners;
}

}  // namespace platform
