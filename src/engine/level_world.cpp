// The level world: characters, hero and weapon. (Comes with the hero work.)
#include "engine/engine.h"
#include "engine/level_loading.h"

void LoadLevelWorld(T_GameEngine_01&) {}
