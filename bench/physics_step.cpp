// Cost of one dynamic-body step of the collision manager on a level-like mesh: a grid of
// rooms with tiled floors, walls with doorways, round pillars and ramps (about 50k triangles),
// or a 3DS file (Z up, as stored; it is stood upright). Bodies of the hero's size run about,
// turning, so that they meet walls, pillars and ramps; the figure is CPU time per body step
// at the game's frame time of 0.024 s.
//
//   bench_physics_step [--bodies N] [--steps N] [--depth D]
//   bench_physics_step --mesh FILE [--scale S] [...]   (S: the level's scale, as the game loads it)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/geom/mesh.h"
#include "platform/geom/octree.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/node.h"

#include "../tests/support/level_solids.h"

using namespace platform;

namespace {

constexpr float kRoom = 1200;   // room size, units
constexpr float kHeight = 400;  // wall height

struct LevelBuilder {
  std::vector<glm::vec3> corners;  // three per triangle, Y up

  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) { corners.insert(corners.end(), {a, b, c, a, c, d}); }
  // A rectangle from o along u and v in n × n tiles.
  void Tiles(glm::vec3 o, glm::vec3 u, glm::vec3 v, int n) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const glm::vec3 a = o + u * (float(i) / n) + v * (float(j) / n);
        Quad(a, a + u / float(n), a + (u + v) / float(n), a + v / float(n));
      }
  }
  // A wall or a block standing on the floor: no bottom.
  void Box(glm::vec3 lo, glm::vec3 hi) { test_support::Box(corners, lo, hi, test_support::BoxSides::NoBottom); }
  void Pillar(glm::vec3 base, float radius, int sides, int rings) {
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < sides; ++s) {
        const float a0 = 6.2831853f * s / sides, a1 = 6.2831853f * (s + 1) / sides;
        const float y0 = kHeight * r / rings, y1 = kHeight * (r + 1) / rings;
        const glm::vec3 p0 = base + glm::vec3(std::cos(a0) * radius, y0, std::sin(a0) * radius);
        const glm::vec3 p1 = base + glm::vec3(std::cos(a1) * radius, y0, std::sin(a1) * radius);
        Quad(p0, p1, p1 + glm::vec3(0, y1 - y0, 0), p0 + glm::vec3(0, y1 - y0, 0));
      }
  }
  // One room at grid cell (i, j): floor tiles, a wall on its -X and -Z sides with a doorway,
  // four pillars and a ramp up to a platform.
  void Room(int i, int j, int tiles) {
    const glm::vec3 o(i * kRoom, 0, j * kRoom);
    Tiles(o, {kRoom, 0, 0}, {0, 0, kRoom}, tiles);
    const float door = 300, t = 20;
    Box(o + glm::vec3(0, 0, 0), o + glm::vec3(t, kHeight, (kRoom - door) / 2));
    Box(o + glm::vec3(0, 0, (kRoom + door) / 2), o + glm::vec3(t, kHeight, kRoom));
    Box(o + glm::vec3(0, 0, 0), o + glm::vec3((kRoom - door) / 2, kHeight, t));
    Box(o + glm::vec3((kRoom + door) / 2, 0, 0), o + glm::vec3(kRoom, kHeight, t));
    for (float px : {0.3f, 0.7f})
      for (float pz : {0.3f, 0.7f}) Pillar(o + glm::vec3(px * kRoom, 0, pz * kRoom), 40, 16, 4);
    const glm::vec3 r0 = o + glm::vec3(0.4f * kRoom, 0, 0.45f * kRoom);
    Quad(r0, r0 + glm::vec3(0, 0, 120), r0 + glm::vec3(250, 120, 120), r0 + glm::vec3(250, 120, 0));
    Box(r0 + glm::vec3(250, 0, 0), r0 + glm::vec3(400, 120, 120));
  }
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  std::string meshFile;
  int bodies = 16, steps = 4000, depth = 7;
  float scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: %s [--mesh FILE] [--bodies N] [--steps N] [--depth D]\n", argv[0]);
      return 2;
    }
    const char* v = argv[++i];
    if (a == "--mesh") meshFile = v;
    else if (a == "--bodies") bodies = std::max(1, std::atoi(v));
    else if (a == "--steps") steps = std::max(1, std::atoi(v));
    else if (a == "--depth") depth = std::atoi(v);
    else if (a == "--scale") scale = static_cast<float>(std::atof(v));
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }

  std::vector<glm::vec3> corners;
  glm::vec3 lo(0), hi(0);
  int grid = 7;
  try {
    if (!meshFile.empty()) {
      const MeshData mesh = Load3ds(meshFile);
      for (std::uint32_t index : mesh.indices) {
        const glm::vec3 p = mesh.vertices[index].position;
        corners.push_back(glm::vec3(p.x, p.z, -p.y) * scale);  // Z up in the file, Y up here
      }
    } else {
      LevelBuilder level;
      for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) level.Room(i, j, 16);
      const float side = grid * kRoom;  // outer walls keep the runners in
      level.Box({-40, 0, -40}, {0, kHeight, side});
      level.Box({side, 0, -40}, {side + 40, kHeight, side});
      level.Box({-40, 0, -40}, {side, kHeight, 0});
      level.Box({-40, 0, side}, {side, kHeight, side + 40});
      corners = std::move(level.corners);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (corners.empty()) {
    std::fprintf(stderr, "no triangles\n");
    return 1;
  }
  Aabb bounds;
  for (const glm::vec3& p : corners) bounds.Add(p);
  lo = bounds.min;
  hi = bounds.max;

  const double b0 = CpuSeconds();
  Octree octree(corners, {}, depth);
  const double buildMs = (CpuSeconds() - b0) * 1000;

  CollisionManager manager;
  StaticBody& level = manager.Static(octree);
  level.friction = 10;
  level.bounceFactor = 0.3f;

  // Bodies start above the level and fall onto whatever is below them.
  Node root;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ux(lo.x + 100, hi.x - 100), uz(lo.z + 100, hi.z - 100);
  std::vector<DynamicBody*> list;
  for (int b = 0; b < bodies; ++b) {
    Node& node = root.AddChild<Node>();
    node.SetPosition({ux(rng), lo.y + 110.0f, uz(rng)});  // just above the lowest floor
    DynamicBody& body = manager.Dynamic(node);
    body.size = {40, 100, 40};
    body.friction = 0.1f;
    body.bounceFactor = 0.1f;
    list.push_back(&body);
  }
  auto frame = [&](int n) {
    for (std::size_t b = 0; b < list.size(); ++b) {
      list[b]->GetNode().Turn(((n / 60 + b) % 3 == 0) ? 2.5f : -1.0f);
      list[b]->AddAcceleration({-5500, 0, 0});
      if ((n + 37 * b) % 200 == 0) list[b]->Jump(44, 400);
    }
    manager.Step(0.024);
  };
  for (int n = 0; n < 200; ++n) frame(n);  // land and warm up

  const double t0 = CpuSeconds();
  for (int n = 0; n < steps; ++n) frame(n);
  const double seconds = CpuSeconds() - t0;
  const double bodySteps = double(steps) * bodies;

  int grounded = 0, inside = 0;
  for (const DynamicBody* b : list) {
    grounded += b->OnGround() ? 1 : 0;
    const glm::vec3 p = b->GetNode().AbsolutePosition();
    inside += p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z && p.y > lo.y ? 1 : 0;
  }
  std::printf("mesh %s\n", meshFile.empty() ? "(built: rooms, walls, pillars, ramps)" : meshFile.c_str());
  std::printf("triangles %zu\n", corners.size() / 3);
  std::printf("octree depth %d, build ms %.1f\n", octree.Depth(), buildMs);
  std::printf("bodies %d, steps %d of 0.024 s; at the end %d inside the level, %d on ground\n", bodies, steps,
              inside, grounded);
  const CollisionStats& stats = manager.Stats();
  std::printf("per body step: %.1f triangles gathered, %.1f sweeps\n",
              double(stats.trianglesGathered) / double(stats.bodySteps), double(stats.sweeps) / double(stats.bodySteps));
  std::printf("us/step %.2f\n", seconds * 1e6 / bodySteps);
  return 0;
}
