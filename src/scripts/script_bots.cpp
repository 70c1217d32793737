// The bot pass of the level script. (Spawning comes with the bots.)
#include "scripts/script_points.h"

void SpawnScriptBots() {}
