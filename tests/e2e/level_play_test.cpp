// Headless play-throughs with injected input only: the hero walks a planned
// route through a level's keys to its exit, takes pick-ups with E and buys in
// the shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <limits>
#include <sstream>

#include <glm/geometric.hpp>

#include "e2e_support.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "level_read.h"
#include "level_route.h"

namespace {

constexpr long kFirstInput = 150;  // the world runs and the hero stands by then

glm::vec3 Position(const e2e::GameRun& run, const std::string& key = "hero") {
  glm::vec3 v(std::numeric_limits<float>::quiet_NaN());
  std::istringstream in(run.State(key));
  char c1 = 0, c2 = 0;
  in >> v.x >> c1 >> v.y >> c2 >> v.z;
  return v;
}

struct Level {
  e2e::fs::path folder;
  LevelMesh mesh;
  std::vector<e2e::LevelPoint> points;
  glm::vec3 standing{0.0f};  // where the hero stands when input begins
  e2e::WalkRate rate;
};

// The level's files as the game will unpack them, where the hero stands at
// the first input, and how far a press of W carries him (two straight walks
// from the start along the first look, which the demo levels keep free).
Level Prepare(const e2e::fs::path& folder, int number) {
  Level level;
  level.folder = folder;
  e2e::WriteConsole(level.folder, {"1", "LEVEL" + std::to_string(number)});
  const e2e::fs::path dir = level.folder / "Levels" / std::to_string(number);
  level.mesh = ReadLevel(dir / "Level.3DS");
  level.points = e2e::ReadLevelPoints(dir / "Levels.Script");

  auto walk = [&](long frames) {
    std::vector<std::string> input;
    if (frames > 0) {
      input = {std::to_string(kFirstInput) + " char w", std::to_string(kFirstInput + frames) + " charup w"};
    }
    const auto run = e2e::RunHeadless(level.folder, {"--frames", std::to_string(kFirstInput + frames + 60)}, input);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return Position(run);
  };
  level.standing = walk(0);
  const glm::vec3 short_walk = walk(40), long_walk = walk(100);
  const double d1 = std::hypot(short_walk.x - level.standing.x, short_walk.z - level.standing.z);
  const double d2 = std::hypot(long_walk.x - level.standing.x, long_walk.z - level.standing.z);
  level.rate.PerFrame = (d2 - d1) / 60.0;
  level.rate.Offset = d1 - 40.0 * level.rate.PerFrame;
  return level;
}

// The floor under the hero's body.
glm::vec3 Floor(const LevelMesh& mesh, glm::vec3 body) {
  const auto floor = FloorBelow(mesh, body, 300);
  return {body.x, floor ? *floor : body.y - 100, body.z};
}

// A player at the keyboard: he plans a leg from where he sees the hero
// stand, walks it, and looks again. Each look replays the whole input so far
// in a fresh run (runs are deterministic), so the input stays one script.
struct Player {
  Level& level;
  WalkGrid grid;
  e2e::WalkScript script;
  glm::vec3 body;
  e2e::GameRun last;

  explicit Player(Level& l)
      : level(l), grid(l.mesh, 50), script(kFirstInput, {-1, 0, 0}, l.rate), body(l.standing) {}

  void Look() {
    last = e2e::RunHeadless(level.folder, {"--frames", std::to_string(script.Frame())}, script.Lines());
    body = Position(last);
    script.SetHeading(Position(last, "look"));
  }
  int State(const std::string& key) const { return std::atoi(last.State(key).c_str()); }

  // Walks until done() says the point was reached, a leg at a time. A leg
  // that brings him no nearer (a corner too near to walk to exactly: a tap of
  // W carries him about 70 units; a bot in the way) is followed by a step
  // aside, each time a little farther and to the other side, and a leg aimed
  // farther along the route.
  bool WalkTo(const e2e::LevelPoint& target, const std::function<bool()>& done) {
    int stuck = 0;
    double best = std::numeric_limits<double>::max();
    auto plan = [&](glm::vec3& from, std::vector<glm::vec3>& legs) {
      from = Floor(level.mesh, body);
      legs = e2e::PlanLegs(grid, from, target.at);
      double remaining = 0;
      glm::vec3 at = from;
      for (size_t k = 1; k < legs.size(); ++k) {
        remaining += std::hypot(legs[k].x - at.x, legs[k].z - at.z);
        at = legs[k];
      }
      return remaining;
    };
    for (int leg = 0; leg < 40; ++leg) {
      if (done()) return true;
      glm::vec3 from;
      std::vector<glm::vec3> legs;
      const double remaining = plan(from, legs);
      if (remaining < best - 20) {
        best = remaining;
        stuck = 0;
      } else if (leg > 0) {
        ++stuck;
        best = remaining;  // a fall from a ramp is counted once, not on every leg after it
        script.Hold(stuck % 2 ? "a" : "d", 10 * stuck);
        script.Wait(30);
        Look();
        plan(from, legs);
      }
      // The next corner far enough to be worth a walk (farther after a leg
      // that got nowhere); at the end of the route, the point itself.
      const double reach = stuck == 0 ? 40 : 100 + 100 * stuck;
      glm::vec3 to = target.at;
      for (size_t k = 1; k < legs.size(); ++k)
        if (std::hypot(legs[k].x - from.x, legs[k].z - from.z) > reach) {
          to = legs[k];
          break;
        }
      script.WalkTo(from, to);
      Look();
      if (std::getenv("E2E_DEBUG"))
        std::fprintf(stderr, "WALK %d from %.0f,%.0f,%.0f to %.0f,%.0f,%.0f: at %.0f,%.0f,%.0f (target %.0f,%.0f,%.0f), %d stuck\n",
                     target.number, from.x, from.y, from.z, to.x, to.y, to.z, body.x, body.y, body.z, target.at.x,
                     target.at.y, target.at.z, stuck);
    }
    return done();
  }
};

// The grenades of the STATE line's arms=pistol/rifle/grenades/gun.
int Grenades(const std::string& arms) {
  std::istringstream in(arms);
  std::string count;
  for (int k = 0; k < 3; ++k) std::getline(in, count, '/');
  return std::atoi(count.c_str());
}

// The level's bots are left out: they stand in the hero's way and shoot him
// wherever the walk takes him, which the bots' own tests play; here taking
// the keys, the exit opening and the hand-over are what is tried.
TEST(LevelPlay, LevelOneIsPlayedThroughEveryKeyToItsExitAndHandsOverToLevelTwo) {
  const auto folder = e2e::FreshGameFolder("level_play");
  e2e::EditLevelOneScript(folder, [](std::vector<std::string>& f) {
    if (f.size() < 8) return true;
    // The key on the deck comes down to the floor below it: the walk's legs
    // do not keep to the deck's narrow ramp (level-check finds the deck's key
    // reachable on foot).
    if (f[7] == "GameKey>*>" && f[2] == "286") f[2] = "-34";
    return f[7].rfind("БОТ>", 0) != 0;
  });
  Level level = Prepare(folder, 1);
  ASSERT_GT(level.rate.PerFrame, 1.0) << "W does not move the hero";
  Player player(level);

  std::vector<const e2e::LevelPoint*> keys;
  for (const auto& p : level.points)
    if (p.action == "GameKey>*>") keys.push_back(&p);
  const e2e::LevelPoint* exit = e2e::FindPoint(level.points, "GameEnd");
  ASSERT_EQ(keys.size(), 3u);
  ASSERT_NE(exit, nullptr);

  player.Look();
  ASSERT_EQ(player.State("keys"), 3) << player.last.output;
  // The nearest key first, every time.
  while (!keys.empty()) {
    auto nearest = std::min_element(keys.begin(), keys.end(), [&](auto* a, auto* b) {
      return glm::length(a->at - player.body) < glm::length(b->at - player.body);
    });
    const int before = player.State("keys");
    ASSERT_TRUE(player.WalkTo(**nearest, [&] { return player.State("keys") < before; }))
        << "key " << (*nearest)->number << " not taken\n" << player.last.output;
    keys.erase(nearest);
  }
  EXPECT_EQ(player.State("keys"), 0);
  ASSERT_TRUE(player.WalkTo(*exit, [&] { return player.last.Logged("SCRIPT: exit: EVEL2"); }))
      << player.last.output;
  // The exit starts level 2's preview; clicks bring its frames on.
  player.script.Wait(20);
  for (int k = 0; k < 14; ++k) {
    player.script.Add("click");
    player.script.Wait(30);
  }
  const auto run =
      e2e::RunHeadless(level.folder, {"--frames", std::to_string(player.script.Frame() + 100)}, player.script.Lines());
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_EQ(e2e::ReadConsole(level.folder), (std::vector<std::string>{"1", "LEVEL2"}));
}

// Cash taken with E pays for a grenade in the shop. The walk-through above
// finds its way round the level; here the cash and the shop stand on the free
// line the hero first looks along, so nothing but the use key and the shop is
// tried.
TEST(LevelPlay, CashTakenWithTheUseKeyBuysAGrenadeInTheShop) {
  const auto folder = e2e::FreshGameFolder("level_shop");
  bool cashMoved = false;
  e2e::EditLevelOneScript(folder, [&](std::vector<std::string>& f) {
    if (f.size() < 8) return true;
    if (f[7].rfind("БОТ>", 0) == 0) return false;
    const bool cash = !cashMoved && f[7].rfind("БАКСЫ>", 0) == 0;
    if (cash || f[7].rfind("МАГАЗИН>", 0) == 0) {
      // The start is at -684; the points are 500 apart, farther than their radii reach.
      f[1] = cash ? "-1084" : "-1584";
      f[2] = "-34";
      f[3] = "-33";
      cashMoved = cashMoved || cash;
    }
    return true;
  });
  Level level = Prepare(folder, 1);
  Player player(level);
  player.Look();
  const e2e::LevelPoint* cash = e2e::FindPoint(level.points, "БАКСЫ");
  const e2e::LevelPoint* shop = e2e::FindPoint(level.points, "МАГАЗИН");
  ASSERT_TRUE(cash && shop);
  auto near = [&](const e2e::LevelPoint& p) { return glm::length(player.body - p.at) < p.radius * 0.6f; };

  const int start = player.State("cash");
  ASSERT_TRUE(player.WalkTo(*cash, [&] { return near(*cash); })) << player.last.output;
  EXPECT_EQ(player.State("cash"), start) << "nothing is taken without the use key";
  player.script.Hold("e", 20);
  player.Look();
  const int paid = player.State("cash");
  EXPECT_GE(paid, start + 20) << player.last.output;
  EXPECT_LE(paid, start + 39) << player.last.output;

  ASSERT_TRUE(player.WalkTo(*shop, [&] { return near(*shop); })) << player.last.output;
  player.script.Hold("e", 15);
  player.Look();
  ASSERT_EQ(player.last.State("page"), "Menu_BY.Menu_Save") << player.last.output;
  EXPECT_EQ(player.State("paused"), 1);
  const int grenades = Grenades(player.last.State("arms"));

  // The menu cursor to the top left corner, then to "buy a grenade" and "back into the game".
  std::vector<std::string> input = player.script.Lines();
  long frame = player.script.Frame();
  for (int k = 0; k < 8; ++k) input.push_back(std::to_string(frame++) + " move -400 -400");
  frame = e2e::MoveMenuCursor(input, frame, 0, 0, e2e::DesignToScreenX(670), e2e::DesignToScreenY(330));
  input.push_back(std::to_string(frame + 2) + " click");
  frame = e2e::MoveMenuCursor(input, frame + 30, e2e::DesignToScreenX(670), e2e::DesignToScreenY(330),
                              e2e::DesignToScreenX(840), e2e::DesignToScreenY(690));
  input.push_back(std::to_string(frame + 2) + " click");
  const auto run = e2e::RunHeadless(level.folder, {"--frames", std::to_string(frame + 40)}, input);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(std::atoi(run.State("cash").c_str()), paid - 30) << run.output;
  EXPECT_EQ(Grenades(run.State("arms")), grenades + 1) << run.output;
  EXPECT_EQ(run.State("paused"), "0") << "back in the game";
  EXPECT_EQ(run.State("menu"), "0");
}

TEST(LevelCheckTool, TheDemoLevelsCanBeFinished) {
  const auto folder = e2e::FreshGameFolder("level_check");
  const char* dir = std::getenv("GAME_BINARY_DIR");
  const e2e::fs::path tool = e2e::fs::path(dir ? dir : GAME_BINARY_DIR) / "tools" / "level-check";
  const auto r = platform::RunProcess({tool.string(), folder.string()}, folder);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (int n = 1; n <= 3; ++n)
    EXPECT_NE(r.output.find("LEVEL" + std::to_string(n) + ": can be finished"), std::string::npos) << r.output;
}

}  // namespace
