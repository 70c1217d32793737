// A level read straight from its 3DS file through the game's 3DS reader.
#include "level_read.h"

#include <glm/vec3.hpp>

#include "platform/geom/mesh.h"

LevelMesh ReadLevel(const std::filesystem::path& file) {
  platform::MeshData data = platform::Load3ds(file.string());
  platform::CentreOnBarycentre(data);
  LevelMesh mesh;
  for (std::uint32_t i : data.indices) {
    const glm::vec3 c = data.vertices[i].position;
    mesh.corners.push_back({c.x, c.z, -c.y});
  }
  return mesh;
}
