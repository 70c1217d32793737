// The level script file, the point table and the trigger pass.
#include <cmath>

#include "script_fixture.h"
#include "../support/listed_levels.h"

namespace {

using ScriptLoad = ScriptWorld;
using ScriptPass = ScriptWorld;

TEST_F(ScriptLoad, PointsFillSlotsFromOneAndTheStartMovesTheHeroOnce) {
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {10, 20, 30}, "GameStart>1>"), Line(2, {0, 0, 0}, "БАКСЫ>40>"),
                                     Line(3, {100, 0, 0}, "GameStart>1>"), Line(4, {0, 0, 0}, "GameKey>*>"),
                                     Line(5, {0, 0, 0}, "GameKey>*>")})));
  EXPECT_EQ(PointCount, 5);
  // Numbering starts at 1, so slot 0 keeps no sphere, and PointCount equals the highest number
  // used.
  EXPECT_EQ(ScriptPoints[0].Sphere, nullptr) << "slot 0 is never used";
  EXPECT_EQ(Engine.KeysLeft, 2);
  // The later start point wins; start points never fire.
  EXPECT_EQ(Engine.Hero.PendingPosition, glm::vec4(100, 0, 0, 0));
  EXPECT_FALSE(ScriptPoints[1].Active);
  EXPECT_FALSE(ScriptPoints[3].Active);
  EXPECT_TRUE(ScriptPoints[2].Active);
  EXPECT_EQ(ScriptPoints[2].Action, "БАКСЫ>40>");
  EXPECT_EQ(ScriptPoints[2].Model, "models\\marker.3DS");
  ASSERT_NE(ScriptPoints[2].Proxy, nullptr);
  // Markers start hidden after a load; the trigger pass shows them later, by distance.
  EXPECT_FALSE(ScriptPoints[2].Proxy->Visible());
  // Markers of one file share one mesh.
  EXPECT_EQ(ModelStore.Count, 1);
  EXPECT_EQ(ScriptPoints[2].Proxy->master, ScriptPoints[4].Proxy->master);
  EXPECT_TRUE(ScriptPoints[2].Proxy->master->HasMesh());

  // A point added after a load takes the next number after PointCount (here 6) and returns it.
  EXPECT_EQ(AddScriptPoint(Engine, {1, 2, 3, 0}, "АПТЕЧКА>1>", "models\\marker.3DS", 99999, 200, 6), 6);
  EXPECT_EQ(PointCount, 6);
}

TEST_F(ScriptLoad, ABadLineStopsTheLoadWithItsNumberAndKeepsTheLinesBefore) {
  EXPECT_FALSE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БАКСЫ>40>"), Line(2, {0, 0, 0}, "GameKey>*>"),
                                      "3|1|2|3|abc|200|10|АПТЕЧКА>15>|m.3DS|", Line(4, {0, 0, 0}, "БАКСЫ>40>")})));
  EXPECT_EQ(PointCount, 2);
  EXPECT_EQ(Engine.KeysLeft, 1);
  // The log gets two messages for one bad line: the fixed text ending with the line number, and
  // "file line n".
  EXPECT_EQ(Logged("Ошибки в скриптах(Шмуры)3"), 1) << "the message names the line";
  EXPECT_EQ(Logged("Levels.Script line 3"), 1);
}

// A missing file logs the same fixed text with 0 for a line number and returns false, but the
// table from the earlier load stays as it was.
TEST_F(ScriptLoad, AMissingFileChangesNothing) {
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "GameKey>*>"), Line(2, {0, 0, 0}, "БАКСЫ>40>")})));
  EXPECT_FALSE(LoadScriptFile(Engine, "none.Script"));
  EXPECT_EQ(Logged("Ошибки в скриптах(Шмуры)0"), 1);
  EXPECT_EQ(PointCount, 2);
  EXPECT_EQ(Engine.KeysLeft, 1);
}

TEST_F(ScriptLoad, ALongScriptStopsAtTheTablesBoundAndTheLevelStillLoads) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 1200; ++n) lines.push_back(Line(n, {float(n), 0, 0}, "БАКСЫ>40>"));
  EXPECT_TRUE(LoadScriptFile(Engine, Script(lines, "long.Script")));
  EXPECT_EQ(PointCount, SCRIPT_MAX_POINTS);
  EXPECT_EQ(Logged("long.Script line 1000: only 999 points fit"), 1);
  EXPECT_EQ(ScriptLoadProblem, "long.Script line 1000: only 999 points fit; the lines from here on are left out")
      << "the level check fails a level cut short";
  // Loot dropped into a full table is refused, not written past it.
  EXPECT_EQ(AddScriptPoint(Engine, {0, 0, 0, 0}, "БАКСЫ>1>", "models\\marker.3DS", 99999, 200, 6), 0);
  EXPECT_EQ(PointCount, SCRIPT_MAX_POINTS);
}

// Slots 3 to 5 of the first load must be cleared by the second load, not just left above the new
// PointCount; the hero at the origin shows marker 4 first, so its hiding proves the reset.
TEST_F(ScriptLoad, AShorterScriptLeavesNothingOfALongerOne) {
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БАКСЫ>40>"), Line(2, {0, 0, 0}, "БАКСЫ>40>"),
                                     Line(3, {0, 0, 0}, "БАКСЫ>40>"), Line(4, {0, 0, 0}, "БОТ>1>"),
                                     Line(5, {0, 0, 0}, "GameKey>*>")})));
  HeroAt({0, 0, 0});
  Run(0.5f);
  ASSERT_TRUE(ScriptPoints[4].Proxy->Visible());
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БАКСЫ>40>"), Line(2, {0, 0, 0}, "БАКСЫ>40>")})));
  EXPECT_EQ(PointCount, 2);
  for (int n : {3, 4, 5}) {
    const T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    EXPECT_FALSE(p.Proxy->Visible()) << n;
    EXPECT_FALSE(p.Active) << n;
    EXPECT_TRUE(p.Action.empty()) << n << ": an old bot point would still spawn";
  }
}

TEST_F(ScriptLoad, BadBotKindsAndMissingMarkersAreReportedOnce) {
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БОТ>x>"), Line(2, {0, 0, 0}, "БОТ>11>"),
                                     Line(3, {0, 0, 0}, "БОТ>10>"), Line(4, {0, 0, 0}, "БАКСЫ>1>", 200, 10, "no.3DS"),
                                     Line(5, {0, 0, 0}, "БАКСЫ>1>", 200, 10, "no.3DS")})));
  EXPECT_EQ(PointCount, 5) << "every line keeps its number";
  EXPECT_EQ(Logged("Levels.Script line 1: bot kind 'x'"), 1);
  EXPECT_EQ(Logged("Levels.Script line 2: bot kind '11'"), 1);
  EXPECT_EQ(Logged("line 3"), 0);
  EXPECT_FALSE(BotKindValid(ScriptPoints[1].Action));
  EXPECT_FALSE(BotKindValid(ScriptPoints[2].Action));
  EXPECT_TRUE(BotKindValid(ScriptPoints[3].Action));
  EXPECT_EQ(Logged("marker model no.3DS not found"), 1);
}

// The exit opens when the last key is taken, and fires once.
TEST_F(ScriptPass, TheExitIsLockedUntilEveryKeyIsTaken) {
  // Keys lie 5000 apart with a radius of 150, so the hero can take only one at a time; he starts
  // at kFar, out of reach of every point.
  Engine.Assets = ListedLevels({2});
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "GameKey>*>", 150, 1), Line(2, {5000, 0, 0}, "GameKey>*>", 150, 1),
                                     Line(3, {0, 0, 3000}, "GameEnd>LEVEL2>", 180, 5)})));
  // Each Run(0.5f) lasts more than two 0.2 s processing periods, so every point is processed at
  // least once in it.
  Run(0.5f);
  EXPECT_FALSE(ScriptPoints[3].Active);
  EXPECT_FALSE(ScriptPoints[3].Proxy->Visible());
  HeroAt({0, 0, 0});
  Run(0.5f);
  EXPECT_EQ(Engine.KeysLeft, 1);
  EXPECT_FALSE(ScriptPoints[1].Active);
  EXPECT_FALSE(ScriptPoints[1].Proxy->Visible()) << "a taken key disappears";
  HeroAt({5000, 0, 0});
  Run(0.5f);
  EXPECT_EQ(Engine.KeysLeft, 0);
  EXPECT_TRUE(ScriptPoints[3].Active);
  // Here the hero at (5000, 0, 0) is about 5831 units from the exit at (0, 0, 3000), beyond the
  // 3000 units that show other markers.
  EXPECT_TRUE(ScriptPoints[3].Proxy->Visible()) << "the open exit shows wherever the hero is";
  HeroAt({0, 0, 3000});
  Run(0.5f);
  EXPECT_EQ(Logged("SCRIPT: exit: "), 1);
  EXPECT_EQ(Engine.KeysLeft, 999);
  // Six seconds outlast the exit's recharge of 5, so a second exit message would show up if the
  // point were still active.
  Run(6.0f);
  EXPECT_EQ(Logged("SCRIPT: exit: "), 1) << "the exit fires once";
  EXPECT_FALSE(ScriptPoints[3].Proxy->Visible());
  Engine.Assets = T_GAME_PATCH{};
}

// Every point is processed about every 0.2 s whatever the frame time and the
// number of points, and its countdown runs down by the real time.
TEST_F(ScriptPass, EveryPointIsProcessedAndCountsDownInRealTime) {
  // Nine runs: three frame times by 21, 22 and 24 points, each over 3 s of frames.
  for (float dt : {0.02f, 1.0f / 60.0f, 0.05f})
    for (int count : {21, 22, 24}) {
      std::vector<std::string> lines;
      for (int n = 1; n <= count; ++n) lines.push_back(Line(n, {0, 0, 0}, "БАКСЫ>40>"));
      ASSERT_TRUE(LoadScriptFile(Engine, Script(lines)));
      Run(3.0f, dt);
      for (int n = 1; n <= count; ++n) {
        // Never fired (the hero is far away): the countdown is minus the
        // time processed, within a period of the 3 s (the first processing
        // also counts the phase a point was given to spread the work).
        const float c = ScriptPoints[static_cast<size_t>(n)].Countdown;
        // After 3 s the countdown lies between -2.75 and -3.2: the processed time may trail the
        // run by up to about one 0.2 s period, or run ahead by a phase offset.
        EXPECT_LE(c, -2.75f) << "dt " << dt << ", " << count << " points, point " << n;
        EXPECT_GE(c, -3.2f) << "dt " << dt << ", " << count << " points, point " << n;
      }
    }
}

// With the use key held on the point, 65 s of 60 fps frames (3900 frames) pay at about 0, 30 and
// 60 s, so there are exactly three payments.
TEST_F(ScriptPass, ARechargeOfThirtySecondsLastsThirtySeconds) {
  UseKey(true);
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БАКСЫ>40>", 200, 30)})));
  HeroAt({0, 0, 0});
  std::vector<float> paid;
  float cash = Engine.Hero.Cash;
  const float dt = 1.0f / 60.0f;
  for (int frame = 1; frame <= 60 * 65; ++frame) {
    UpdateScriptPoints(Engine, dt);
    // A change of cash marks a payment; the time is the frame number times dt.
    if (Engine.Hero.Cash != cash) paid.push_back(static_cast<float>(frame) * dt), cash = Engine.Hero.Cash;
  }
  ASSERT_EQ(paid.size(), 3u);
  // The 0.25 s tolerance allows for the 0.2 s processing period plus a frame.
  EXPECT_NEAR(paid[1] - paid[0], 30.0f, 0.25f);
  EXPECT_NEAR(paid[2] - paid[1], 30.0f, 0.25f);
}

// The hero is at (0, 0, 2500): points 1 and 2 are 2500 units away and show, while point 3 at x =
// 3001 is 3001 units away and stays hidden.
TEST_F(ScriptPass, MarkersShowNearTheHeroAndSpinWhileReady) {
  ASSERT_TRUE(LoadScriptFile(Engine, Script({Line(1, {0, 0, 0}, "БАКСЫ>40>"), Line(2, {0, 0, 5000}, "БАКСЫ>40>"),
                                     Line(3, {3001, 0, 2500}, "БАКСЫ>40>")})));
  HeroAt({0, 0, 2500});
  const glm::vec3 before = ScriptPoints[1].Proxy->Up();
  Run(0.5f);
  EXPECT_TRUE(ScriptPoints[1].Proxy->Visible());
  EXPECT_TRUE(ScriptPoints[2].Proxy->Visible());
  EXPECT_GT(glm::length(ScriptPoints[1].Proxy->Up() - before), 0.1f) << "the marker spins";
  EXPECT_FALSE(ScriptPoints[3].Proxy->Visible()) << "a marker beyond 3000 units stays hidden";
  // At (0, 0, -4000) point 2 is 9000 units away, yet it stays shown.
  HeroAt({0, 0, -4000});
  Run(0.5f);
  EXPECT_TRUE(ScriptPoints[2].Proxy->Visible()) << "a shown marker stays when the hero walks away";
  // At (2, 0, 2500) point 3 is 2999 units away, inside the 3000.
  HeroAt({2, 0, 2500});
  Run(0.5f);
  EXPECT_TRUE(ScriptPoints[3].Proxy->Visible()) << "and shows within 3000 units";
  for (int n : {1, 2, 3}) {
    // Only the proxy markers are shown; each point's sphere and sprite stay hidden.
    EXPECT_FALSE(ScriptPoints[static_cast<size_t>(n)].Sphere->Visible());
    EXPECT_FALSE(ScriptPoints[static_cast<size_t>(n)].Sprite->Visible());
  }
}

}  // namespace
