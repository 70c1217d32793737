// The level check on small levels made here: a floor cut in two by a wall.
#include "level_check.h"

#include <gtest/gtest.h>

#include "commands/game_state.h"
#include "engine/engine.h"
#include "../../support/listed_levels.h"

#include <glm/geometric.hpp>

#include "../../support/level_solids.h"

namespace {

using test_support::Box;

// A 2000 x 2000 floor at height 0, and a wall from one side to the other at x = 500.
LevelMesh Room() {
  LevelMesh mesh;
  test_support::Floor(mesh, -1000, 1000);
  // The wall spans the whole z range of the floor and stands 400 high, above the 100-unit chest
  // line. Anything beyond x = 520 therefore cannot be reached from x < 480.
  Box(mesh, {480, 0, -1000}, {520, 400, 1000});
  return mesh;
}

// Radius 150, model "m.3DS" and modelFound = true, so only faults in position or action show up.
CheckedPoint Point(int n, glm::vec3 at, const std::string& action, float radius = 150) {
  return {n, at, radius, action, "m.3DS", true};
}

// Checks for a substring, so a test can look for a fragment of a message.
bool Says(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& p : lines)
    if (p.find(text) != std::string::npos) return true;
  return false;
}
bool Says(const LevelReport& r, const std::string& text) { return Says(r.problems, text); }

// The game's asset list with levels 1 to 3, as the demo folder has it.
class LevelCheckTest : public ::testing::Test {
 protected:
  // Levels 1 to 3 are listed, so an exit is sound only if it names one of these.
  void SetUp() override { Engine.Assets = ListedLevels({1, 2, 3}); }
  // Engine is global state, so it is reset to keep the asset list from carrying into the next
  // test.
  void TearDown() override { ResetGameState(); }
  static LevelReport Check(const std::vector<CheckedPoint>& points) { return CheckLevel(Room(), points, "s.Script"); }
};

TEST_F(LevelCheckTest, AFinishableLevelPasses) {
  // Points sit at y = 40 over the floor at 0. The bot at x = 800 is beyond the wall yet is
  // expected to cause no problem.
  const LevelReport r = Check({Point(1, {-500, 40, 0}, "GameStart>1>"), Point(2, {-800, 40, 600}, "GameKey>*>"),
                                            Point(3, {-200, 40, -700}, "GameEnd>EVEL2>"),
                                            Point(4, {300, 40, 0}, "МИНАЛОВУШКА>300;40;0;0;>"),
                                            Point(5, {800, 40, 0}, "БОТ>10>")});
  // gtest evaluates the streamed message only on failure, so front() is called only on a non-empty
  // vector.
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.facts[0], "5 points, 1 keys");
  EXPECT_EQ(r.facts[1], "start point -500,40,0");
}

TEST_F(LevelCheckTest, EveryFaultGetsItsLine) {
  CheckedPoint missing = Point(9, {-300, 40, 300}, "БАКСЫ>40>");
  missing.modelFound = false;
  missing.model = "models\\нет.3DS";
  // Each point carries one fault, and the line number in each message equals the point's n. The
  // key at x = 500 falls inside the wall's 480 to 520, the key at 800 lies past it, and the point
  // at y = -300 has only the floor above it.
  const LevelReport r =
      Check({Point(1, {-500, 40, 0}, "GameStart>1>"), Point(2, {500, 40, 0}, "GameKey>*>"),
                          Point(3, {800, 40, 0}, "GameKey>*>"), Point(4, {-200, 40, -700}, "GameEnd>EVEL2>"),
                          Point(5, {0, 40, 0}, "МИНАЛОВУШКА>1;2;x;0;>"), Point(6, {0, 40, 0}, "БОТ>12>"),
                          Point(7, {0, 40, 0}, "АПТЕКА>15>"), Point(8, {0, -300, 0}, "АПТЕЧКА>15>"), missing});
  EXPECT_TRUE(Says(r, "s.Script line 2 «GameKey>*>» at 500,40,0 stands inside a wall"));
  EXPECT_TRUE(Says(r, "s.Script line 3 «GameKey>*>» at 800,40,0 cannot be reached on foot from the start"));
  EXPECT_TRUE(Says(r, "s.Script line 5 «МИНАЛОВУШКА>1;2;x;0;>»: the mine's blast point is not x;y;z;w;"));
  EXPECT_TRUE(Says(r, "s.Script line 6 «БОТ>12>»: bot kind out of 0 to 10"));
  EXPECT_TRUE(Says(r, "s.Script line 7 «АПТЕКА>15>»: unknown action «АПТЕКА»"));
  EXPECT_TRUE(Says(r, "s.Script line 8 «АПТЕЧКА>15>» at 0,-300,0 has no floor under it"));
  EXPECT_TRUE(Says(r, "s.Script line 9 «БАКСЫ>40>»: marker model models\\нет.3DS not found"));
  EXPECT_FALSE(Says(r, "line 4")) << "the exit can be reached";
}

TEST_F(LevelCheckTest, ALevelWithoutStartOrExitFails) {
  const LevelReport r = Check({Point(1, {0, 40, 0}, "GameKey>*>")});
  EXPECT_TRUE(Says(r, "no start point"));
  EXPECT_TRUE(Says(r, "no exit"));
}

// An exit is sound only when the game's exit would start a level with it.
TEST_F(LevelCheckTest, AnExitMustLeadToAListedLevel) {
  struct Case {
    const char* exit;
    bool passes;
  } cases[] = {{"GameEnd>EVEL2>", true}, {"GameEnd>LEVEL3>", true}, {"GameEnd>1>", false},
               {"GameEnd>EVEL7>", false}, {"GameEnd>LEVEL7>", false}, {"GameEnd>>", false},
               {"GameEnd>ГЛАВНОЕ МЕНЮ>", false}};
  // Only EVEL2 and LEVEL3 name levels from SetUp's list. 7 is outside 1 to 3, and the other texts
  // name no listed level.
  for (const Case& c : cases) {
    const LevelReport r = Check({Point(1, {-500, 40, 0}, "GameStart>1>"), Point(2, {-800, 40, 600}, "GameKey>*>"),
                                 Point(3, {-200, 40, -700}, c.exit)});
    // Both checks are needed: no problems exactly when the exit passes, and the exit message
    // exactly when it fails.
    EXPECT_EQ(r.problems.empty(), c.passes) << c.exit;
    EXPECT_EQ(Says(r, "s.Script line 3 «" + std::string(c.exit) + "»: the exit leads to no level"), !c.passes)
        << c.exit;
  }
}

TEST_F(LevelCheckTest, TwoStartsAndNoKeysAreWarnedOf) {
  const LevelReport r = Check({Point(1, {-500, 40, 0}, "GameStart>1>"), Point(2, {-300, 40, 0}, "GameStart>1>"),
                               Point(3, {-200, 40, -700}, "GameEnd>EVEL2>")});
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_TRUE(Says(r.warnings, "s.Script line 2 «GameStart>1>»: a second start point (the first is line 1)"));
  EXPECT_TRUE(Says(r.warnings, "no keys"));
  // Two starts are a warning, not a problem, and the reported start is the second one's position.
  EXPECT_EQ(r.facts[1], "start point -300,40,0") << "the later start wins";
}

}  // namespace
