// The console file as people and full disks leave it: blanks, UTF-8, a save
// that fails, a reload before any level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/window/dialogs.h"

namespace fs = std::filesystem;

namespace {

// Holds the last exit kind handed to the close callback. SetUp sets it back to None before each
// test.
T_Exit_Kind closedAs = T_Exit_Kind::None;

class ConsoleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("console_file_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    saved_ = platform::CurrentFolder();
    platform::SetCurrentFolder(folder_);
    platform::SetDialogPolicy(platform::DialogAnswer::Ok);
    platform::SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    ResetGameState();
    closedAs = T_Exit_Kind::None;
    CommandHost.Memo = &memo_;
    CommandHost.CloseMainWindow = [](T_Exit_Kind kind) { closedAs = kind; };
  }
  void TearDown() override {
    ResetGameState();
    platform::SetLogSink({});
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved_);
    fs::remove_all(folder_);
  }
  // Writes the exact bytes in binary, so "\r\n" and code page bytes reach the file as given.
  void Raw(const std::string& bytes) { std::ofstream("Console", std::ios::binary | std::ios::trunc) << bytes; }
  // Counts log lines containing the text, so a message logged twice gives 2, not 1.
  size_t Count(const std::string& text) const {
    size_t n = 0;
    for (const auto& line : log_) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  fs::path folder_, saved_;
  std::vector<std::string> memo_{"1", "LEVEL1", "third line "};
  std::vector<std::string> log_;
};

}  // namespace

// Trailing blanks and tabs are removed only from the first two lines; the third keeps its blank.
// Code page 1251 bytes and UTF-8 with Cyrillic letters both read as the same UTF-8 text, while
// valid UTF-8 without Cyrillic letters is read as code page 1251.
TEST_F(ConsoleFile, LinesAreCp1251OrUtf8AndTheFirstTwoLoseTrailingBlanks) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"blanks", "1 \r\nLEVEL1 \t\r\nkept \r\n", {"1", "LEVEL1", "kept "}},
      {"code page 1251", "1\r\n\xC3\xCB\xC0\xC2\xCD\xCE\xC5 \xCC\xC5\xCD\xDE\r\n", {"1", "ГЛАВНОЕ МЕНЮ"}},
      {"UTF-8", "1\nГЛАВНОЕ МЕНЮ\n", {"1", "ГЛАВНОЕ МЕНЮ"}},
      // Valid UTF-8 without a Cyrillic letter stays code page 1251 (0xC2 0xA0 is "Вa0").
      {"UTF-8 without Cyrillic", "1\r\n\xC2\xA0\r\n", {"1", "В\xC2\xA0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Raw(c.bytes);
    EXPECT_EQ(ReadConsoleFile("Console"), c.lines);
  }
}

// Only level names in the asset list start a game, compared with case, plus "ГЛАВНОЕ МЕНЮ" and
// "ИГРАТЬ". Entry 0 is an empty filler. A console with only its first line gives no start command.
TEST_F(ConsoleFile, OnlyListedLevelsAndTheMainMenuStart) {
  Engine.Assets.Count = 2;
  Engine.Assets.Kinds = {TP_LEVELS, TP_LEVELS};
  Engine.Assets.Names = {"", "LEVEL1"};
  Engine.Assets.Paths = {"", "Levels\\1\\Level.3DS"};
  for (const char* ok : {"LEVEL1", "ГЛАВНОЕ МЕНЮ", "ИГРАТЬ"}) EXPECT_TRUE(IsStartCommand(ok, Engine.Assets)) << ok;
  for (const char* bad : {"LEVEL9", "", "Exit Game!", "level1", "ReloadLevel"})
    EXPECT_FALSE(IsStartCommand(bad, Engine.Assets)) << bad;
  EXPECT_EQ(StartCommand({"1"}), "");
}

// The exit still closes the window. The failure is logged exactly once, the old two lines survive,
// and a direct WriteConsole call reports false while the blocking folder remains.
TEST_F(ConsoleFile, AFailedSaveIsReportedOnceAndTheGameStillEnds) {
  platform::WriteTextLines("Console", {"1", "LEVEL2"});
  // Nothing can be written beside the console: the save fails as on a full disk.
  fs::create_directory("Console.tmp-" + std::to_string(::getpid()));
  RunCommand("ВЫХОД=ДА");
  EXPECT_EQ(closedAs, T_Exit_Kind::Exit);
  EXPECT_EQ(Count("cannot save the console file (the old one is kept): Console: "), 1u);
  EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"1", "LEVEL2"}));
  EXPECT_FALSE(WriteConsole("1", "LEVEL3"));
}

// "ReloadLevel" with nothing loaded logs this error once instead of reloading.
TEST_F(ConsoleFile, AReloadBeforeAnyLevelSaysSo) {
  RunCommand("ReloadLevel");
  EXPECT_EQ(Count("ERROR: ReloadLevel: no level has been loaded yet, so there is nothing to reload"), 1u);
}
