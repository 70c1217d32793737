// Heap allocations and time of the bullet ring once warmed up: every slot
// has been used by every kind of shot, then a few thousand more shots of
// the game's callers fly, hit a room's walls and a character, and run out.
// The ring's calls (launch, flight, hit tests) must allocate nothing; the
// scene's own update (trails' particles) is counted apart.
//
//   bench_bullet_pool_alloc [--shots N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/random.h"
#include "platform/geom/mesh.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "shots/bullet_pool.h"

#include "alloc_counter.h"

namespace {

// A closed box, faces inward, centred on the origin.
platform::MeshData Room(float half) {
  // Eight corners of a cube of side 2*half; each face below lists four of them, and each face gets
  // its own four vertices, so the mesh has 24 vertices rather than 8.
  platform::MeshData mesh;
  const glm::vec3 c[8] = {{-half, -half, -half}, {half, -half, -half}, {half, half, -half}, {-half, half, -half},
                          {-half, -half, half},  {half, -half, half},  {half, half, half},  {-half, half, half}};
  const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
  for (const auto& f : faces) {
    // Each face appends four vertices, so face k starts at index 4k: the third face has base 8 and
    // gives triangles 8,9,10 and 8,10,11.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int k = 0; k < 4; ++k) mesh.vertices.push_back({c[f[k]], {0, 0, 1}, {0, 0}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
  }
  // A single part named wall spans all 36 indices (6 faces of 2 triangles).
  mesh.parts.push_back({"wall", 0, static_cast<std::uint32_t>(mesh.indices.size())});
  return mesh;
}

// The pointers are filled in main from the references AddChild returns on root or its children.
struct World {
  platform::Scene root;
  platform::DummyCube* link = nullptr;
  platform::DummyCube* dynamic = nullptr;
  platform::FreeForm* level = nullptr;
  platform::ActorProxy* bot = nullptr;  // characters are proxies of a shared actor
  platform::ParticleManager* trail = nullptr;
  std::string grenadeFile, botFile;
};

glm::vec3 AnyDirection() {
  // The vertical part is scaled down, so shots fly mostly sideways; when the vector is under 0.01
  // long, +z is used instead of normalizing a near-zero vector.
  glm::vec3 d(platform::Random() - 0.5, platform::Random() * 0.4 - 0.2, platform::Random() - 0.5);
  return glm::length(d) > 0.01f ? glm::normalize(d) : glm::vec3(0, 0, 1);
}

// One shot of a caller, with the values the game passes.
void Shoot(World& w, int which) {
  // Every launch goes into the global BulletPool, which is the pool Frame flies and tests.
  T_Nucleus_Bullets& pool = BulletPool;
  const glm::vec3 at(0, 0, 0);
  // main passes a running counter, so the five callers come in turn. Five launches make 1+1+1+8+1
  // = 12 shots, which gives the shots * 12 / 5 printed at the end.
  switch (which % 5) {
    case 0:  // pistol
      SpawnSpriteShot(pool, w.dynamic, "3q.jpg", 360, "Player1");
      AimShot(pool, at, AnyDirection(), 5000);
      ArmShot(pool, SHOT_BULLET, 20 + platform::Random(5), 0.5f);
      AddShotTrail(pool, w.trail);
      SpreadShot(pool, 5);
      break;
    case 1:  // rifle
      SpawnSpriteShot(pool, w.dynamic, "3q.jpg", 300, "Player1");
      AimShot(pool, at, AnyDirection(), 6000);
      ArmShot(pool, SHOT_BULLET, 30 + platform::Random(15), 1.0f);
      AddShotTrail(pool, w.trail);
      SpreadShot(pool, 6);
      break;
    case 2:  // grenade
      SpawnModelShot(pool, w.dynamic, w.grenadeFile, 1.4f, "Player1", "granate-green4.jpg");
      AimShot(pool, at, AnyDirection(), 1200);
      ArmShot(pool, SHOT_GRENADE, 100, 1.5f);
      break;
    case 3:  // eight pellets
      // Each pellet is a shot of its own, with the same Spawn, Aim, Arm order as the other cases.
      for (int k = 0; k < 8; ++k) {
        SpawnSpriteShot(pool, w.dynamic, "2q.jpg", 44, "Player1");
        AimShot(pool, at, AnyDirection(), 3000);
        ArmShot(pool, SHOT_PELLET, 50, 1.0f);
        AddShotEffect(pool, w.trail, 0.1f, 0.01f, 100);
      }
      break;
    default:  // a bot with a long Cyrillic name
      SpawnSpriteShot(pool, w.dynamic, "2q.jpg", 100, "Автоматчик-12");
      // Aimed straight at the bot, so HitTarget has hits to handle and not only misses.
      AimShot(pool, at, glm::normalize(w.bot->AbsolutePosition() - at), 4000);
      ArmShot(pool, SHOT_BULLET, 10 + platform::Random(5), 0.6f);
      AddShotTrail(pool, w.trail);
      break;
  }
}

void Frame(World& w, double dt) {
  FlyBullets(BulletPool, 0.3, dt);
  // Every slot is tested, whether flying or not, so the hit test's cost covers the whole ring.
  for (T_X_Bullet& slot : BulletPool.Bullets) HitTarget(slot, w.bot, dt);
  HitLevelMesh(BulletPool, w.level, dt);
}

}  // namespace

int main(int argc, char** argv) {
  int shots = 5000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--shots") == 0) shots = std::atoi(argv[i + 1]);

  const auto folder = std::filesystem::temp_directory_path() / "bench_bullet_pool_alloc";
  std::filesystem::create_directories(folder);
  World w;
  w.grenadeFile = (folder / "granate.3ds").string();
  // The grenade model is a box of side 20 written to the temporary folder, which is removed after
  // the measured loop.
  platform::Save3ds(Room(10), w.grenadeFile);
  w.link = &w.root.AddChild<platform::DummyCube>("Link_wForm");
  w.dynamic = &w.link->AddChild<platform::DummyCube>("DynamicRoot");
  w.level = &w.link->AddChild<platform::FreeForm>("level");
  // The level is a box of side 6000 around the origin, so every shot ends on one of its walls.
  w.level->SetMesh(Room(3000));
  w.level->BuildOctree(5);
  w.botFile = (folder / "bot.3ds").string();
  platform::Save3ds(Room(60), w.botFile);
  auto& master = w.link->AddChild<platform::Actor>("master");
  master.LoadMesh(w.botFile);
  // The master only carries the mesh; the proxy at x = 900, inside the level box, is the target.
  master.SetVisible(false);
  w.bot = &w.link->AddChild<platform::ActorProxy>("bot");
  w.bot->master = &master;
  w.bot->SetPosition(900, 0, 0);
  w.trail = &w.root.AddChild<platform::ParticleManager>("trail");
  w.trail->maxParticles = 5000;
  BulletPool.WorldRoot = w.link;
  // A fixed seed gives every run the same directions and damages.
  platform::SetFixedSeed(7);
  ClearBullets(BulletPool);

  const double dt = 0.024;
  // Warm-up: every slot takes every kind of shot, the scene grows to size.
  for (int i = 0; i < 67 * 5 * 3; ++i) {
    Shoot(w, i);
    Frame(w, dt);
    w.root.Update(dt);
  }

  long long ringAllocations = 0, sceneAllocations = 0;
  double ringSeconds = 0;
  int frames = 0;
  // Each pass counts the ring's calls and the scene update apart, resetting the counter before
  // each of the two.
  for (int i = 0; i < shots; ++i) {
    const auto start = std::chrono::steady_clock::now();
    AllocCounter.allocations = 0;
    AllocCounter.counting = true;
    Shoot(w, i);
    Frame(w, dt);
    AllocCounter.counting = false;
    ringAllocations += AllocCounter.allocations;
    // The time covers only the launch, flight and hit tests, not the scene update.
    ringSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    AllocCounter.allocations = 0;
    AllocCounter.counting = true;
    w.root.Update(dt);
    AllocCounter.counting = false;
    sceneAllocations += AllocCounter.allocations;
    ++frames;
  }
  std::filesystem::remove_all(folder);

  std::printf("bullet ring: %d launches (about %d shots), %d frames of flight and hits\n", shots, shots * 12 / 5,
              frames);
  std::printf("  heap allocations in the ring's calls: %lld\n", ringAllocations);
  std::printf("  heap allocations in the scene update (trails), for reference: %lld\n", sceneAllocations);
  std::printf("  time per frame (one launch, flight and hit tests of all 67 slots): %.1f us\n",
              ringSeconds / frames * 1e6);
  // The exit code fails the run if the ring's calls made any heap allocation; the scene's count
  // does not affect it.
  return ringAllocations == 0 ? 0 : 1;
}
