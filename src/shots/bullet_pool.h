// The ring of bullet slots through which every projectile flies.
#pragma once
#include <array>
#include <string>

#include "shell/timers.h"

namespace platform {
class Node;
class FreeForm;
}  // namespace platform

struct T_X_Bullet {
  std::string Owner;
  float Damage = 0;
  float Life = 0;
};

struct T_Nucleus_Bullets {
  int Current = 0;
  std::array<T_X_Bullet, 67> Slots{};
};

extern T_Nucleus_Bullets BulletPool;

void ClearBullets(T_Nucleus_Bullets& pool);
void FlyBullets(T_Nucleus_Bullets& pool, double stepPeriod, double frameTime);
void HitLevelMesh(T_Nucleus_Bullets& pool, platform::FreeForm* mesh, double frameTime);
// Whether the slot's last step hit the target.
bool HitTarget(T_X_Bullet& slot, platform::Node* target, double frameTime);
// Direct hits on one bot (by index into the engine's bots).
void HitBot(T_Nucleus_Bullets& pool, int botIndex, double frameTime);
