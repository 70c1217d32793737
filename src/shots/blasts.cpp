// Bursts: when a grenade or pellet bursts, its area damage and sound, and the
// one-second blast clock that drives its smoke and debris. Sparks and
// ricochet sounds of wall hits are in sparks.cpp.
#include "shots/blasts.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "base/host.h"
#include "base/object_sounds.h"
#include "platform/core/random.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "platform/scene/sprites.h"

T_Nucleus_Bullets DebrisPool;

namespace {

constexpr T_Burst_Kind kBurstKinds[] = {
    {.Kind = SHOT_GRENADE, .SlowSpeed = 100, .Radius = 600, .Divisor = 40, .SmokeFrom = 0.8, .SmokeScale = 9},
    {.Kind = SHOT_PELLET, .SlowSpeed = 500, .Radius = 400, .Divisor = 320, .SmokeFrom = 0.6, .SmokeScale = 3},
};

const std::string kBurstSound = "GL_ExplodeSmoke.wav";  // made once: a burst allocates nothing
constexpr float kBurstSoundNear = 1000, kBurstSoundFar = 9000;

// The blast clock: debris while it reads at least this, smoke down to kSmokeUntil.
constexpr double kDebrisUntil = 0.5;
constexpr double kSmokeUntil = 0.4;

// One piece of debris: a glowing sprite flying as a spark with a trail.
constexpr const char* kDebrisSprite = "2q.jpg";
constexpr float kDebrisSize = 22;
constexpr const char* kDebrisOwner = "Player1-not";  // matches nobody: debris hurts no one
constexpr float kDebrisLife = 1.0f;

// The smoke source on a burst slot's head (its effect scale is per kind).
constexpr float kSmokeInterval = 0.01f;
constexpr float kSmokePositionDispersion = 3;
constexpr float kSmokeVelocityDispersion = 32;

platform::ParticleSource* FindSource(platform::Node& node) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (auto* s = dynamic_cast<platform::ParticleSource*>(&node.Child(i))) return s;
  return nullptr;
}

void LaunchDebris(T_X_Bullet& burst, platform::Node* parent, platform::ParticleManager* debris) {
  SpawnSpriteShot(DebrisPool, parent, kDebrisSprite, kDebrisSize, kDebrisOwner);
  // Drawn in this order: speed, then X, Y, Z.
  const float speed = static_cast<float>(500 + platform::Random(500));
  const glm::vec3 direction = RandomScatter();
  AimShot(DebrisPool, burst.Mesh->AbsolutePosition(), direction, speed);
  ArmShot(DebrisPool, SHOT_SPARK, 0, kDebrisLife);
  const int whole = platform::Random(7);
  const int tenths = platform::Random(30);
  AddShotEffect(DebrisPool, debris, 4, 0.03f, static_cast<float>(whole) - static_cast<float>(tenths) / 10.0f);
}

// A pellet's smoke; every other slot (a burst slot may have been taken over
// by a new shot since) shows a grenade's.
const T_Burst_Kind& SmokeLook(const T_X_Bullet& slot) {
  return slot.Kind == SHOT_PELLET ? kBurstKinds[1] : kBurstKinds[0];
}

void ShowSmoke(T_X_Bullet& slot, platform::ParticleManager* smoke) {
  platform::ParticleSource& s = platform::SourceOf(*slot.Head);
  s.enabled = true;
  s.manager = smoke;
  s.effectScale = SmokeLook(slot).SmokeScale;
  s.particleInterval = kSmokeInterval;
  s.positionDispersion = kSmokePositionDispersion;
  s.velocityDispersion = kSmokeVelocityDispersion;
}

}  // namespace

glm::vec3 RandomScatter() {
  glm::vec3 v;
  for (int axis = 0; axis < 3; ++axis) {
    const int plus = platform::Random(10);
    const int minus = platform::Random(10);
    v[axis] = static_cast<float>(plus - minus) / 10.0f;
  }
  return v;
}

const T_Burst_Kind* BurstKind(int kind) {
  for (const T_Burst_Kind& k : kBurstKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

double BlastDamage(const T_Burst_Kind& kind, double damage, double distance) {
  if (distance > kind.Radius) return 0;
  return (kind.Radius - distance) / kind.Divisor * damage;
}

void CheckBlast(T_X_Bullet& slot) {
  const T_Burst_Kind* kind = BurstKind(slot.Kind);
  if (!kind) return;
  // The visible object is hidden by the burst: a slot bursts once.
  platform::Node* shown = slot.Kind == SHOT_GRENADE ? static_cast<platform::Node*>(slot.Mesh)
                                                     : static_cast<platform::Node*>(slot.Sprite);
  if (!shown || !shown->Visible()) return;
  if (slot.Speed > kind->SlowSpeed && slot.Life > 0) return;

  slot.BlastTimer.Remaining = BURST_SECONDS;
  if (slot.Mesh) slot.Mesh->SetVisible(false);
  if (slot.Kind == SHOT_PELLET && slot.Sprite) slot.Sprite->SetVisible(false);
  if (slot.Damage != 0) GameHost.Burst(slot.Kind, slot.Damage, BulletPosition(slot), slot.Owner);
  PlayObjectSound(slot.Sprite, kBurstSound, kBurstSoundNear, kBurstSoundFar);
}

void UpdateBlasts(T_Nucleus_Bullets& pool, platform::Node* debrisParent, platform::ParticleManager* smoke,
                  platform::ParticleManager* debris, float dt) {
  DebrisPool.WorldRoot = pool.WorldRoot;
  DebrisPool.SpriteMaterials = pool.SpriteMaterials;
  FlyBullets(DebrisPool, 0.3, dt);

  // A grenade whose life ran out in the air bursts where it is, level meshes or not.
  for (T_X_Bullet& slot : pool.Bullets)
    if (slot.Kind == SHOT_GRENADE && slot.Life <= 0) CheckBlast(slot);

  for (T_X_Bullet& slot : pool.Bullets) {
    if (!slot.Sprite || !slot.Mesh || !slot.Head) continue;
    const double clock = slot.BlastTimer.Remaining;
    if (clock >= kDebrisUntil) LaunchDebris(slot, debrisParent, debris);
    if (clock >= kSmokeUntil && clock <= SmokeLook(slot).SmokeFrom) ShowSmoke(slot, smoke);
    if (clock == 0)
      if (platform::ParticleSource* s = FindSource(*slot.Head)) s->enabled = false;
  }
  for (T_X_Bullet& slot : pool.Bullets) CountdownTick(slot.BlastTimer, dt, static_cast<float>(BURST_SECONDS));
}
