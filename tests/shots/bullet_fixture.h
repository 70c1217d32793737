// A small scene for bullet tests: the world root sprites fly under, a parent
// for heads and meshes, and square walls across the Z axis.
#pragma once
#include <gtest/gtest.h>

#include "platform/geom/mesh.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"
#include "shots/bullet_pool.h"

// A 2000 x 2000 square in the plane z = 0 of its own node. The winding makes
// the face normal point to -Z (towards a shot flying along +Z) unless facing
// away is asked for.
inline platform::MeshData Square(bool facingAway = false) {
  platform::MeshData mesh;
  for (glm::vec3 p : {glm::vec3(-1000, -1000, 0), glm::vec3(-1000, 1000, 0), glm::vec3(1000, -1000, 0),
                      glm::vec3(1000, 1000, 0)})
    mesh.vertices.push_back({p, {0, 0, facingAway ? 1.0f : -1.0f}, {0, 0}});
  mesh.indices = facingAway ? std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3} : std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2};
  mesh.parts.push_back({"wall", 0, 6});
  return mesh;
}

class BulletScene : public ::testing::Test {
 protected:
  void SetUp() override {
    world = &root.AddChild<platform::DummyCube>("Link_wForm");
    parent = &world->AddChild<platform::DummyCube>("DynamicRoot");
    pool.WorldRoot = world;
  }

  // A wall across the Z axis at z, as the level would give it (octree built).
  platform::FreeForm& Wall(float z, bool facingAway = false) {
    auto& wall = world->AddChild<platform::FreeForm>("wall");
    wall.SetPosition(0, 0, z);
    wall.SetMesh(Square(facingAway));
    wall.BuildOctree(3);
    return wall;
  }

  // The full launch sequence of a sprite shot.
  T_X_Bullet& Fire(int kind, float speed, glm::vec3 at = {0, 0, 0}, glm::vec3 direction = {0, 0, 1},
                   float life = 1.0f, const char* owner = "Player1") {
    SpawnSpriteShot(pool, parent, "3q.jpg", 300, owner);
    AimShot(pool, at, direction, speed);
    ArmShot(pool, kind, 10, life);
    return pool.Bullets[static_cast<size_t>(pool.Current)];
  }

  // Every slot idle, so that a table's earlier cases stay out of the next.
  void Quiet() {
    for (T_X_Bullet& slot : pool.Bullets) slot.Life = 0;
  }

  // As if the head had just made a full step of the given length (seconds).
  static void StepJustMade(T_X_Bullet& slot, double step = 0.3) {
    slot.StepTimer.Period = 0.3;
    slot.StepTimer.Sum = step;
  }

  platform::Scene root;
  platform::DummyCube* world = nullptr;
  platform::DummyCube* parent = nullptr;
  T_Nucleus_Bullets pool;
};

#define EXPECT_VEC4_NEAR(a, b, tol)     \
  do {                                  \
    const glm::vec4 va = (a), vb = (b); \
    EXPECT_NEAR(va.x, vb.x, tol);       \
    EXPECT_NEAR(va.y, vb.y, tol);       \
    EXPECT_NEAR(va.z, vb.z, tol);       \
    EXPECT_EQ(va.w, vb.w);              \
  } while (0)

#define EXPECT_VEC3_NEAR(a, b, tol)      \
  do {                                   \
    const glm::vec3 va = (a), vb = (b);  \
    EXPECT_NEAR(va.x, vb.x, tol);        \
    EXPECT_NEAR(va.y, vb.y, tol);        \
    EXPECT_NEAR(va.z, vb.z, tol);        \
  } while (0)
