// Where a character can walk in a level: the level's triangles in the game's
// world frame, vertical rays, a grid of standable places joined by steps the
// hero can take, and routes over it. The game builds one when a level loads
// (bots find their way on it); the level check and the tests use the same.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

struct LevelMesh {
  std::vector<glm::vec3> corners;  // three per triangle, world frame
};

// Heights of the surfaces met by a vertical line at (x, z), sorted upwards.
std::vector<float> SurfacesAt(const LevelMesh& mesh, float x, float z, bool upFacingOnly);
// The first surface below from: its height, if any within maxDrop.
std::optional<float> FloorBelow(const LevelMesh& mesh, glm::vec3 from, float maxDrop);
// Whether p lies inside a closed solid of the level (a wall, a pillar, a
// crate): horizontal rays from it cross the level's faces an odd number of
// times in most directions.
bool InsideSolid(const LevelMesh& mesh, glm::vec3 p);

// The hero's body as the grid sees it.
constexpr float kStepHeight = 35.0f;  // highest step between neighbouring places (35 % of the body)
constexpr float kHeadroom = 150.0f;   // free height above a place
constexpr float kMinUpFacing = 0.6f;  // normal's y share of a floor (slopes up to about 53 degrees)
constexpr float kMaxSlope = 1.33f;    // the rise per unit of that slope

// Grid of standable places (cell size in world units). Two places in
// neighbouring cells are joined when their heights differ by at most a step
// and nothing blocks a line between them at knee and chest height.
class WalkGrid {
 public:
  // The grid keeps its own copy of the triangles.
  WalkGrid(LevelMesh mesh, float cell);
  float Cell() const { return cell_; }
  // Places reachable from the place under from.
  std::vector<bool> ReachableFrom(glm::vec3 from) const;
  // The place under p (within 150 units below), or -1.
  int PlaceAt(glm::vec3 p) const;
  int PlaceCount() const { return static_cast<int>(places_.size()); }
  // The floor point at the centre of a place.
  glm::vec3 PlacePoint(int place) const;
  // Whether a place is joined to places on all four sides (away from walls
  // and edges).
  bool Open(int place) const;
  // Open, and so is every place it is joined to: a body's width from any
  // wall or edge.
  bool Roomy(int place) const;
  // The shortest walk between two places, preferring open places; empty when
  // there is none. Both ends included.
  std::vector<int> Route(int from, int to) const;
  // A search towards `to` with a bound on the places it looks at, for play,
  // that keeps a body's width from walls where it can: writes at most route.size() places of the way from `from` into
  // route and returns how many. When the bound runs out first, or `to`
  // cannot be reached, the way leads to the place seen nearest to `to`.
  // Allocates nothing (its scratch is made with the grid); not for two
  // threads at once.
  int RouteTowards(int from, int to, std::span<int> route, int searchBound) const;
  // The place nearest to p (horizontally, a place far below or above p
  // counting as farther) whose point passes `usable`, or -1 when none does.
  template <class F>
  int NearestPlace(glm::vec3 p, F&& usable) const {
    int best = -1;
    float bestScore = 0;
    for (int k = 0; k < PlaceCount(); ++k) {
      const glm::vec3 q = PlacePoint(k);
      const float dx = q.x - p.x, dz = q.z - p.z, dy = q.y - p.y;
      const float score = dx * dx + dz * dz + 4.0f * dy * dy;
      if ((best < 0 || score < bestScore) && usable(k)) best = k, bestScore = score;
    }
    return best;
  }
  // The height of the lowest place (0 without places).
  float LowestFloor() const { return lowest_; }
  // The route as straight legs: each corner can see the next one with room
  // for a body on both sides.
  std::vector<glm::vec3> Legs(const std::vector<int>& route) const;

 private:
  struct Place {
    int i, j;
    float height;
    std::vector<int> joined;
  };
  LevelMesh mesh_;
  float cell_;
  float lowest_ = 0;
  // Scratch of RouteTowards.
  mutable std::vector<float> cost_;
  mutable std::vector<int> back_;
  mutable std::vector<std::uint32_t> seen_;
  mutable std::uint32_t search_ = 0;
  mutable std::vector<std::pair<float, int>> open_;
  float x0_, z0_;
  int nx_, nz_;
  std::vector<Place> places_;
  std::vector<std::vector<int>> byCell_;
  std::vector<std::vector<uint32_t>> trianglesByCell_;  // first corner of each triangle over a cell
  int CellI(float x) const;
  int CellJ(float z) const;
  // Calls f(height, triangle) for each surface of the cell's triangles the vertical
  // line at (x, z) meets (only those flat enough to stand on, if asked).
  template <class F>
  void ForCellSurfaces(int i, int j, float x, float z, bool upFacingOnly, F&& f) const;
  std::vector<std::uint8_t> upFacing_;  // per triangle: flat enough to stand on
  bool Walkable(const Place& p, const Place& q) const;
  bool Blocked(glm::vec3 a, glm::vec3 b) const;
  bool Straight(glm::vec3 a, glm::vec3 b) const;
};

}  // namespace platform
