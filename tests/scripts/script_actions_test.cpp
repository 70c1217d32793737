// What a script point does when it fires: keys, the exit, mine traps,
// pick-ups with and without the use key, and the shop.
#include "commands/script_actions.h"

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "../support/listed_levels.h"

#include "script_fixture.h"

namespace {

using ScriptActions = ScriptWorld;

struct ActionCase {
  const char* action;
  bool useKey;
  bool result;     // carried out
  bool stillOn;    // the point may fire again
  float health;    // hero's health afterwards (from 50, or 98 where noted): low and high bound
  float healthMax;
  float cash;      // from 10
  float cashMax;
};

TEST_F(ScriptActions, VerbsWithAndWithoutTheUseKey) {
  const ActionCase cases[] = {
      {"АПТЕЧКА>15>", false, false, true, 50, 50, 10, 10},
      {"АПТЕЧКА>15>", true, true, true, 57, 66, 10, 10},
      // A one-shot pick-up walked over without E stays for later.
      {"АПТЕЧКА>*>", false, false, true, 50, 50, 10, 10},
      {"АПТЕЧКА>*>", true, true, false, 57, 66, 10, 10},
      {"БАКСЫ>40>", false, false, true, 50, 50, 10, 10},
      {"БАКСЫ>40>", true, true, true, 50, 50, 30, 49},
      {"БОНУС>*>", true, true, false, 50, 50, 10, 10},
      // An unknown verb does nothing, but with E it reports done.
      {"ЧТО-ТО>1>", false, false, true, 50, 50, 10, 10},
      {"ЧТО-ТО>1>", true, true, true, 50, 50, 10, 10},
  };
  for (const ActionCase& c : cases) {
    Engine.Hero.Health = 50;
    Engine.Hero.Cash = 10;
    ScriptPoints[1].Active = true;
    UseKey(c.useKey);
    EXPECT_EQ(RunScriptAction(Engine, c.action, 1), c.result) << c.action << " key " << c.useKey;
    EXPECT_EQ(ScriptPoints[1].Active, c.stillOn) << c.action << " key " << c.useKey;
    EXPECT_GE(Engine.Hero.Health, c.health) << c.action;
    EXPECT_LE(Engine.Hero.Health, c.healthMax) << c.action;
    EXPECT_GE(Engine.Hero.Cash, c.cash) << c.action;
    EXPECT_LE(Engine.Hero.Cash, c.cashMax) << c.action;
  }
  EXPECT_EQ(Engine.Hero.Bonus, 1.0f);
}

TEST_F(ScriptActions, AMedKitHealsAtMostToAHundred) {
  UseKey(true);
  Engine.Hero.Health = 98;
  EXPECT_TRUE(RunScriptAction(Engine, "АПТЕЧКА>x>", 1));
  EXPECT_EQ(Engine.Hero.Health, 100.0f);
}

TEST_F(ScriptActions, AmmunitionFillsThePistolOnlyWhileTheWeaponInHandIsNotFull) {
  UseKey(true);
  struct Case {
    int current;
    float currentAmmo;
    float pistol, rifle, grenades, pellets;
  };
  // Every slot starts at 10 of 30 (the one in hand as given).
  for (const Case& c : {Case{3, 30, 10, 25, 30, 10}, Case{3, 40, 10, 25, 30, 10}, Case{1, 10, 15, 25, 10, 10},
                        Case{2, 25, 15, 30, 10, 10}, Case{4, 10, 15, 25, 10, 10}}) {
    for (int w = 1; w <= 4; ++w) Engine.Hero.Weapons[static_cast<size_t>(w)].Ammo = 10;
    Engine.Hero.CurrentWeapon = c.current;
    Engine.Hero.Weapons[static_cast<size_t>(c.current)].Ammo = c.currentAmmo;
    EXPECT_TRUE(RunScriptAction(Engine, "ПАТРОНЫ>*>", 1));
    const auto& w = Engine.Hero.Weapons;
    EXPECT_EQ(w[1].Ammo, c.pistol) << "in hand " << c.current;
    EXPECT_EQ(w[2].Ammo, c.rifle) << "in hand " << c.current;
    EXPECT_EQ(w[3].Ammo, c.grenades) << "in hand " << c.current << ": weapon 3 is clamped";
    EXPECT_EQ(w[4].Ammo, c.pellets) << "in hand " << c.current << ": weapon 4 is left alone";
  }
}

TEST_F(ScriptActions, KeysCountDownAndTheExitOpensOnlyThen) {
  Engine.Assets = ListedLevels({2});
  Engine.KeysLeft = 2;
  for (int n : {1, 2}) ScriptPoints[static_cast<size_t>(n)].Active = true;
  EXPECT_FALSE(RunScriptAction(Engine, "GameKey>*>", 1)) << "a key needs no use key, and reports nothing carried out";
  EXPECT_EQ(Engine.KeysLeft, 1);
  EXPECT_FALSE(ScriptPoints[1].Active);
  EXPECT_FALSE(RunScriptAction(Engine, "GameEnd>EVEL2>", 3)) << "locked while a key is left";
  EXPECT_FALSE(Engine.GameInterface.Splash.Running);
  RunScriptAction(Engine, "GameKey>*>", 2);
  EXPECT_EQ(Engine.KeysLeft, 0);
  EXPECT_TRUE(RunScriptAction(Engine, "GameEnd>EVEL2>", 3));
  EXPECT_EQ(Engine.KeysLeft, 999);
  Engine.Assets = T_GAME_PATCH{};
}

// Where an exit leads: a level choice and a level name both start the level
// as the menu's choice does (its preview, then the next start loads it, with
// its own bots); an exit to no level stays open and says so once.
TEST_F(ScriptActions, TheExitTable) {
  Engine.Assets = ListedLevels({1, 2});
  struct Case {
    const char* action;
    const char* level;  // the level handed to the next start; empty: none
  } cases[] = {
      {"GameEnd>EVEL2>", "LEVEL2"}, {"GameEnd>LEVEL2>", "LEVEL2"}, {"GameEnd>1>", ""},
      {"GameEnd>EVEL7>", ""},        {"GameEnd>LEVEL7>", ""},       {"GameEnd>>", ""},
  };
  for (const Case& c : cases) {
    log.clear();
    Engine.GameInterface = T_Game_Interface{};
    Engine.KeysLeft = 0;
    const std::string level = c.level;
    ScriptPoints[3] = T_Script_point{};
    ScriptPoints[3].Active = true;
    // An exit to nowhere is tried again at every processing.
    for (int k = 0; k < (level.empty() ? 3 : 1); ++k) EXPECT_EQ(RunScriptAction(Engine, c.action, 3), !level.empty()) << c.action;
    EXPECT_EQ(Engine.GameInterface.Splash.LevelName, level) << c.action;
    // The fixture's levels have no preview pictures: the hand-over comes at once.
    EXPECT_FALSE(Engine.GameInterface.Splash.Running) << c.action;
    EXPECT_EQ(platform::FileExists("Console"), !level.empty()) << c.action;
    if (!level.empty()) {
      EXPECT_EQ(platform::ReadTextLines("Console"), (std::vector<std::string>{"1", level}));
    }
    platform::DeleteFileIfPresent("Console");
    if (level.empty()) {
      EXPECT_EQ(Engine.KeysLeft, 0) << c.action << ": the exit stays open";
      EXPECT_EQ(Logged("leads to no level"), 1) << c.action;
    } else {
      EXPECT_EQ(Engine.KeysLeft, 999) << c.action;
      EXPECT_EQ(LastLoadLevel.LevelFolder, "") << c.action << ": nothing of the next level is loaded in this one";
    }
  }
  Engine.Assets = T_GAME_PATCH{};
}

TEST_F(ScriptActions, AMineTrapLaunchesAGrenadeUpFromItsPointWithoutTheUseKey) {
  EXPECT_TRUE(RunScriptAction(Engine, "МИНАЛОВУШКА>100;50;-300;0;>", 1));
  const T_X_Bullet& slot = BulletPool.Bullets[static_cast<size_t>(BulletPool.Current)];
  EXPECT_EQ(slot.Kind, SHOT_GRENADE);
  EXPECT_EQ(slot.Damage, 22);
  EXPECT_FLOAT_EQ(slot.Life, 0.4f);
  EXPECT_EQ(slot.Speed, 500);
  ASSERT_NE(slot.Head, nullptr);
  EXPECT_NEAR(glm::length(slot.Head->AbsolutePosition() - glm::vec3(100, 50, -300)), 0.0f, 0.01f);
  EXPECT_NEAR(slot.Head->AbsoluteDirection().y, 1.0f, 1e-4f);
}

TEST_F(ScriptActions, AMineWithABadVectorTakesNoSlotAndIsReportedOnce) {
  const int current = BulletPool.Current;
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(RunScriptAction(Engine, "МИНАЛОВУШКА>1;2;x;0;>", 4));
  EXPECT_EQ(BulletPool.Current, current);
  for (const auto& slot : BulletPool.Bullets) EXPECT_LE(slot.Life, 0.0f);
  EXPECT_EQ(Logged("point 4: mine trap"), 1);
}

TEST_F(ScriptActions, TheShopOpensItsPageAndPausesTheGame) {
  std::vector<std::string> page{"Menus\\магазин.jpg", "1024|768|", "1|ПАТРОНЫ>3>|480|300|860|360|"};
  platform::WriteTextLines("Menu_BY.Menu_Save", page);
  UseKey(false);
  EXPECT_FALSE(RunScriptAction(Engine, "МАГАЗИН>>", 1));
  EXPECT_FALSE(Engine.Paused);
  UseKey(true);
  EXPECT_TRUE(RunScriptAction(Engine, "МАГАЗИН>>", 1));
  EXPECT_TRUE(Engine.Paused);
  EXPECT_TRUE(Engine.Menu.Active);
  EXPECT_EQ(Engine.Menu.PageFile, "Menu_BY.Menu_Save");
}

}  // namespace
