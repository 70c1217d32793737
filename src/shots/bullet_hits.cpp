// Bullet hits: the level through its octree, characters through their own
// ray tests, and the slot helpers the hit tests share.
#include <glm/geometric.hpp>

#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "platform/scene/sprites.h"
#include "shots/bullet_pool.h"

namespace {

constexpr double kReach = 4.0;           // a hit counts within 4 step lengths of the step's start
constexpr float kProximity = 400.0f;     // characters farther than this beyond a step are not ray-tested
constexpr float kDeathCone = 0.7f;       // bounce-to-normal distance at or below which a bullet dies
constexpr float kOffTheWall = 0.5f;      // a wall this near a shot's start is the one it came off

// The length L of the step just made.
double StepLength(const T_X_Bullet& slot) { return slot.Speed * slot.StepTimer.Sum; }

// Half-way between the flight and the surface normal; a ray straight into
// the surface has no such direction and goes back along the normal.
glm::vec3 Bounce(const glm::vec3& direction, const glm::vec3& normal) {
  const glm::vec3 n = glm::normalize(normal);
  const glm::vec3 sum = glm::normalize(direction) + n;
  return glm::length(sum) > 1e-6f ? glm::normalize(sum) : n;
}

void Turn(T_X_Bullet& slot, const glm::vec3& d) {
  if (slot.Mesh) slot.Mesh->SetDirection(d);
  if (slot.Head) slot.Head->SetDirection(d);
  if (slot.Sprite) slot.Sprite->SetDirection(d);
}

}  // namespace

T_Character_Hits CharacterHits;

bool StepDue(const T_X_Bullet& slot) { return slot.StepTimer.Sum >= slot.StepTimer.Period; }

glm::vec3 BulletPosition(const T_X_Bullet& slot) { return slot.Head ? slot.Head->AbsolutePosition() : glm::vec3(0); }

glm::vec3 BulletDirection(const T_X_Bullet& slot) {
  return slot.Head ? slot.Head->AbsoluteDirection() : glm::vec3(0, 0, 1);
}

glm::vec3 StepStart(const T_X_Bullet& slot) {
  return BulletPosition(slot) - BulletDirection(slot) * static_cast<float>(StepLength(slot));
}

void PlaceBullet(T_X_Bullet& slot, const glm::vec3& point) {
  if (slot.Head) slot.Head->SetAbsolutePosition(point);
  if (slot.Sprite) slot.Sprite->SetAbsolutePosition(point);
  if (slot.Mesh) slot.Mesh->SetAbsolutePosition(point);
}

void KillBullet(T_X_Bullet& slot) {
  CheckBlast(slot);  // first, so that a pellet running out of life bursts
  if (slot.Sprite) slot.Sprite->SetVisible(false);
  if (slot.Head) slot.Head->SetVisible(false);
  if (slot.Mesh) slot.Mesh->SetVisible(false);
  if (slot.Effect) slot.Effect->enabled = false;
  slot.Life = 0;
}

void HitLevelMesh(T_Nucleus_Bullets& pool, platform::FreeForm* mesh, double) {
  for (T_X_Bullet& slot : pool.Bullets) HitLevel(pool, slot, mesh);
}

void HitLevel(T_Nucleus_Bullets& pool, T_X_Bullet& slot, platform::FreeForm* mesh) {
  if (slot.Life > 0 && mesh && slot.Head && slot.Kind != SHOT_SPARK && StepDue(slot)) {
    const glm::vec3 dir = BulletDirection(slot);
    const auto hit = mesh->RayCast(BulletPosition(slot), dir);
    if (hit && glm::distance(StepStart(slot), hit->point) <= kReach * StepLength(slot)) {
      const glm::vec3 bounce = Bounce(dir, hit->normal);
      Turn(slot, bounce);
      LastHitPoint = glm::vec4(hit->point, 1.0f);
      switch (slot.Kind) {
        case SHOT_GRENADE:
          slot.Speed *= 0.22;
          break;
        case SHOT_BULLET:
          if (slot.Sprite) slot.Sprite->SetAbsolutePosition(hit->point);
          EmitSparks(pool, slot, mesh, hit->point, glm::normalize(hit->normal));
          if (glm::distance(bounce, glm::normalize(hit->normal)) <= kDeathCone) {
            KillBullet(slot);
          } else {  // ricochet
            slot.Speed *= 0.33;
            slot.Life = 2.0f;
          }
          break;
        case SHOT_FALLING:
          slot.Speed *= 0.66;
          break;
        case SHOT_PELLET:
          slot.Speed = 0;
          slot.Life = 0.1f;
          break;
        default:
          break;
      }
      slot.Speed *= 0.66;
      PlaceBullet(slot, hit->point);
      PlayRicochet(slot);
    }
  }
  CheckBlast(slot);  // every slot, every frame, hit or not
}

bool HitTarget(T_X_Bullet& slot, platform::Node* target, double, std::span<const T_Level_Mesh> level) {
  if (!target || !slot.Head || slot.Life <= 0 || slot.Kind == SHOT_SPARK || !StepDue(slot)) return false;
  const double length = StepLength(slot);
  // On the frame before a step the head has not moved yet, and the level is
  // tested along the stretch ahead of it, where the bullet is put onto the
  // wall it meets: characters are tested along that same stretch, else every
  // one between the head and the wall would be passed by.
  const glm::vec3 start = slot.StepTimer.Remaining > 0 ? BulletPosition(slot) : StepStart(slot);
  if (glm::distance(start, target->AbsolutePosition()) - length > kProximity) return false;
  const glm::vec3 dir = BulletDirection(slot);
  const auto hit = target->RayCast(start, dir);
  if (!hit) return false;
  const float reach = glm::distance(start, hit->point);
  if (reach > kReach * length) return false;
  // A wall nearer along the same stretch takes the shot. A bullet that has
  // just been put onto a wall starts on it: that face is behind it.
  if (LevelHitDistance(level, start + glm::normalize(dir) * kOffTheWall, dir, reach - kOffTheWall)) return false;
  CharacterHits.Last[CharacterHits.Count++ % CharacterHits.Last.size()] = {start, hit->point};

  Turn(slot, Bounce(dir, hit->normal));
  if (slot.Sprite) slot.Sprite->SetVisible(false);
  slot.Speed *= 0.22;
  if (slot.Kind == SHOT_PELLET) {
    // Stopped at the character: smoke and debris, but no burst (the sprite is hidden).
    slot.Speed = 0;
    slot.Life = 0.1f;
    PlaceBullet(slot, hit->point);
    slot.BlastTimer.Remaining = 0.79;
  }
  if (slot.Kind == SHOT_BULLET) KillBullet(slot);
  if (slot.Sprite) slot.Sprite->SetAbsolutePosition(hit->point);
  return true;
}

double HitDamage(T_Nucleus_Bullets& pool, platform::Node* target, std::string_view targetName, double frameTime,
                 std::span<const T_Level_Mesh> level) {
  // The last hitting slot in index order sets the damage.
  double damage = 0;
  for (T_X_Bullet& slot : pool.Bullets)
    if (HitTarget(slot, target, frameTime, level) && slot.Owner != targetName) damage = slot.Damage;
  return damage;
}
