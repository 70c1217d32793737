// Bursts, area damage, smoke, sparks and ricochet sounds.
#pragma once

namespace platform {
class Node;
class ParticleManager;
}  // namespace platform
struct T_Nucleus_Bullets;

void UpdateBlasts(T_Nucleus_Bullets& pool, platform::Node* dynamicRoot, platform::ParticleManager* boom,
                  platform::ParticleManager* boomTrail, float dt);
