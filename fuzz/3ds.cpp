// 3DS scenes: the loader, the octree the level's collisions use, and one ray
// through it.
#include "fuzz_support.h"
#include "platform/geom/mesh.h"
#include "platform/geom/octree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("Level.3DS", data, size);
  try {
    const platform::MeshData mesh = platform::Load3ds(path);
    const std::vector<glm::vec3> positions = platform::Positions(mesh);
    const platform::Octree octree(positions, mesh.indices, 7);
    const platform::Aabb& b = octree.Bounds();
    if (!b.Empty())
      (void)octree.RayCast(b.min - glm::vec3(1.0f), (b.max - b.min) + glm::vec3(1.0f), 1e9f);
  } catch (const std::exception&) {
  }
  return 0;
}
