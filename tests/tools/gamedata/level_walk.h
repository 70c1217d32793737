// Test helper: a level scene read back from its 3DS file into the game's
// world frame (centred on the barycentre, stood upright), with downward rays
// and a coarse walkability grid.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

struct LevelMesh {
  std::vector<glm::vec3> corners;  // three per triangle, world frame
};

// Reads the file as the game does: raw 3DS coordinates, centred on the
// vertex average, then turned so that file +Z is world +Y (world = x, z, -y).
LevelMesh ReadLevel(const std::filesystem::path& file);

// Heights of the surfaces met by a vertical line at (x, z), sorted upwards.
std::vector<float> SurfacesAt(const LevelMesh& mesh, float x, float z, bool upFacingOnly);
// The first surface below from: its height, if any within maxDrop.
std::optional<float> FloorBelow(const LevelMesh& mesh, glm::vec3 from, float maxDrop);

// Grid of standable places (cell size in world units). Two places in
// neighbouring cells are joined when their heights differ by at most a step
// and nothing blocks a line between them at knee and chest height.
class WalkGrid {
 public:
  WalkGrid(const LevelMesh& mesh, float cell);
  // Places reachable from the place under from.
  std::vector<bool> ReachableFrom(glm::vec3 from) const;
  // The place under p (within 150 units below), or -1.
  int PlaceAt(glm::vec3 p) const;

 private:
  struct Place {
    int i, j;
    float height;
  };
  const LevelMesh& mesh_;
  float cell_;
  float x0_, z0_;
  int nx_, nz_;
  std::vector<Place> places_;
  std::vector<std::vector<int>> byCell_;
  bool Blocked(glm::vec3 a, glm::vec3 b) const;
};
