// Launching shots: slots taken strictly in turn, objects made once and
// reused, what ArmShot shows by kind, trails and the spread.
#include <cmath>

#include "bullet_fixture.h"
#include "platform/core/random.h"
#include "platform/scene/particles.h"

namespace {

using LaunchTest = BulletScene;

// After ClearBullets the first spawn takes slot 1, whatever Current was. The ring wraps after slot
// 66: shot 67 lands in slot 0, and shot 134 = 2 x 67 lands in slot 0 again.
TEST_F(LaunchTest, SlotsAreTakenStrictlyInTurnAfterClearBullets) {
  struct Case {
    int shot;  // 1 = first spawn after ClearBullets
    int slot;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {66, 66}, {67, 0}, {68, 1}, {134, 0}, {135, 1}};
  for (const Case& c : cases) {
    // Starting from 40 shows that ClearBullets resets the ring position.
    pool.Current = 40;  // wherever the ring stood
    ClearBullets(pool);
    for (int i = 0; i < c.shot; ++i) SpawnSpriteShot(pool, parent, "3q.jpg", 300, "Player1");
    EXPECT_EQ(pool.Current, c.slot) << "shot " << c.shot;
  }
}

// The sprite shot takes slot 1, so the model shot sharing the ring takes slot 2.
TEST_F(LaunchTest, ModelShotsAdvanceTheSameRing) {
  ClearBullets(pool);
  SpawnSpriteShot(pool, parent, "3q.jpg", 300, "Player1");
  SpawnModelShot(pool, parent, "", 1.4f, "Player1", "");  // no file: the mesh loads nothing new
  EXPECT_EQ(pool.Current, 2);
}

// The first shot lands in slot 1, and 66 more fill slots 2 through 66 and then 0. Bot7's shot
// stays live until the 68th fire comes back to slot 1, which replaces its owner and kind but keeps
// the sprite object.
TEST_F(LaunchTest, AFlyingBulletIsTakenOverWhenTheRingComesRound) {
  ClearBullets(pool);
  T_X_Bullet& first = Fire(SHOT_BULLET, 1000, {0, 0, 0}, {0, 0, 1}, 5.0f, "Bot7");
  platform::Sprite* sprite = first.Sprite;
  for (int i = 0; i < 66; ++i) Fire(SHOT_BULLET, 1000);
  EXPECT_EQ(first.Owner, "Bot7");
  EXPECT_GT(first.Life, 0);
  T_X_Bullet& again = Fire(SHOT_PELLET, 500, {5, 5, 5}, {1, 0, 0}, 1.0f, "Player1");
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.Owner, "Player1");
  EXPECT_EQ(again.Kind, SHOT_PELLET);
  EXPECT_EQ(again.Sprite, sprite) << "the slot's objects are reused";
}

// The sprite hangs under the world root, and the head and mesh under the shot parent. Of the 67
// further fires, 66 reach fresh slots and add sprite, head and mesh each. The last wraps to a used
// slot and adds nothing.
TEST_F(LaunchTest, ObjectsAreMadeOnceWithSpritesUnderTheWorldRoot) {
  ClearBullets(pool);
  T_X_Bullet& slot = Fire(SHOT_BULLET, 1000);
  ASSERT_TRUE(slot.Sprite && slot.Head && slot.Mesh);
  EXPECT_EQ(slot.Sprite->Parent(), world);
  EXPECT_EQ(slot.Head->Parent(), parent);
  EXPECT_EQ(slot.Mesh->Parent(), parent);
  EXPECT_TRUE(slot.Sprite->noZWrite);
  EXPECT_EQ(slot.Sprite->material, "3q.jpg");
  EXPECT_EQ(slot.Sprite->width, 300);
  const std::size_t children = parent->ChildCount() + world->ChildCount();
  for (int i = 0; i < 67; ++i) Fire(SHOT_BULLET, 1000);
  EXPECT_EQ(parent->ChildCount() + world->ChildCount(), children + 66 * 3) << "one set of objects per slot";
}

// A grenade shows only its mesh and every other kind only its sprite, while the head is always
// shown. All three objects take the aim's position (1,2,3) and direction +Y.
TEST_F(LaunchTest, AimAndArmPlaceAllThreeObjectsAndShowByKind) {
  struct Case {
    int kind;
    bool spriteShown, meshShown;
  };
  const Case cases[] = {{SHOT_GRENADE, false, true}, {SHOT_BULLET, true, false}, {SHOT_FALLING, true, false},
                        {SHOT_SPARK, true, false},   {SHOT_PELLET, true, false}};
  for (const Case& c : cases) {
    T_X_Bullet& slot = Fire(c.kind, 700, {1, 2, 3}, {0, 1, 0}, 1.5f);
    EXPECT_EQ(slot.Sprite->Visible(), c.spriteShown) << c.kind;
    EXPECT_EQ(slot.Mesh->Visible(), c.meshShown) << c.kind;
    EXPECT_TRUE(slot.Head->Visible());
    EXPECT_EQ(slot.Speed, 700);
    EXPECT_EQ(slot.Life, 1.5f);
    for (platform::Node* n : {static_cast<platform::Node*>(slot.Sprite), static_cast<platform::Node*>(slot.Head),
                              static_cast<platform::Node*>(slot.Mesh)}) {
      EXPECT_VEC3_NEAR(n->AbsolutePosition(), glm::vec3(1, 2, 3), 1e-5f);
      EXPECT_VEC3_NEAR(n->AbsoluteDirection(), glm::vec3(0, 1, 0), 1e-5f);
    }
  }
}

// A fresh pool's first spawn goes to slot 1. Without any scene object, arming must leave its Life
// at 0.
TEST_F(LaunchTest, ArmWithoutASpriteChangesNothing) {
  T_Nucleus_Bullets bare;  // no world root, no parent: nothing can be made
  SpawnSpriteShot(bare, nullptr, "3q.jpg", 300, "Player1");
  ArmShot(bare, SHOT_BULLET, 10, 1);
  EXPECT_EQ(bare.Bullets[1].Life, 0);
}

// Prepared ahead of play, the ring adds nothing to the scene when it fires:
// every slot has its objects and trail source, hidden and off until used.
TEST_F(LaunchTest, PreparedSlotsAreHiddenAndFiringAddsNoObjects) {
  // The trail manager must exist before the ricochets and trails are prepared and used.
  platform::ParticleManager& trail = root.AddChild<platform::ParticleManager>("trail");
  PrepareShotSlots(pool);
  PrepareRicochets(pool);
  std::size_t visible = 0;
  for (const T_X_Bullet& slot : pool.Bullets) {
    ASSERT_TRUE(slot.Sprite && slot.Head && slot.Mesh && slot.Effect);
    // Each bool adds 0 or 1, so any shown object or enabled source makes the total nonzero.
    visible += slot.Sprite->Visible() + slot.Head->Visible() + slot.Mesh->Visible() + slot.Effect->enabled;
  }
  EXPECT_EQ(visible, 0u);
  const std::size_t objects = world->ChildCount() + parent->ChildCount();
  // Twice the slot count wraps the ring two times, so every slot is fired at least once and
  // reused.
  for (int i = 0; i < 2 * BULLET_SLOTS; ++i) {
    T_X_Bullet& slot = Fire(SHOT_BULLET, 1000);
    AddShotTrail(pool, &trail);
    PlayRicochet(slot);
    EXPECT_TRUE(slot.Sprite->Visible() && slot.Head->Visible() && slot.Effect->enabled);
  }
  EXPECT_EQ(world->ChildCount() + parent->ChildCount(), objects);
  // Each head keeps exactly four children, so replaying ricochets on a reused slot adds no
  // emitters.
  for (const T_X_Bullet& slot : pool.Bullets) EXPECT_EQ(slot.Head->ChildCount(), 4u) << "the ricochet emitters";
}

// AddShotTrail hangs one particle source on the sprite with fixed settings. AddShotEffect on the
// same slot reuses that source and overwrites dispersion, interval and scale with its arguments
// 0.1, 0.01 and 100.
TEST_F(LaunchTest, TrailAndEffectSetTheSpritesParticleSource) {
  platform::ParticleManager& trail = root.AddChild<platform::ParticleManager>("trail");
  Fire(SHOT_BULLET, 1000);
  AddShotTrail(pool, &trail);
  T_X_Bullet& slot = pool.Bullets[static_cast<size_t>(pool.Current)];
  ASSERT_NE(slot.Effect, nullptr);
  EXPECT_EQ(slot.Effect->Parent(), slot.Sprite);
  EXPECT_EQ(slot.Effect->manager, &trail);
  EXPECT_EQ(slot.Effect->effectScale, 77);
  EXPECT_FLOAT_EQ(slot.Effect->particleInterval, 0.003f);
  EXPECT_FLOAT_EQ(slot.Effect->positionDispersion, 0.05f);
  EXPECT_EQ(slot.Effect->positionMode, platform::SourcePositionMode::Relative);
  EXPECT_TRUE(slot.Effect->enabled);

  platform::ParticleSource* effect = slot.Effect;
  AddShotEffect(pool, &trail, 0.1f, 0.01f, 100);
  EXPECT_EQ(slot.Effect, effect) << "one source per sprite";
  EXPECT_EQ(slot.Effect->effectScale, 100);
  EXPECT_FLOAT_EQ(slot.Effect->particleInterval, 0.01f);
  EXPECT_FLOAT_EQ(slot.Effect->positionDispersion, 0.1f);
}

// A fixed seed makes the 200 draws per amount repeatable. Amount 1 must leave the +Z direction
// untouched. Every amount must keep the direction unit length, with head and mesh turned alike.
TEST_F(LaunchTest, SpreadMovesEachComponentByLessThanTheAmount) {
  platform::SetFixedSeed(11);
  struct Case {
    int amount;
    float bound;  // largest |x| and |y| of the unit direction after the spread
  };
  const Case cases[] = {{1, 0.0f}, {5, 0.04f / 0.96f}, {2, 0.01f / 0.99f}};
  for (const Case& c : cases) {
    float largest = 0;
    for (int i = 0; i < 200; ++i) {
      T_X_Bullet& slot = Fire(SHOT_BULLET, 1000);
      SpreadShot(pool, c.amount);
      const glm::vec3 d = slot.Sprite->Direction();
      EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
      EXPECT_LE(std::abs(d.x), c.bound + 1e-6f);
      EXPECT_LE(std::abs(d.y), c.bound + 1e-6f);
      EXPECT_VEC3_NEAR(slot.Head->Direction(), d, 1e-6f);
      EXPECT_VEC3_NEAR(slot.Mesh->Direction(), d, 1e-6f);
      largest = std::max({largest, std::abs(d.x), std::abs(d.y)});
    }
    // The bound alone would also pass if nothing moved, so an amount above 1 must move at least
    // one component.
    if (c.amount > 1) {
      EXPECT_GT(largest, 0.0f) << "amount " << c.amount << " should move the direction";
    }
  }
}

}  // namespace
