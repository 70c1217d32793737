// What shots do to the characters: direct hits on a bot, and a burst's area
// damage on every bot in reach and on the hero.
#include "characters/wounds.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "characters/bot_behaviour.h"
#include "characters/world.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"

namespace {

// A face this near a burst is the one it lies on (walls are thicker).
constexpr float kBurstSurface = 5.0f;

}  // namespace

void HitBot(T_Nucleus_Bullets& pool, T_Player_smd_Proxy& bot, double frameTime, std::span<const T_Level_Mesh> level) {
  // A bot's own bullets stop at it but do no harm.
  bot.Health -= static_cast<float>(HitDamage(pool, bot.Model, bot.Name, frameTime, level));
}

void DealBlastDamage(T_Game_World& world, const T_Burst_Kind& kind, double damage, const glm::vec3& at,
                     std::string_view owner) {
  const std::span<const T_Level_Mesh> level = world.LevelMeshes;
  // The level shields a body when it stands between the burst and both its
  // centre and its head. The rays run from the body, so that the face the
  // burst lies on (within kBurstSurface of it) does not count.
  auto shielded = [&](const glm::vec3& centre, const platform::Node* head) {
    if (!LevelBlocks(level, centre, at, kBurstSurface)) return false;
    return !head || LevelBlocks(level, head->AbsolutePosition(), at, kBurstSurface);
  };
  for (T_Player_smd_Proxy& bot : world.Bots) {
    if (!bot.Body) continue;
    const double d = glm::distance(at, bot.Body->AbsolutePosition());
    const double loss = BlastDamage(kind, damage, d);
    if (loss <= 0 || shielded(bot.Body->AbsolutePosition(), bot.HeadPoint)) continue;
    bot.Health -= static_cast<float>(loss);
  }
  // No hero has been made when a level was entered from the main menu; his
  // own grenades and pellets spare him.
  T_Player_smd& hero = world.Hero;
  if (!hero.Body || !hero.Actor || owner == hero.Name) return;
  const glm::vec3 centre = glm::vec3(HeroPosition(hero));
  const double d = glm::distance(at, centre);
  const double loss = std::floor(BlastDamage(kind, damage, d) * HERO_BLAST_SHARE);
  if (loss <= 0 || shielded(centre, hero.HeadPoint)) return;
  hero.Health -= static_cast<float>(loss);
  if (hero.Health <= 0) HeroDeath(world);
}
