// The hero's death: his fall, then the game-over page; and the way back into
// play from that page.
#include "base/host.h"
#include "characters/bot_behaviour.h"
#include "characters/hero.h"
#include "characters/world.h"
#include "platform/physics/bodies.h"
#include "platform/scene/actor.h"
#include "shots/bullet_pool.h"

namespace {

constexpr int kFallInterval = 50;  // ms per frame of the death animation

// Seconds his death animation lasts, played once.
float FallLength(const T_Player_smd& hero) {
  if (!hero.Actor || hero.Actor->AnimationCount() <= HERO_DEATH) return HERO_DEATH_FALLBACK;
  const platform::ActorAnimation& a = hero.Actor->Animation(HERO_DEATH);
  return static_cast<float>((a.endFrame - a.startFrame + 1) * kFallInterval) / 1000.0f;
}

}  // namespace

void HeroDeath(T_Game_World& world) {
  T_Player_smd& hero = world.Hero;
  if (hero.Actor) {
    // The control step no longer runs, so nothing switches the fall off.
    PlayHeroAnimation(hero, HERO_DEATH);
    hero.Actor->player.mode = platform::AnimationMode::PlayOnce;
    hero.Actor->player.interval = kFallInterval;
  }
  hero.DeathTime += world.FrameTime;
  if (hero.DeathTime >= FallLength(hero)) GameHost.RunCommand("GameOver");
}

void RestartHero(T_Game_World& world) {
  T_Player_smd& hero = world.Hero;
  if (!hero.Body || hero.Health > 0) return;
  FillWeapons(hero);
  hero.CurrentWeapon = WEAPON_PISTOL;
  hero.Health = 100;
  hero.DeathTime = 0;
  hero.ShotNoise = 0;
  hero.FireTimer = {};
  if (hero.Actor) {
    hero.Actor->player.mode = platform::AnimationMode::Loop;
    PlayHeroAnimation(hero, HERO_STAND);
  }
  if (hero.Collider) hero.Collider->SetVelocity(glm::vec3(0.0f));
  // The bots' shots that were on their way to him when he fell hit nobody.
  for (T_X_Bullet& slot : BulletPool.Bullets)
    if (slot.Life > 0 && slot.Owner != hero.Name) KillBullet(slot);
}
