// The level-check program itself on copies of the demo folder: damaged
// level scripts and archives each fail with the line that names them, and
// a folder made with a password of the designer's own passes with it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_support.h"
#include "../support/demo_data.h"
#include "platform/core/files.h"
#include "platform/core/process.h"

namespace {

namespace fs = std::filesystem;

using test_support::BinaryDir;

e2e::GameRun LevelCheck(const std::vector<std::string>& args) {
  std::vector<std::string> argv{(BinaryDir() / "tools" / "level-check").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = platform::RunProcess(argv, BinaryDir(), std::nullopt, 600);
  return {r.started ? r.exitCode : -1, r.output};
}

// Level 1's script as the demo folder has it.
std::vector<std::string> LevelOneScript(const fs::path& folder) {
  std::vector<std::string> lines;
  e2e::RepackArchive(folder / "Levels" / "1.7z", [&](const fs::path& files) {
    lines = platform::ReadTextLines((files / "1" / "Levels.Script").string());
  });
  return lines;
}

void PutLevelOneScript(const fs::path& folder, const std::vector<std::string>& lines) {
  e2e::RepackArchive(folder / "Levels" / "1.7z", [&](const fs::path& files) {
    platform::WriteTextLines((files / "1" / "Levels.Script").string(), lines);
  });
}

// The number of the first line whose action starts with verb, from 1.
size_t LineOf(const std::vector<std::string>& lines, const std::string& verb) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("|" + verb) != std::string::npos) return i + 1;
  return 0;
}

void SetAction(std::vector<std::string>& lines, size_t line, const std::string& action) {
  std::string& l = lines[line - 1];
  // number|x|y|z|size|radius|recharge|action|model|
  size_t begin = 0;
  for (int f = 0; f < 7; ++f) begin = l.find('|', begin) + 1;
  const size_t end = l.find('|', begin);
  l.replace(begin, end - begin, action);
}

}  // namespace

TEST(LevelCheckRun, EachDamagedScriptFailsWithItsLine) {
  const fs::path folder = e2e::FreshGameFolder("level_check_damaged");
  const std::vector<std::string> good = LevelOneScript(folder);
  ASSERT_GT(good.size(), 5u);
  const size_t exit = LineOf(good, "GameEnd>"), key = LineOf(good, "GameKey>");
  ASSERT_GT(exit, 0u);
  ASSERT_GT(key, 0u);
  const std::string script = "Levels\\1\\Levels.Script";
  struct Case {
    std::string name;
    std::function<void(std::vector<std::string>&)> damage;
    std::string line;  // the PROBLEM line's text after "LEVEL1: PROBLEM: "
  };
  const Case cases[] = {
      {"a bad number", [](auto& l) { l[2] = "3|12x|0|0|6|200|10|БАКСЫ>40>|m.3DS|"; },
       script + " line 3: '12x' is not a valid floating point value"},
      {"too few fields", [](auto& l) { l[4] = "5|1|2|"; }, script + " line 5: '' is not a valid floating point value"},
      {"a blank line after the last point", [](auto& l) { l.push_back(""); },
       script + " line " + std::to_string(good.size() + 1) + ": '' is not a valid floating point value"},
      {"more than 999 points",
       [](auto& l) {
         while (l.size() < 1200) l.push_back(l[1]);
       },
       script + " line 1000: only 999 points fit"},
      {"an exit to no level", [&](auto& l) { SetAction(l, exit, "GameEnd>1>"); },
       script + " line " + std::to_string(exit) + " «GameEnd>1>»: the exit leads to no level"},
      {"an exit to a level not listed", [&](auto& l) { SetAction(l, exit, "GameEnd>EVEL7>"); },
       script + " line " + std::to_string(exit) + " «GameEnd>EVEL7>»: the exit leads to no level"},
      {"a mine without its closing ;", [&](auto& l) { SetAction(l, key, "МИНАЛОВУШКА>0;1;0;0>"); },
       script + " line " + std::to_string(key) + " «МИНАЛОВУШКА>0;1;0;0>»: the mine's blast point is not x;y;z;w;"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good;
    c.damage(lines);
    PutLevelOneScript(folder, lines);
    const auto run = LevelCheck({folder.string(), "LEVEL1"});
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
    EXPECT_TRUE(run.Logged("LEVEL1: PROBLEM: " + c.line)) << c.name << "\n" << run.output;
    EXPECT_TRUE(run.Logged("LEVEL1: FAILS")) << c.name;
  }

  // An exit that names the level directly is sound.
  std::vector<std::string> lines = good;
  SetAction(lines, exit, "GameEnd>LEVEL2>");
  PutLevelOneScript(folder, lines);
  auto run = LevelCheck({folder.string(), "LEVEL1"});
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // The archive itself: gone, or something that is no archive file.
  fs::remove(folder / "Levels" / "1.7z");
  run = LevelCheck({folder.string(), "LEVEL1", "LEVEL2"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(run.Logged("LEVEL1: PROBLEM: cannot be loaded: the level archive Levels/1.7z is missing")) << run.output;
  EXPECT_TRUE(run.Logged("LEVEL2: can be finished")) << run.output;
  EXPECT_FALSE(run.Logged("LEVEL1: PROBLEM: no start point")) << run.output;
  fs::create_directory(folder / "Levels" / "1.7z");
  run = LevelCheck({folder.string(), "LEVEL1"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(run.Logged("LEVEL1: PROBLEM: cannot be loaded: the level archive Levels/1.7z cannot be read"))
      << run.output;
}

// The tools take the archive password as the game does: the environment or
// a password file.
TEST(LevelCheckRun, AFolderMadeWithADesignersPasswordIsCheckedWithIt) {
  const fs::path folder = fs::temp_directory_path() / ("level_check_password_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const fs::path passwordFile = folder.string() + ".password";
  platform::WriteTextLines(passwordFile.string(), {"my own word 42"});
  auto r = platform::RunProcess({(BinaryDir() / "tools" / "make-gamedata").string(), "--archive-password-file",
                                 passwordFile.string(), folder.string()},
                                BinaryDir(), std::nullopt, 0);
  ASSERT_TRUE(r.started && r.exitCode == 0) << r.output;

  auto run = LevelCheck({"--archive-password-file", passwordFile.string(), folder.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* level : {"LEVEL1", "LEVEL2", "LEVEL3"})
    EXPECT_TRUE(run.Logged(std::string(level) + ": can be finished")) << run.output;

  // The same password in the environment, as the game takes it.
  const std::string password = platform::ReadTextLines(passwordFile.string()).at(0);
  ::setenv("GAME_ARCHIVE_PASSWORD", password.c_str(), 1);
  run = LevelCheck({folder.string(), "LEVEL2"});
  ::unsetenv("GAME_ARCHIVE_PASSWORD");
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // The demo password does not open these archives.
  run = LevelCheck({folder.string(), "LEVEL2"});
  EXPECT_NE(run.exitCode, 0) << run.output;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::remove(passwordFile, ec);
}
