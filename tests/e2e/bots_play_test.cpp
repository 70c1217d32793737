// Headless games with bots on demo level 1: the level's bots shoot the hero,
// the hero shoots a bot dead and its loot appears, the hero dies and comes
// back from the game-over page, and a recorded play with bots replays to the
// same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"

using e2e::RunHeadless;

namespace {

// The world runs from about frame 30; the shadow question (and with it the
// level's bots) comes two seconds later.
constexpr long kPlaying = 60;
constexpr int kLevelBots = 7;     // the «БОТ» points of level 1
constexpr int kLevelPoints = 21;  // all its script points

int StateInt(const e2e::GameRun& run, const std::string& key) {
  const std::string v = run.State(key);
  try {
    return std::stoi(v);
  } catch (const std::exception&) {
    ADD_FAILURE() << "no number for " << key << ": " << v;
    return -9999;
  }
}

// The hero holds the rifle's trigger (the "z" cheat keeps him alive and
// loaded), looks a little down and turns round slowly.
std::vector<std::string> SweepWithTheRifle(long from, long to) {
  std::vector<std::string> input{std::to_string(kPlaying) + " char 2", std::to_string(kPlaying + 2) + " charup 2",
                                 std::to_string(kPlaying + 10) + " char z",
                                 std::to_string(from - 20) + " move 0 12", std::to_string(from) + " down MouseLeft"};
  for (long f = from + 1; f < to; f += 2) input.push_back(std::to_string(f) + " move 3 0");
  input.push_back(std::to_string(to) + " up MouseLeft");
  return input;
}

TEST(BotsPlay, TheLevelsBotsComeAndShootTheHero) {
  const auto folder = e2e::FreshGameFolder("bots_shoot");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto run = RunHeadless(folder, {"--frames", "1200", "--answer-dialogs", "ok"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StateInt(run, "bots"), kLevelBots) << run.output;
  EXPECT_EQ(StateInt(run, "alive"), kLevelBots);
  EXPECT_LT(StateInt(run, "health"), 100) << "no bot hit the hero\n" << run.output;
}

// Level 1 with three of its bots moved into the strip north of the
// warehouses; the hero stands still in the corridor between them, behind
// its north wall, or out in the strip with the bots. He fires one shot in
// the air once they are there, so that they turn to him. Walls stop their
// sight and their shots: behind the wall he loses nothing in 20 s; in the
// open the same bots wound him.
TEST(BotsPlay, CoverProtectsTheHeroAndTheOpenDoesNot) {
  struct Case {
    const char* what;
    float heroZ;  // in the demo plan's frame: the corridor runs at z -650 to -350
    bool hurt;
  };
  const Case cases[] = {{"cover", -500, false}, {"open", -850, true}};
  const float botsAt[3][2] = {{700, -1050}, {1000, -1100}, {1300, -1050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = e2e::FreshGameFolder(std::string("bots_cover_") + c.what);
    e2e::WriteConsole(folder, {"1", "LEVEL1"});
    // The script holds the plan's places moved by one offset: the start
    // point's (planned at 400, 40, 800) gives it.
    float dx = 0, dz = 0;
    int bots = 0;
    e2e::EditLevelOneScript(folder, [&](std::vector<std::string>& f) {
      if (f.size() < 9) return true;
      auto put = [&](float x, float z) {
        f[1] = std::to_string(static_cast<int>(std::lround(x + dx)));
        f[3] = std::to_string(static_cast<int>(std::lround(z + dz)));
      };
      if (f[7] == "GameStart>1>") {
        dx = std::stof(f[1]) - 400;
        dz = std::stof(f[3]) - 800;
        put(1000, c.heroZ);
      }
      if (f[7].rfind("БОТ>", 0) != 0) return true;
      if (bots == 3) return false;
      put(botsAt[bots][0], botsAt[bots][1]);
      ++bots;
      return true;
    });
    ASSERT_EQ(bots, 3);
    const auto run = RunHeadless(folder, {"--frames", "1200", "--answer-dialogs", "ok"}, {"160 click"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StateInt(run, "bots"), 3) << run.output;
    if (c.hurt) EXPECT_LT(StateInt(run, "health"), 100) << run.output;
    else EXPECT_EQ(StateInt(run, "health"), 100) << run.output;
  }
}

TEST(BotsPlay, DecliningShadowsStillBringsTheBots) {
  const auto folder = e2e::FreshGameFolder("bots_no_shadows");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto run = RunHeadless(folder, {"--frames", "300", "--answer-dialogs", "cancel"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(StateInt(run, "bots"), kLevelBots) << run.output;
}

TEST(BotsPlay, TheHeroShootsABotDeadAndItsLootAppears) {
  const auto folder = e2e::FreshGameFolder("bots_kill");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto run = RunHeadless(folder, {"--frames", "2600", "--answer-dialogs", "ok"}, SweepWithTheRifle(520, 2500));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_LT(StateInt(run, "alive"), kLevelBots) << run.output;
  // Every death runs its animation before the bot goes, and drops cash.
  const std::regex dead("BOTS: (BOT[0-9]+) is dead after falling ([0-9.]+) s and drops БАКСЫ>1>");
  int deaths = 0;
  for (std::sregex_iterator m(run.output.begin(), run.output.end(), dead), end; m != end; ++m) {
    ++deaths;
    EXPECT_TRUE(run.Logged("BOTS: " + (*m)[1].str() + " falls"));
    EXPECT_GT(std::stod((*m)[2].str()), 0.3) << "the death animation did not run";
  }
  EXPECT_EQ(deaths, kLevelBots - StateInt(run, "alive")) << run.output;
  EXPECT_GE(StateInt(run, "points"), kLevelPoints + deaths) << "the loot is a script point";
}

TEST(BotsPlay, TheHeroDiesTheGameOverPageShowsAndPlayBringsHimBack) {
  const auto folder = e2e::FreshGameFolder("bots_game_over");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  // Forty more bots from the "+" key make short work of him.
  const std::vector<std::string> spawn{std::to_string(kPlaying) + " char +", std::to_string(kPlaying + 40) + " charup +"};
  const auto dead = RunHeadless(folder, {"--frames", "900", "--answer-dialogs", "ok"}, spawn);
  ASSERT_EQ(dead.exitCode, 0) << dead.output;
  ASSERT_LE(StateInt(dead, "health"), 0) << dead.output;
  EXPECT_EQ(dead.State("page"), "GameOver.Menu_Save");
  EXPECT_EQ(dead.State("paused"), "1");
  EXPECT_EQ(dead.State("menu"), "1");

  // The same play, then "Играть снова" on the game-over page.
  std::vector<std::string> input = spawn;
  // The menu's cursor into the top left corner first, wherever it was.
  for (long f = 890; f < 900; ++f) input.push_back(std::to_string(f) + " move -600 -500");
  const long at = e2e::MoveMenuCursor(input, 900, 0, 0, e2e::DesignToScreenX(670), e2e::DesignToScreenY(490));
  input.push_back(std::to_string(at + 2) + " click");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto back = RunHeadless(folder, {"--frames", std::to_string(at + 12), "--answer-dialogs", "ok"}, input);
  ASSERT_EQ(back.exitCode, 0) << back.output;
  EXPECT_EQ(back.State("paused"), "0") << back.output;
  EXPECT_EQ(back.State("menu"), "0");
  EXPECT_GE(StateInt(back, "health"), 90) << "back with full health, not straight into another death";
  EXPECT_EQ(StateInt(back, "weapon"), 1);
  EXPECT_EQ(StateInt(back, "ammo"), 20) << "his starting pistol rounds";
}

TEST(BotsPlay, ARecordedPlayWithBotsReplaysToTheSameState) {
  const auto folder = e2e::FreshGameFolder("bots_record");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto recording = folder / "recorded.txt";
  std::vector<std::string> play = SweepWithTheRifle(300, 700);
  play.push_back(std::to_string(kPlaying + 120) + " char +");
  play.push_back(std::to_string(kPlaying + 130) + " charup +");
  play.push_back("760 char w");
  play.push_back("800 charup w");
  std::stable_sort(play.begin(), play.end(),
                   [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
  const auto first = RunHeadless(folder, {"--frames", "900", "--answer-dialogs", "ok", "--record", recording.string()}, play);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_GT(StateInt(first, "bots"), kLevelBots);

  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto again = RunHeadless(folder, {"--frames", "900", "--answer-dialogs", "ok", "--input", recording.string()});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  for (const char* key : {"hero", "look", "hit", "health", "ammo", "bots", "alive", "points"})
    EXPECT_EQ(again.State(key), first.State(key)) << key << "\n" << first.output << "\n" << again.output;
}

}  // namespace
