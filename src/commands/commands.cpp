// RunCommand: the fixed vocabulary of commands, tested one after another.
#include "commands/commands.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "characters/bot_behaviour.h"
#include "ui/settings_commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "scripts/script_points.h"
#include "base/archives.h"
#include "base/fields.h"

T_CommandHost CommandHost;
T_Level_Load_Outcome LastLevelLoad;

namespace {

void LoadSceneStandard(const std::string& folder, const std::string& file) {
  LoadLevelScene(Engine, folder, file, true, false, 1.0f, 7);
}

void DeleteLevelFiles(const std::string& folder) {
  platform::DeleteFileIfPresent(folder + "Levels.Script");
  platform::DeleteFileIfPresent(folder + "Level.3DS");
}

void Purchase(const std::string& what) {
  T_Player_smd& hero = Engine.Hero;
  if (hero.Cash >= 30 && what == "3") {
    hero.Weapons[3].Ammo += 1;
    hero.Cash -= 30;
  }
  if (hero.Cash >= 500 && what == "4") {
    hero.Weapons[4].Ammo += 6;
    hero.Cash -= 500;
  }
  platform::SleepMs(300);
}

// Why a level's archive gave nothing, in the words a designer looks for.
std::string ArchiveTrouble(const std::filesystem::path& archive) {
  const std::string name = archive.lexically_normal().string();
  std::error_code ec;
  const auto status = std::filesystem::status(archive, ec);
  if (!std::filesystem::exists(status)) return "the level archive " + name + " is missing";
  if (!std::filesystem::is_regular_file(status)) return "the level archive " + name + " cannot be read: not a file";
  if (!std::ifstream(archive)) return "the level archive " + name + " cannot be read";
  return "the level archive " + name + " could not be unpacked (a wrong password or a broken archive)";
}

bool IsLevelChoice(std::string_view c) { return c.size() == 5 && c.substr(0, 4) == "EVEL" && c[4] >= '1' && c[4] <= '9'; }

// Loads a level's scene, materials and script from folder. fresh: the level
// comes from its archive (old leftovers deleted first, the unpacked files
// deleted again once loaded). Otherwise the files already in the folder are
// used as they are, and the archive only when they are absent. A load that
// fails puts the current folder back, tells the player once and lands in the
// main menu, so nothing after it (menu pages, weapon models) looks in the
// level's folder. False then.
bool LoadLevel(const std::string& folder, const std::string& file, bool fresh) {
  LastLevelLoad = {};
  // The level's files are deleted before and after unpacking: only ever
  // inside the game folder, whatever the asset list said.
  if (const std::string why = platform::GamePathProblem(folder + file); !why.empty()) {
    const std::string error = "path '" + platform::Printable(folder + file) + "' refused: " + why;
    platform::Log("ERROR", "level: " + error);
    LastLevelLoad.Error = error;
    platform::ReleaseAllKeys();
    platform::ShowMessage("Уровень не загружен: " + error, "Borvik");
    RunCommand("ГЛАВНОЕ МЕНЮ");
    return false;
  }
  const bool unpack = fresh || !platform::FileExists(folder + file);
  const T_Last_Load_Level before = LastLoadLevel;
  if (fresh) LastLoadLevel = {folder, file, folder + "Levels.Script"};
  std::string error;
  {
    // Whatever the archive held goes again when the load fails, however it
    // fails (a kill included: the next start removes it). A level that
    // loads keeps what it may still read (pictures are decoded when first
    // drawn); its scene and script go below.
    platform::UnpackedFiles unpacked;
    platform::FolderGuard guard;
    try {
      if (unpack) {
        DeleteLevelFiles(folder);
        if (!UnpackLevelArchive(folder, &unpacked)) throw std::runtime_error(ArchiveTrouble(LevelArchive(folder)));
      }
      LoadSceneStandard(folder, file);
      SetupLevelMaterials(Engine);
      // A script stopped short leaves the level with the points before the
      // bad line (the loader has told the player); the level check fails it.
      LoadScriptFile(Engine, folder + "Levels.Script");
      LastLevelLoad.ScriptProblem = ScriptLoadProblem;
      if (!ScriptLoadProblem.empty()) platform::Log("ERROR", "level " + folder + file + ": " + ScriptLoadProblem);
      unpacked.Keep();
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (unpack) DeleteLevelFiles(folder);
  if (error.empty()) {
    Engine.Menu.Active = false;
    LastLevelLoad.Loaded = true;
    return true;
  }
  LastLevelLoad.Error = error;
  LastLoadLevel = before;  // the level on screen is still the one before
  platform::Log("ERROR", "level " + folder + file + ": " + error);
  // A held mouse button would run the same menu item again on every frame.
  platform::ReleaseAllKeys();
  platform::ShowMessage("Уровень не загружен: " + error, "Borvik");
  RunCommand("ГЛАВНОЕ МЕНЮ");
  return false;
}

void LoadListedLevel(const std::string& path) {
  LoadLevel(AssetFolder(path), AssetFileName(path), true);
}

void Play() {
  // A start into the main menu made no world (catalogue, hero, weapons) yet.
  if (!Engine.Hero.Body && CommandHost.MakeWorld) CommandHost.MakeWorld();
  if (LoadLevel("Levels\\1\\", "Level.3DS", false)) Engine.Paused = false;
}

void Close(T_Exit_Kind kind) {
  if (CommandHost.CloseMainWindow) CommandHost.CloseMainWindow(kind);
}

}  // namespace

std::string ExitLevel(std::string_view command) {
  const std::string level = IsLevelChoice(command) ? "L" + std::string(command) : std::string(command);
  return !level.empty() && !FindAsset(Engine.Assets, level).empty() ? level : std::string();
}

void ChooseLevel(const std::string& name) {
  const std::string folder = AssetFolder(FindAsset(Engine.Assets, name));
  StartSplash(Engine.GameInterface, name);
  for (int k = 1; k <= 11; ++k)
    AddSplashFrame(Engine.GameInterface, folder + "0\\" + std::to_string(k) + "вид.jpg",
                   folder + "0\\т" + std::to_string(k) + ".JPG");
  RepeatLastSplashFrame(Engine.GameInterface);
}

void HandOver(const std::string& level) {
  WriteConsole("1", level);
  Close(T_Exit_Kind::Restart);
}

bool WriteConsole(const std::string& line0, const std::string& line1) {
  std::vector<std::string> fallback;
  std::vector<std::string>& memo = CommandHost.Memo ? *CommandHost.Memo : fallback;
  if (memo.size() < 2) memo.resize(2);
  memo[0] = line0;
  memo[1] = line1;
  try {
    platform::WriteTextLines("Console", memo);
    return true;
  } catch (const std::exception& e) {
    platform::Log("ERROR", std::string("cannot save the console file (the old one is kept): ") + e.what());
    return false;
  }
}

std::vector<std::string> ReadConsoleFile(std::string_view path) {
  std::vector<std::string> lines = platform::ReadTextLinesAnyCode(path);
  for (size_t i = 0; i < lines.size() && i < 2; ++i) {
    std::string& line = lines[i];
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 33) line.pop_back();
  }
  return lines;
}

std::string StartCommand(const std::vector<std::string>& lines) { return lines.size() > 1 ? lines[1] : std::string(); }

bool IsStartCommand(std::string_view command, const T_GAME_PATCH& assets) {
  return command == "ГЛАВНОЕ МЕНЮ" || command == "ИГРАТЬ" || !FindAsset(assets, command).empty();
}

std::string RunStartCommand(const std::vector<std::string>& lines) {
  std::string start = StartCommand(lines);
  if (!IsStartCommand(start, Engine.Assets)) {
    platform::Log("START", "Console line 2: unknown start command '" + start +
                               "' (neither a level of M_Patch.Game nor the main menu): opening the main menu");
    start = "ГЛАВНОЕ МЕНЮ";
  }
  RunCommand(start);
  return start;
}

void RunCommand(std::string_view commandView) {
  const std::string command(commandView);
  if (GetFieldBy(command, 1, '>') == "ПАТРОНЫ") Purchase(GetFieldBy(command, 2, '>'));
  if (command == "В=ИГРУ") {
    platform::SleepMs(300);
    SetPaused(Engine, false);
  }
  if (IsLevelChoice(command)) ChooseLevel("L" + command);
  if (const std::string path = FindAsset(Engine.Assets, command); !path.empty()) LoadListedLevel(path);
  if (command == "ReloadLevel") {
    if (LastLoadLevel.SceneFile.empty()) {
      platform::Log("ERROR", "ReloadLevel: no level has been loaded yet, so there is nothing to reload");
    } else {
      platform::FolderGuard guard;
      LoadSceneStandard(LastLoadLevel.LevelFolder, LastLoadLevel.SceneFile);
    }
  }
  if (command == "ГЛАВНОЕ МЕНЮ") {
    Engine.Paused = true;
    Engine.Menu.Active = true;
    LoadMenu(Engine.Menu, "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save");
  }
  if (command == "GameOver") {
    Engine.Paused = true;
    Engine.Menu.Active = true;
    LoadMenu(Engine.Menu, "GameOver.Menu_Save");
    if (CommandHost.MenuBackgroundOpaque) CommandHost.MenuBackgroundOpaque();
  }
  if (command == "ИГРАТЬ") {
    Play();
    RestartHero(Engine);  // after a game over: full health, starting weapons
  }
  if (command == "ЗАГРУЗКА") LoadMenu(Engine.Menu, "Menu_ЗАГРУЗКА.Menu_Save");
  if (command == "НАСТРОЙКИ") LoadMenu(Engine.Menu, "Menu_НАСТРОЙКИ.Menu_Save");
  if (command == "АВТОРЫ") LoadMenu(Engine.Menu, "Menu_Авторы.Menu_Save");
  if (command == "ВЫХОД") LoadMenu(Engine.Menu, "Menu_ВЫХОД.Menu_Save");
  if (command == "ВЫХОД=ДА") {
    WriteConsole("0", "Exit Game!");  // a failed save is reported; the game ends all the same
    Close(T_Exit_Kind::Exit);
  }
  if (command == "ReStart") Close(T_Exit_Kind::Restart);
  if (command == "ГРАФИКА") LoadMenu(Engine.Menu, "Menu_ГРАФИКА.Menu_Save");
  if (command == "ЗВУКИ") LoadMenu(Engine.Menu, "Menu_ЗВУКИ.Menu_Save");
  if (command == "УПРАВЛЕНИЕ") LoadMenu(Engine.Menu, "Menu_УПРАВЛЕНИЕ.Menu_Save");
  RunSettingsCommand(command);
}
