// Bullet flight: the visible sprite and mesh move every frame, the head moves
// in whole steps, and both are set back onto the head at each step.
#include <glm/geometric.hpp>

#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"
#include "shots/bullet_pool.h"

namespace {

constexpr double kFallPerSecond = 0.9;     // lowering of a falling direction's Y
constexpr double kSparkSlowing = 800.0;    // units/s lost per second
constexpr double kPelletSlowing = 200.0;

bool Falls(int kind) { return kind == SHOT_GRENADE || kind == SHOT_FALLING; }

// Bends a direction down; the node keeps its direction a unit vector.
void Lower(platform::Node* node, double amount) {
  if (!node) return;
  glm::vec3 d = node->Direction();
  d.y -= static_cast<float>(amount);
  if (glm::length(d) > 0.0f) node->SetDirection(glm::normalize(d));
}

}  // namespace

void FlyBullets(T_Nucleus_Bullets& pool, double stepPeriod, double frameTime) {
  for (T_X_Bullet& slot : pool.Bullets)
    if (slot.Life > 0) FlyBullet(slot, stepPeriod, frameTime);
}

void FlyBullet(T_X_Bullet& slot, double period, double dt) {
  if (!slot.Sprite || slot.Life <= 0) return;
  platform::Sprite& sprite = *slot.Sprite;

  sprite.Move(static_cast<float>(slot.Speed * dt));
  if (Falls(slot.Kind)) Lower(&sprite, kFallPerSecond * dt);
  if (slot.Kind == SHOT_PELLET) JitterDirection(slot, 2);

  if (slot.Mesh) {
    if (Falls(slot.Kind)) Lower(slot.Mesh, kFallPerSecond * dt);
    if (slot.Kind == SHOT_PELLET) JitterDirection(slot, 2);
    slot.Mesh->SetAbsolutePosition(sprite.AbsolutePosition());
  }

  if (TimerTickSum(slot.StepTimer, dt, period) == 0 && slot.Head) {
    const double step = slot.StepTimer.Sum;
    slot.Head->Move(static_cast<float>(slot.Speed * step));
    if (Falls(slot.Kind)) Lower(slot.Head, kFallPerSecond * step);
    if (slot.Kind == SHOT_PELLET) JitterDirection(slot, 2);
    const glm::vec3 at = slot.Head->AbsolutePosition();
    if (slot.Mesh) slot.Mesh->SetAbsolutePosition(at);
    sprite.SetAbsolutePosition(at);
  }

  if (slot.Kind == SHOT_SPARK && slot.Life > 0) {
    slot.Speed -= kSparkSlowing * dt;
    sprite.SetScale(slot.Life);
    Lower(slot.Head, kFallPerSecond * dt);
    Lower(slot.Mesh, kFallPerSecond * dt);
    Lower(&sprite, kFallPerSecond * dt);
  }
  if (slot.Kind == SHOT_PELLET) slot.Speed -= kPelletSlowing * dt;

  slot.Life -= static_cast<float>(dt);
  if (slot.Kind != SHOT_GRENADE && slot.Life <= 0) KillBullet(slot);
}
