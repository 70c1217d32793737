// Where a level's exit leads, played: an exit to another level hands over
// to it as the menu's level choice does, and the next start has that
// level's bots and none of the old; an exit to no level stays open.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "platform/core/files.h"

namespace {

namespace fs = std::filesystem;

// Level 1 without its keys, its exit on the start point with this action.
void ExitAtTheStart(const fs::path& folder, const std::string& action) {
  std::vector<std::string> start;
  e2e::EditLevelOneScript(folder, [&](std::vector<std::string>& f) {
    if (f.size() >= 8 && f[7] == "GameStart>1>") start = f;
    return f.size() < 8 || f[7] != "GameKey>*>";
  });
  ASSERT_FALSE(start.empty());
  e2e::EditLevelOneScript(folder, [&](std::vector<std::string>& f) {
    if (f.size() >= 8 && f[7].rfind("GameEnd>", 0) == 0) {
      for (int i : {1, 2, 3}) f[static_cast<size_t>(i)] = start[static_cast<size_t>(i)];
      f[7] = action;
    }
    return true;
  });
}

int BotPoints(const fs::path& folder, int level) {
  int bots = 0;
  const std::string d = std::to_string(level);
  e2e::RepackArchive(folder / "Levels" / (d + ".7z"), [&](const fs::path& files) {
    for (const std::string& line : platform::ReadTextLines((files / d / "Levels.Script").string()))
      bots += line.find("|БОТ>") != std::string::npos ? 1 : 0;
  });
  return bots;
}

}  // namespace

TEST(LevelExit, TheExitTable) {
  struct Case {
    const char* action;
    bool leads;  // to level 2
  } cases[] = {{"GameEnd>EVEL2>", true}, {"GameEnd>LEVEL2>", true}, {"GameEnd>1>", false}, {"GameEnd>EVEL7>", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const auto folder = e2e::FreshGameFolder("level_exit");
    e2e::WriteConsole(folder, {"1", "LEVEL1"});
    ExitAtTheStart(folder, c.action);
    // Clicks bring the preview's frames on, one after another.
    std::vector<std::string> input;
    for (int f = 100; f < 100 + 14 * 30; f += 30) input.push_back(std::to_string(f) + " click");
    const auto run = e2e::RunHeadless(folder, {"--frames", c.leads ? "1200" : "300", "--answer-dialogs", "cancel"},
                                      input);
    if (!c.leads) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_TRUE(run.Logged("leads to no level of the asset list")) << run.output;
      EXPECT_EQ(run.State("keys"), "0") << "the exit stays open";
      EXPECT_EQ(run.State("level"), "Levels\\1\\");
      continue;
    }
    EXPECT_EQ(run.exitCode, 3) << run.output;  // handed over
    EXPECT_TRUE(run.Logged("SCRIPT: exit: ")) << run.output;
    EXPECT_FALSE(run.Logged("LEVEL: loaded Levels\\2\\")) << "level 2 comes with the next start";
    EXPECT_EQ(e2e::ReadConsole(folder), (std::vector<std::string>{"1", "LEVEL2"}));

    const auto next = e2e::RunHeadless(folder, {"--frames", "300", "--answer-dialogs", "cancel"});
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(next.State("level"), "Levels\\2\\");
    EXPECT_EQ(next.State("bots"), std::to_string(BotPoints(folder, 2))) << "level 2's bots, and only those";
  }
}
