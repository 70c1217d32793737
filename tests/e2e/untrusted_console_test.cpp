// Starts on a hand-edited or damaged game folder: start commands the game does
// not know, a folder where a file should be, input scripts with extreme numbers.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e_support.h"

namespace {

// Writes the console's bytes as they are (the helper writes code page 1251).
void RawConsole(const e2e::fs::path& folder, const std::string& bytes) {
  std::ofstream(folder / "Console", std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(UntrustedStart, StartCommandsAreTrimmedReadAsUtf8OrReportedAndOpenTheMainMenu) {
  struct Case {
    const char* name;
    std::string console;
    const char* level;  // the level folder at the end, empty for the main menu
    const char* logged;
  };
  const Case cases[] = {
      {"trailing blank", "1\r\nLEVEL1 \r\n", "Levels\\1\\", "LEVEL: loaded Levels\\1\\Level.3DS"},
      {"UTF-8 main menu", "1\r\n\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x9D\xD0\x9E\xD0\x95 \xD0\x9C\xD0\x95\xD0\x9D\xD0\xAE\r\n",
       "", "MENU: page Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"},
      {"level not listed", "1\r\nLEVEL9\r\n", "",
       "START: Console line 2: unknown start command 'LEVEL9' (neither a level of M_Patch.Game nor the main menu): "
       "opening the main menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = e2e::FreshGameFolder("start");
    RawConsole(folder, c.console);
    const auto run = e2e::RunHeadless(folder, {"--frames", "30"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.Logged(c.logged)) << run.output;
    EXPECT_EQ(run.State("level"), c.level);
    EXPECT_EQ(run.State("menu"), c.level[0] ? "0" : "1") << run.output;
    EXPECT_EQ(run.State("ready"), "1");
  }
}

TEST(UntrustedStart, AFolderInPlaceOfTheConsoleIsReportedAndNothingStarts) {
  const auto folder = e2e::FreshGameFolder("consolefolder");
  e2e::fs::remove(folder / "Console");
  e2e::fs::create_directory(folder / "Console");
  const auto run = e2e::RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("START: cannot read the console file: Console: cannot read: it is a folder, not a file"))
      << run.output;
  EXPECT_EQ(run.State("ready"), "0");
}

TEST(UntrustedStart, InputScriptsWithExtremeNumbersAreRefused) {
  const auto folder = e2e::FreshGameFolder("extreme");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  for (const char* line : {"9223372036854775807 tap W", "3 move 2147483647 0", "5 move 0 -2147483648"}) {
    SCOPED_TRACE(line);
    const auto run = e2e::RunHeadless(folder, {"--frames", "5"}, {line});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(run.Logged("line 1: ")) << run.output;
    EXPECT_TRUE(run.Logged("out of range")) << run.output;
  }
}
