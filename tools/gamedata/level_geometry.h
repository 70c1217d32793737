// Level geometry in world coordinates (Y up, as the game stands a level):
// boxes, ramps and walls with door gaps, gathered per material and turned
// into 3DS meshes in the file's Z-up frame.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gamedata.h"

namespace gamedata {

// World (X, Y up, Z) -> 3DS file (x, y, z up). The game loads the file's
// coordinates as they are and then turns the mesh so that its +Z axis points
// along world +Y (direction (0, 1, 0)); its +Y axis then points along world
// -Z and +X stays. So world = (x, z, -y) and file = (X, -Z, Y).
glm::vec3 WorldToFile(glm::vec3 world);
glm::vec3 FileToWorld(glm::vec3 file);

struct LevelMaterial {
  std::string name;     // material name in the 3DS file
  std::string texture;  // texture file beside the level
  float tile = 256;     // world units per texture repeat
};

class LevelBuilder {
 public:
  explicit LevelBuilder(std::vector<LevelMaterial> materials) : materials_(std::move(materials)) {}

  // An axis-aligned box, closed on all six sides: the game's renderer skips
  // the far faces of a closed solid it sees from outside, so even a bottom
  // nobody sees saves work. Unless it shows (a deck, a lintel), the bottom
  // goes to a mesh of its own, so that it leaves the normals the sides are
  // given where they meet it as they were.
  void Box(glm::vec3 min, glm::vec3 max, int material, bool bottomShows = false);
  // A ramp over the rectangle [x0,x1] x [z0,z1] rising from height y0 to y1
  // along +X (alongX) or +Z; solid below, with side faces and, unless it is
  // ground that nothing lies under (a beach), a hidden bottom.
  void Ramp(float x0, float z0, float x1, float z1, float y0, float y1, bool alongX, int material,
            bool bottom = true);
  // A wall along X (fixed z) or along Z (fixed x) from a to b, thickness t,
  // height h over base y, with door gaps given as centre positions along the
  // wall, each gap wide and doorHeight tall (a lintel closes it above).
  void WallX(float z, float a, float b, float y, float h, float t, const std::vector<float>& doors,
             int material, float wide = 300, float doorHeight = 280);
  void WallZ(float x, float a, float b, float y, float h, float t, const std::vector<float>& doors,
             int material, float wide = 300, float doorHeight = 280);
  // A flat grid of n x n quads at height y (more vertices for lighting).
  void Ground(float x0, float z0, float x1, float z1, float y, int n, int material);

  int Triangles() const;
  // The meshes in the 3DS frame, one per material that has triangles.
  std::vector<MeshPart> Parts() const;

 private:
  // A quad a-b-c-d (counter-clockwise seen from its front), uv by world size;
  // hidden: to the material's mesh of faces nobody sees.
  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, int material, bool hidden = false);

  struct Bucket {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
  };
  std::vector<LevelMaterial> materials_;
  // A bucket a material, then one a material for hidden faces.
  std::vector<Bucket> buckets_ = std::vector<Bucket>(2 * materials_.size());
};

}  // namespace gamedata
