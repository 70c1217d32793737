/*
 * Puts each named global of the game back to what a fresh program start gives it, so tests and
 * benchmarks can run one game after another in a single process. Script points and shot pools are
 * emptied before Engine is replaced, since their records point into the level scene that the
 * engine holds.
 */
#include "commands/game_state.h"

#include <glm/vec4.hpp>

#include "base/object_sounds.h"
#include "base/player_settings.h"
#include "characters/bot_behaviour.h"
#include "characters/hero.h"
#include "commands/commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "scripts/script_points.h"
#include "shots/blasts.h"
#include "shots/bullet_pool.h"
#include "ui/menu.h"
#include "ui/settings_commands.h"

void ResetGameState() {
  ScriptPoints.fill(T_Script_point{});
  PointCount = 0;
  ModelStore = T_Script_point_Storage{};
  ScriptLoadProblem.clear();

  BulletPool = T_Nucleus_Bullets{};
  DebrisPool = T_Nucleus_Bullets{};
  LastHitPoint = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);  // as bullet_pool.cpp starts it
  CharacterHits = T_Character_Hits{};

  BotVoices = T_Bot_Voices{};
  MouseLookState = T_Mouse_Look_State{};

  Engine = T_GameEngine_01{};

  MenuMouse = T_Menu_Mouse{};
  WindowSizeChoices = UsualWindowSizes();  // as settings_commands.cpp starts it
  ResetSettingsInput();

  LastLoadLevel = T_Last_Load_Level{};
  LastLevelLoad = T_Level_Load_Outcome{};
  // Every callback of the main window is null again until the window sets them anew.
  CommandHost = T_CommandHost{};

  ObjectSoundLibrary = nullptr;
  PlayerSettings = T_Player_Settings{};
}
