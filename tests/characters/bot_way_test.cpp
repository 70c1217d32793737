// Bots in a walled room with a partition: sight stops at walls off the look,
// every bot near the hero is awake, moves and fires, a bot walking into a
// corner finds its way out, bots are placed on the floor and never beyond
// the level, and one that falls through it is taken out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "bot_fixture.h"
#include "platform/core/log.h"

namespace {

float Flat(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class BotRoom : public BotWorld {
 protected:
  void SetUp() override {
    BotWorld::SetUp();
    platform::MeshData mesh;
    // A 2000 x 2000 floor at y = 0, four walls 400 high round it, and a
    // partition across Z at z = 1000 from the west wall to x = 1000.
    Quad(mesh, {0, 0, 0}, {0, 0, 2000}, {2000, 0, 2000}, {2000, 0, 0});
    Quad(mesh, {0, 0, 0}, {2000, 0, 0}, {2000, 400, 0}, {0, 400, 0});
    Quad(mesh, {0, 0, 2000}, {0, 400, 2000}, {2000, 400, 2000}, {2000, 0, 2000});
    Quad(mesh, {0, 0, 0}, {0, 400, 0}, {0, 400, 2000}, {0, 0, 2000});
    Quad(mesh, {2000, 0, 0}, {2000, 0, 2000}, {2000, 400, 2000}, {2000, 400, 0});
    Quad(mesh, {0, 0, 1000}, {1000, 0, 1000}, {1000, 400, 1000}, {0, 400, 1000});
    mesh.parts.push_back({"room", 0, static_cast<std::uint32_t>(mesh.indices.size())});
    room = &link.AddChild<platform::FreeForm>("room");
    room->SetMesh(std::move(mesh));
    room->BuildOctree(4);
    Engine.LevelMeshes.push_back({1, room});
    Engine.LevelMeshCount = 1;
    manager.Static(*room);
    BuildWalkGrid(Engine, *room);
  }

  static void Quad(platform::MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (const glm::vec3& p : {a, b, c, d}) mesh.vertices.push_back({p, n, {0, 0}});
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + k);
  }

  // A bot of kind 2 whose body is put at `at`, looking along -X.
  int BotAt(const glm::vec3& at) {
    const int i = Spawn(2, at);
    Bot(i).Body->SetPosition(at);
    return i;
  }

  platform::FreeForm* room = nullptr;
};

TEST_F(BotRoom, AWallAsideFromTheLookHidesTheHero) {
  // The bot looks along -X, where the west wall is 1500 away; the hero stands
  // 900 away and 35 degrees aside, behind the partition or in the open.
  const glm::vec3 eye(1500, 105, 600);
  const float along = 900 * std::cos(glm::radians(35.0f)), aside = 900 * std::sin(glm::radians(35.0f));
  struct Case {
    const char* what;
    float side;  // +1: towards the partition
    bool sees;
  };
  const Case cases[] = {{"behind the partition", 1, false}, {"in the open", -1, true}};
  MakeHero({0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int i = BotAt(eye);
    PutHero(eye + glm::vec3(-along, 0, c.side * aside));
    BotThink(Engine, i, kDt);
    EXPECT_EQ(Bot(i).Sees, c.sees);
    Bot(i).Health = 0;  // out of the next case's way
    Bot(i).Body->SetPosition({-50000, 105, -50000});
  }
}

TEST_F(BotRoom, EveryBotNearTheHeroIsAwakeWalksAndFires) {
  // Five bots east of the hero, all looking at him from 900 to 1500 away:
  // only three are drawn in full, but all of them move and fire.
  MakeHero({200, 105, 1500});
  std::vector<int> bots;
  for (int k = 0; k < 5; ++k) bots.push_back(BotAt({1100.0f + 100.0f * k, 105, 1300.0f + 100.0f * k}));
  std::vector<glm::vec3> from;
  for (int i : bots) {
    Bot(i).Collider->active = false;  // as a spawned bot far from the hero would be
    from.push_back(BotPosition(Bot(i)));
  }
  for (int f = 0; f < 100; ++f) {
    UpdateBotDetail(Engine, 3, 1700.0f);
    Frame();
  }
  int full = 0;
  for (size_t k = 0; k < bots.size(); ++k) {
    SCOPED_TRACE(k);
    const T_Player_smd_Proxy& bot = Bot(bots[k]);
    full += bot.Model->Visible() ? 1 : 0;
    EXPECT_TRUE(bot.Collider->active) << "it blocks the hero";
    EXPECT_GT(Flat(BotPosition(bot), from[k]), 100.0f) << "it walks at the hero";
    int fired = 0;
    for (const auto& slot : BulletPool.Bullets) fired += slot.Owner == bot.Name ? 1 : 0;
    EXPECT_GT(fired, 0);
  }
  EXPECT_EQ(full, 3);
}

TEST_F(BotRoom, ABotWalkingIntoACornerFindsItsWayOut) {
  MakeHero({1500, 105, 1500});
  // Far out of sight: the bot wanders, straight on for its first 3 s.
  PutHero({30000, 105, 30000});
  const glm::vec3 corner(60, 105, 60);
  const int i = BotAt(corner);
  float farthest = 0;
  for (int f = 0; f < 100; ++f) {  // 2 s
    Frame();
    farthest = std::max(farthest, Flat(BotPosition(Bot(i)), corner));
  }
  EXPECT_GT(farthest, BOT_BODY_WIDTH) << "still in the corner after 2 s";
  EXPECT_GT(Bot(i).Health, 0);
}

TEST_F(BotRoom, BotsArePlacedOnTheFloorInsideTheLevel) {
  // The spawn keys' spots, a spot inside the partition and a level's point
  // hanging in the air: each bot stands over a place of the walk grid, inside
  // the room, and no two on one spot.
  const glm::vec3 spots[] = {{5000, 80, 5000}, {-2500, 60, 900}, {500, 100, 1000}, {1000, 900, 1000},
                             {1000, 100, 300},  {1000, 100, 300}};
  std::vector<glm::vec3> placed;
  for (const glm::vec3& spot : spots) {
    SCOPED_TRACE(::testing::Message() << spot.x << "," << spot.y << "," << spot.z);
    const glm::vec3 at = BotPosition(Bot(Spawn(1, spot)));
    EXPECT_GE(Engine.Walk->PlaceAt(at), 0) << "no floor under it";
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, 2000);
    EXPECT_GT(at.z, 0);
    EXPECT_LT(at.z, 2000);
    EXPECT_GT(std::abs(at.z - 1000), 40) << "inside the partition";
    for (const glm::vec3& other : placed) EXPECT_GE(glm::distance(at, other), BOT_BODY_WIDTH);
    placed.push_back(at);
  }
}

TEST_F(BotRoom, ABotFallenThroughTheLevelIsTakenOutWithoutLoot) {
  std::vector<std::string> log;
  platform::SetLogSink([&](std::string_view line) { log.emplace_back(line); });
  MakeHero({1500, 105, 1500});
  const int i = BotAt({1000, 105, 500});
  Bot(i).Body->SetPosition({1000, -900, 500});  // below the floor, not yet far
  Frame();
  EXPECT_GT(Bot(i).Health, 0);
  Bot(i).Body->SetPosition({1000, -1200, 500});
  for (int f = 0; f < 10; ++f) Frame();
  platform::SetLogSink(nullptr);
  EXPECT_EQ(Bot(i).Health, 0);
  EXPECT_TRUE(Bot(i).Dead);
  EXPECT_FALSE(Bot(i).Collider->active);
  EXPECT_EQ(PointsWith("БАКСЫ>1>"), 0) << "no loot down there";
  int told = 0;
  for (const std::string& line : log) told += line.find(Bot(i).Name + " fell out of the level") != std::string::npos;
  EXPECT_EQ(told, 1);
  // "~" brings it back onto the floor.
  BotRevive(Engine, i);
  EXPECT_GE(Engine.Walk->PlaceAt(BotPosition(Bot(i))), 0);
}

TEST_F(BotRoom, ABotThatHearsTheHeroBehindThePartitionWalksRoundIt) {
  // South of the partition, the hero firing north of it: the bot does not
  // walk into the partition towards the shots but round its east end, until
  // it sees him.
  MakeHero({400, 105, 1500});
  const int i = BotAt({400, 105, 600});
  float nearest = 1e9f;  // from the body's centre to the partition, short of its end
  int f = 0;
  for (; f < 400 && !Bot(i).Sees; ++f) {  // 8 s
    Engine.Hero.ShotNoise = 1;
    Frame();
    const glm::vec3 at = BotPosition(Bot(i));
    if (at.x < 900) nearest = std::min(nearest, std::abs(at.z - 1000));
  }
  EXPECT_TRUE(Bot(i).Sees) << "still behind the partition after 8 s";
  EXPECT_GT(BotPosition(Bot(i)).x, 1000.0f);
  EXPECT_GT(nearest, BOT_BODY_WIDTH) << "it walked into the partition";
}

}  // namespace
