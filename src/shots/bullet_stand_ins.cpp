// Stand-ins for the blast code's bursts, sparks and ricochet sounds, so that
// bullets fly and hit without them. The blast code replaces this file.
#include "shots/bullet_pool.h"

void CheckBlast(T_X_Bullet&) {}
void EmitSparks(T_Nucleus_Bullets&, T_X_Bullet&, platform::FreeForm*, const glm::vec3&, const glm::vec3&) {}
void PlayRicochet(T_X_Bullet&) {}
