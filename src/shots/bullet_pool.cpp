// Bullet ring. (Flight and hits come with the bullet work.)
#include "shots/bullet_pool.h"

T_Nucleus_Bullets BulletPool;

void ClearBullets(T_Nucleus_Bullets& pool) { pool.Current = 0; }
void FlyBullets(T_Nucleus_Bullets&, double, double) {}
void HitLevelMesh(T_Nucleus_Bullets&, platform::FreeForm*, double) {}
bool HitTarget(T_X_Bullet&, platform::Node*, double) { return false; }
void HitBot(T_Nucleus_Bullets&, int, double) {}
