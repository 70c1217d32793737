// Paths that a hostile asset list, console file, menu page, level script or
// test window gives: each refused with its file, line and path, and nothing
// in the folders beside the game folder read, written or deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/window/dialogs.h"
#include "scripts/script_points.h"
#include "editors/test_window.h"

namespace fs = std::filesystem;

namespace {

// Two victim folders sit beside the game folder, each holding files with the names a level uses. A
// link under Levels leads to the first one. Every test ends by checking that all four files still
// exist.
class HostilePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("hostile_paths_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // Creating the game folder's Levels/1 also creates root_ and game_ above it.
    fs::create_directories(game_ / "Levels" / "1");
    for (const fs::path& v : {victim_, victim2_}) {
      fs::create_directories(v);
      for (const char* f : {"Level.3DS", "Levels.Script"}) std::ofstream(v / f) << "keep me";
    }
    // This link makes "Levels\evil" look like it is inside the game folder while it resolves to
    // the victim.
    fs::create_directory_symlink(victim_, game_ / "Levels" / "evil");
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(game_);
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    platform::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    ResetGameState();
    CommandHost.Memo = &memo_;
  }
  void TearDown() override {
    ResetGameState();
    platform::SetLogSink({});
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(root_);
  }
  void Raw(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  void ExpectVictimsWhole() {
    for (const fs::path& v : {victim_, victim2_})
      for (const char* f : {"Level.3DS", "Levels.Script"}) EXPECT_TRUE(fs::exists(v / f)) << v / f;
  }
  size_t Count(const std::string& text) const {
    size_t n = 0;
    for (const auto& line : log_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  fs::path root_, saved_;
  // game_ repeats root_'s path formula because root_ is assigned only in SetUp, while game_ and
  // the victim folders are set when the fixture is built. Both must name the same folder.
  fs::path game_ = fs::temp_directory_path() / ("hostile_paths_" + std::to_string(::getpid())) / "game";
  // game_ is declared before these members, so it is already set when they use its parent path.
  fs::path victim_ = game_.parent_path() / "victim", victim2_ = game_.parent_path() / "victim2";
  std::vector<std::string> memo_{"1", "LEVEL2", ""};
  std::vector<std::string> log_;
};

// Turns an absolute path into backslashed form so the list also carries a Windows-style spelling
// of it.
std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace

TEST_F(HostilePaths, LevelPathsOutsideTheGameFolderDeleteNothing) {
  struct Case {
    std::string name, path, why;
  } cases[] = {
      {"LEVEL1", "..\\victim\\Level.3DS", "'..' leads out of the game folder"},
      {"LEVEL2", Backslashed(victim2_.string()) + "\\Level.3DS", "it is absolute"},
      {"LEVEL3", victim2_.string() + "/Level.3DS", "it is absolute"},
      {"LEVEL4", "D:\\victim\\Level.3DS", "it names a drive"},
      {"LEVEL5", "Levels\\evil\\Level.3DS", "a link leads out of the game folder"},
      {"LEVEL6", std::string("Levels\\1") + '\0' + "\\..\\..\\victim\\Level.3DS", "it holds a NUL byte"},
  };
  std::string list = "Уровни:|\r\n";
  for (const auto& c : cases) list += c.name + "|" + c.path + "|\r\n";
  Raw("M_Patch.Game", platform::Utf8ToCp1251(list));
  LoadAssetList(Engine.Assets, "M_Patch.Game");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Count("M_Patch.Game: line " + std::to_string(i + 2) + ": path '" + platform::Printable(c.path) +
                    "' refused: " + c.why),
              1u);
    EXPECT_EQ(FindAsset(Engine.Assets, c.name), "");
    RunCommand(c.name);
  }
  // The console names a refused level: the main menu opens instead.
  Raw("Console", "1\r\nLEVEL2\r\n");
  // The console names LEVEL2, which was refused, so the start falls back to the main menu.
  EXPECT_EQ(RunStartCommand(ReadConsoleFile("Console")), "ГЛАВНОЕ МЕНЮ");
  ExpectVictimsWhole();

  // The level command checks again, whatever put the path in the list.
  for (const auto& c : cases) {
    Engine.Assets.Count = 2;
    Engine.Assets.Kinds = {TP_LEVELS, TP_LEVELS};
    Engine.Assets.Names = {"", c.name};
    Engine.Assets.Paths = {"", c.path};
    log_.clear();
    RunCommand(c.name);
    EXPECT_EQ(Count("ERROR: level: path '" + platform::Printable(c.path) + "' refused: " + c.why), 1u) << c.name;
  }
  ExpectVictimsWhole();
}

// A menu page's picture, a script marker's model and the test window's folder plus file are each
// refused, with the file, line and field named where they have one.
TEST_F(HostilePaths, PagesScriptsAndTheTestWindowNameTheRefusedPath) {
  Raw("Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "..\\victim\\Level.3DS\r\n1024|768|\r\n0|ИГРАТЬ|0|0|10|10|\r\n");
  RunCommand("ГЛАВНОЕ МЕНЮ");
  EXPECT_EQ(Count("cannot read page Menu_ГЛАВНОЕ МЕНЮ.Menu_Save: line 1: picture: path '..\\victim\\Level.3DS' "
                  "refused: '..' leads out of the game folder"),
            1u);

  // The eighth field of the script line holds the victim's absolute model path.
  Raw("Levels/1/Levels.Script", "1|0|0|0|1|1|0|GameKey>*>|" + victim_.string() + "/Level.3DS|\r\n");
  LoadScriptFile(Engine, "Levels/1/Levels.Script");
  EXPECT_EQ(Count("Levels/1/Levels.Script line 1: marker model path '" + victim_.string() +
                  "/Level.3DS' refused: it is absolute"),
            1u);
  // The refused marker keeps no model.
  EXPECT_EQ(ScriptPoints[1].Model, "");

  T_TestWindow w;
  w.Folder = "..\\victim\\";
  w.File = "Level.3DS";
  EXPECT_FALSE(TestLoadScene(Engine, w));
  EXPECT_NE(w.Message.find("'..\\victim\\Level.3DS' refused: '..' leads out of the game folder"), std::string::npos)
      << w.Message;
  ExpectVictimsWhole();
}
