// Bursts. (They come with the explosion work.)
#include "shots/blasts.h"

void UpdateBlasts(T_Nucleus_Bullets&, platform::Node*, platform::ParticleManager*, platform::ParticleManager*, float) {}
