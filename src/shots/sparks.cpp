// What a bullet shows and sounds when it meets a wall: four sparks off the
// surface, in the trail colours of the bullet, and a ricochet sample.
#include <string>

#include <glm/geometric.hpp>

#include "base/object_sounds.h"
#include "platform/core/random.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "shots/blasts.h"

namespace {

constexpr int kSparks = 4;
constexpr const char* kSparkSprite = "3q.jpg";
constexpr float kSparkSize = 10;
constexpr const char* kSparkOwner = "Player1";
constexpr float kSparkDamage = 22;  // never dealt: sparks are not hit-tested
constexpr float kSparkLife = 0.7f;

constexpr int kRicochetSamples = 4;  // "RicStone01" to "RicStone04"
constexpr float kRicochetNear = 600, kRicochetFar = 5000;

std::string RicochetSample(int n) { return "RicStone0" + std::to_string(n); }

}  // namespace

void EmitSparks(T_Nucleus_Bullets& pool, T_X_Bullet& slot, platform::FreeForm* mesh, const glm::vec3& point,
                const glm::vec3& normal) {
  DebrisPool.WorldRoot = pool.WorldRoot;
  DebrisPool.SpriteMaterials = pool.SpriteMaterials;
  platform::Node* parent = mesh && mesh->Parent() ? mesh->Parent() : pool.WorldRoot;
  platform::ParticleManager* trail = slot.Effect ? slot.Effect->manager : nullptr;
  for (int i = 0; i < kSparks; ++i) {
    SpawnSpriteShot(DebrisPool, parent, kSparkSprite, kSparkSize, kSparkOwner);
    // Drawn in this order: speed, then X, Y, Z.
    const float speed = static_cast<float>(400 + platform::Random(100));
    const glm::vec3 scatter = RandomScatter();
    AimShot(DebrisPool, point, scatter + normal, speed);
    ArmShot(DebrisPool, SHOT_SPARK, kSparkDamage, kSparkLife);
    AddShotEffect(DebrisPool, trail, 0.08f, 0.01f, 60);
  }
}

void PlayRicochet(T_X_Bullet& slot) {
  const int n = 1 + platform::Random(kRicochetSamples);
  PlayObjectSound(slot.Head, RicochetSample(n), kRicochetNear, kRicochetFar);
}

void PrepareRicochets(T_Nucleus_Bullets& pool) {
  for (T_X_Bullet& slot : pool.Bullets)
    for (int n = 1; n <= kRicochetSamples; ++n) PrepareObjectSound(slot.Head, RicochetSample(n));
}
