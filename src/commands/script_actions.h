// What a script point does when the hero reaches it: keys, the exit, mine
// traps, pick-ups taken with the use key, and the shop.
#pragma once
#include <string_view>

struct T_GameEngine_01;

// Carries out the action of point number (a slot of ScriptPoints). True when
// the action was carried out (the caller then restarts the point's recharge).
bool RunScriptAction(T_GameEngine_01& engine, std::string_view action, int point);
// The use key: E, or У in the Russian layout.
bool UseKeyHeld();
