// The command interpreter: every change of game state travels as one short
// text through RunCommand. Also the console file and the sound helpers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Node;
}
struct T_Player_smd_Proxy;

struct T_Last_Load_Level {
  std::string LevelFolder;  // "Levels\1\"
  std::string SceneFile;    // "Level.3DS"
  std::string ScriptFile;   // LevelFolder + "Levels.Script"
};
extern T_Last_Load_Level LastLoadLevel;

// How the program ends. A restart hands over to the next start (scripts/play
// starts the game again); exit is the end of the game.
enum class T_Exit_Kind { None, Exit, Restart };

// What the commands need of the main window.
struct T_CommandHost {
  std::vector<std::string>* Memo = nullptr;  // the console file's lines
  // Resets and stops the cadencer, then closes the main window.
  void (*CloseMainWindow)(T_Exit_Kind kind) = nullptr;
  // Makes the menu background picture show black as black (after "GameOver").
  void (*MenuBackgroundOpaque)() = nullptr;
  // Makes the level world (catalogue, hero, weapons) behind the loading screen.
  void (*MakeWorld)() = nullptr;
};
extern T_CommandHost CommandHost;

void RunCommand(std::string_view command);

// Writes lines 0 and 1 of the console memo, keeps the rest, saves "Console".
void WriteConsole(const std::string& line0, const std::string& line1);

void PlayHeroSound(const std::string& name);
void PlayObjectSound(platform::Node* object, const std::string& name, float minDistance, float maxDistance);
void PlayBotSound(const T_Player_smd_Proxy& bot, const std::string& name, float minDistance, float maxDistance);
