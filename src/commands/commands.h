// The command interpreter: every change of game state travels as one short
// text through RunCommand. Also the console file and the sound helpers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct T_GAME_PATCH;

// How the level command's last load went, for the level check.
struct T_Level_Load_Outcome {
  bool Loaded = false;
  std::string Error;          // why the level was not loaded
  std::string ScriptProblem;  // what stopped its script short (the points before it are loaded)
};
extern T_Level_Load_Outcome LastLevelLoad;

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
// Gives the game host (base/host.h) the commands and the answers of the
// floors below them; the loading screen is the main window's to give.
void ConnectGameHost();

// The level of the asset list that an exit's command leads to: the level
// choice «EVEL2» and the level name «LEVEL2» both give "LEVEL2". Empty when
// the command leads to no level the asset list has.
std::string ExitLevel(std::string_view command);
// Starts a level of the asset list as the menu's level choice does: its
// preview, then the hand-over to the next start, which loads it afresh.
void ChooseLevel(const std::string& level);
// Ends the game so that the next start loads level: the console file names
// it, and the main window closes with a restart.
void HandOver(const std::string& level);

// Writes lines 0 and 1 of the console memo, keeps the rest, saves "Console".
// A failed save (a full disk) is logged and leaves the old file whole; false then.
bool WriteConsole(const std::string& line0, const std::string& line1);

// The console file's lines: each in code page 1251, or UTF-8 when a modern
// editor saved it so; the run flag and the start command lose their trailing
// blanks. Throws LoadError when the file cannot be read.
std::vector<std::string> ReadConsoleFile(std::string_view path);
// The start command: line 2 of the console, empty when there is none.
std::string StartCommand(const std::vector<std::string>& lines);
// Whether a start command leads somewhere: a name of the asset list, the main
// menu or "ИГРАТЬ".
bool IsStartCommand(std::string_view command, const T_GAME_PATCH& assets);
// Runs the console's start command; one it does not know is logged and the
// main menu opens instead. Returns the command that ran.
std::string RunStartCommand(const std::vector<std::string>& lines);
