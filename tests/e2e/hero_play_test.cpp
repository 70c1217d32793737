// Headless games on the demo data: the hero walks and shoots in level 1.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

using e2e::RunHeadless;

namespace {

// The world runs from about frame 30 (start-up after 0.5 s at 0.02 s a frame).
constexpr long kPlaying = 60;

struct Vec3 {
  double x = NAN, y = NAN, z = NAN;
};

// "x,y,z" from a STATE field; NaN when the field is absent.
Vec3 Field(const e2e::GameRun& run, const std::string& key) {
  Vec3 v;
  std::istringstream in(run.State(key));
  char c1 = 0, c2 = 0;
  if (!(in >> v.x >> c1 >> v.y >> c2 >> v.z) || c1 != ',' || c2 != ',') return {};
  return v;
}

TEST(HeroPlay, HoldingFireWithTheRifleSpendsOneRoundPerInterval) {
  const auto folder = e2e::FreshGameFolder("hero_rifle");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  // Weapon 2, then the button held for 100 frames (2 s).
  const auto run = RunHeadless(folder, {"--frames", "200"},
                               {std::to_string(kPlaying) + " char 2", std::to_string(kPlaying + 2) + " charup 2",
                                std::to_string(kPlaying + 10) + " down MouseLeft",
                                std::to_string(kPlaying + 110) + " up MouseLeft"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.State("weapon"), "2") << run.output;
  // 0.1 s between shots: five frames of 0.02 s come a hair short of it in
  // single precision, so a shot every sixth frame, the first one a whole
  // interval after the press: 16 of the 50 rounds in 100 frames.
  EXPECT_EQ(run.State("ammo"), "34") << run.output;
}

TEST(HeroPlay, WalkingForwardForTwoSecondsMovesAlongTheLook) {
  const auto folder = e2e::FreshGameFolder("hero_walk");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const long end = kPlaying + 100 + 20;
  // The same seed puts the hero at the same start; one run stands, one walks.
  const auto stand = RunHeadless(folder, {"--frames", std::to_string(end)});
  ASSERT_EQ(stand.exitCode, 0) << stand.output;
  const Vec3 still = Field(stand, "hero");
  if (std::isnan(still.x)) GTEST_SKIP() << "the STATE line does not give the hero's position yet";
  const auto walk = RunHeadless(folder, {"--frames", std::to_string(end)},
                                {std::to_string(kPlaying) + " char w", std::to_string(kPlaying + 100) + " charup w"});
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  const Vec3 moved = Field(walk, "hero");
  const Vec3 look = Field(walk, "look");
  ASSERT_FALSE(std::isnan(look.x)) << walk.output;

  const double dx = moved.x - still.x, dz = moved.z - still.z;
  const double distance = std::hypot(dx, dz);
  // Walking tops out at 300 units a second; two seconds cover several hundred.
  EXPECT_GT(distance, 300.0) << walk.output;
  const double lookLength = std::hypot(look.x, look.z);
  ASSERT_GT(lookLength, 0.0);
  EXPECT_GT((dx * look.x + dz * look.z) / (distance * lookLength), 0.95) << "moved off the look direction";
  // Still standing on the floor, at the height of the standing hero.
  EXPECT_NEAR(moved.y, still.y, 30.0) << walk.output;
}

}  // namespace

TEST(HeroPlay, FiringRecordsWhereABulletMetTheLevel) {
  const auto folder = e2e::FreshGameFolder("hero_hit");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto run = RunHeadless(folder, {"--frames", std::to_string(kPlaying + 120)},
                               {std::to_string(kPlaying + 15) + " down MouseLeft", std::to_string(kPlaying + 65) + " up MouseLeft"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Vec3 hero = Field(run, "hero");
  const Vec3 hit = Field(run, "hit");
  ASSERT_FALSE(std::isnan(hit.x)) << run.output;
  ASSERT_FALSE(hit.x == 0 && hit.y == 0 && hit.z == 0) << "no hit recorded\n" << run.output;
  // Bullets ricochet, so the last contact can be a second wall: it lies
  // within the pistol's reach and inside the level's height.
  EXPECT_LT(std::hypot(hit.x - hero.x, hit.z - hero.z), 4000.0) << run.output;
  EXPECT_GT(hit.y, hero.y - 300) << run.output;
  EXPECT_LT(hit.y, hero.y + 600) << run.output;
}
