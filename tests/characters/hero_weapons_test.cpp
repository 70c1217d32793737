// The hero's weapons: starting values, weapon keys, pacing by the fire timer
// and ammunition, the shots launched into the ring, and the hand model.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "character_files.h"
#include "characters/hero.h"
#include "commands/game_state.h"
#include "platform/core/files.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"
#include "shots/bullet_pool.h"

namespace {

using platform::Key;

// The ring is global and keeps pointers into the scene it launched into:
// every test starts and ends with an empty one.
class WeaponTest : public testing::Test {
 protected:
  void SetUp() override { ResetGameState(); }
  void TearDown() override { ResetGameState(); }
};

// Seeds the generator, builds the hero, then seeds it again with the same value so that the test's
// own Random calls repeat the draws Build made. This only matches if Build draws exactly these six
// numbers in this order: three speeds (slots 1, 2, 4), then three damages. Slot 3 draws nothing,
// so its damage 22 and speed 1200 are fixed.
TEST(WeaponStart, FixedValuesAndRandomDrawsInTheirOrder) {
  platform::SetFixedSeed(77);
  HeroWorld w;
  w.Build(nullptr);
  platform::SetFixedSeed(77);
  // Speeds of slots 1, 2, 4, then damages of slots 1, 2, 4.
  const int s1 = platform::Random(700), s2 = platform::Random(700), s4 = platform::Random(700);
  const int d1 = platform::Random(10), d2 = platform::Random(20), d4 = platform::Random(33);

  struct Row {
    float ammo, ammoMax, damage, speed, interval;
  };
  // Row 0 is an empty filler so that the index equals the slot number; slot 0 is never checked.
  // Example: if d1 comes out as 7, slot 1 must have damage 25 + 7 = 32.
  const Row expected[5] = {{},
                           {20, 40, 25.0f + d1, 5000.0f + s1, 0.4f},
                           {50, 120, 30.0f + d2, 4000.0f + s2, 0.1f},
                           {3, 10, 22, 1200, 1.0f},
                           {1, 15, 88.0f + d4, 4000.0f + s4, 0.7f}};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const T_Weapon_Slot& s = w.hero.Weapons[static_cast<size_t>(i)];
    EXPECT_EQ(s.Ammo, expected[i].ammo);
    EXPECT_EQ(s.AmmoMax, expected[i].ammoMax);
    EXPECT_EQ(s.Damage, expected[i].damage);
    EXPECT_EQ(s.BulletSpeed, expected[i].speed);
    EXPECT_FLOAT_EQ(s.FireInterval, expected[i].interval);
  }
}

// One key case: the keyboard layout given to HeldKeys, the keys held together, and the weapon
// expected after one step.
struct KeyCase {
  const char* layout;
  std::vector<Key> keys;
  int weapon;
};

// With no key the hero keeps the starting weapon 1, and D5 changes nothing. The "ru" cases show
// that the number keys work on either layout. With D3 and D2 held, 3 wins even though D3 was held
// first, so press order does not matter.
TEST(WeaponKeys, TheHighestHeldNumberWins) {
  const KeyCase cases[] = {
      {"us", {}, 1},           {"us", {Key::D2}, 2},          {"us", {Key::D3}, 3},
      {"ru", {Key::D4}, 4},    {"us", {Key::D1, Key::D4}, 4}, {"ru", {Key::D3, Key::D2}, 3},
      {"us", {Key::D5}, 1},
  };
  // Each case builds its own world so that CurrentWeapon starts from its default and not from the
  // previous case's choice.
  for (const KeyCase& c : cases) {
    HeroWorld w;
    w.Build(nullptr);
    HeldKeys held(c.layout);
    for (Key k : c.keys) held.Hold(k);
    HeroWeaponStep(w.hero, 0.02f);
    EXPECT_EQ(w.hero.CurrentWeapon, c.weapon) << c.layout << " with " << c.keys.size() << " keys";
  }
}

// One pacing case: a weapon, its ammunition, a fixed frame time, and the expected first shot frame
// and total shot count.
struct PaceCase {
  const char* name;
  int weapon;
  float ammo;
  float dt;
  int frames;      // frames the button is held
  int firstShot;   // frame (from 1) of the first shot
  int shots;       // shots in all
};

class WeaponPacing : public WeaponTest, public testing::WithParamInterface<PaceCase> {};

// Each frame compares the ammunition before and after the step. The first frame with a drop is the
// first shot, and the total spent gives the shot count.
TEST_P(WeaponPacing, ShotsFollowTheFireTimerUntilTheAmmunitionIsOut) {
  const PaceCase& c = GetParam();
  HeroWorld w;
  w.Build(nullptr);
  // Shots are launched into the ring under this scene node, so it must be set before the button
  // fires anything.
  BulletPool.WorldRoot = &w.link;
  w.hero.CurrentWeapon = c.weapon;
  w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo = c.ammo;
  HeldKeys held;
  held.Hold(Key::MouseLeft);
  // Zero means no shot has happened yet. It stays zero for the empty case, which expects firstShot
  // 0.
  int first = 0;
  for (int f = 1; f <= c.frames; ++f) {
    const float before = w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo;
    HeroWeaponStep(w.hero, c.dt);
    if (!first && w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo < before) first = f;
  }
  EXPECT_EQ(first, c.firstShot);
  EXPECT_EQ(c.ammo - w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo, static_cast<float>(c.shots));
  // Running dry must stop at zero rather than go negative, which the rifle_runs_dry case reaches.
  EXPECT_GE(w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo, 0.0f);
}

// Worked numbers at 0.03 s per frame. The rifle's 0.1 s interval needs 4 frames (0.12 s), so its
// shots fall on frames 4, 8, …, 40: ten in all. The pistol's 0.4 s needs 14 frames, so 42 frames
// give 3 shots. The grenade's 1.0 s needs 34 frames, and the pellets' 0.7 s needs 24. At 1/60 s
// the rifle needs 6 frames. With 0.5 s frames the pistol fires once per frame, never twice. With
// 50 rounds, 400 frames stop at 50 shots.
INSTANTIATE_TEST_SUITE_P(
    Weapons, WeaponPacing,
    testing::Values(
        // A shot comes a whole interval after the press, then one per interval
        // rounded up to whole frames.
        PaceCase{"rifle_60fps", WEAPON_RIFLE, 100, 1.0f / 60, 60, 6, 10},
        PaceCase{"rifle", WEAPON_RIFLE, 100, 0.03f, 40, 4, 10},
        PaceCase{"rifle_runs_dry", WEAPON_RIFLE, 50, 0.03f, 400, 4, 50},
        PaceCase{"pistol_not_at_once", WEAPON_PISTOL, 20, 0.03f, 42, 14, 3},
        PaceCase{"pistol_long_frames", WEAPON_PISTOL, 20, 0.5f, 3, 1, 3},
        PaceCase{"grenade", WEAPON_GRENADE, 3, 0.03f, 68, 34, 2},
        PaceCase{"pellets", WEAPON_PELLETS, 5, 0.03f, 48, 24, 2},
        PaceCase{"empty", WEAPON_RIFLE, 0, 0.03f, 40, 0, 0}),
    [](const testing::TestParamInfo<PaceCase>& i) { return std::string(i.param.name); });

// Three held frames make 0.09 s, short of the rifle's 0.1 s. After one released frame, three more
// held frames still fire nothing. Only the fourth consecutive held frame fires, taking the
// starting 50 rounds down to 49.
TEST_F(WeaponTest, ReleasingTheButtonStartsTheIntervalAgain) {
  HeroWorld w;
  w.Build(nullptr);
  BulletPool.WorldRoot = &w.link;
  w.hero.CurrentWeapon = WEAPON_RIFLE;
  HeldKeys held;
  auto hold = [&](int frames) {
    held.Hold(Key::MouseLeft);
    for (int f = 0; f < frames; ++f) HeroWeaponStep(w.hero, 0.03f);
  };
  hold(3);
  // Releasing every key, then stepping once, is what clears the fire timer. The release alone is
  // not checked.
  platform::ReleaseAllKeys();
  HeroWeaponStep(w.hero, 0.03f);
  EXPECT_EQ(w.hero.FireTimer.Remaining, 0);
  hold(3);
  EXPECT_EQ(w.hero.Weapons[WEAPON_RIFLE].Ammo, 50) << "six frames held, but never four in a row";
  hold(1);
  EXPECT_EQ(w.hero.Weapons[WEAPON_RIFLE].Ammo, 49);
}

// The game folder with hero files gives the actor named animations to check. With an empty pistol,
// the held button still sets Moving and plays "Fire", but the timer stays at zero. A grenade
// chosen while W is held makes HeroControl play "Granate002".
TEST_F(WeaponTest, WithNoAmmunitionTheButtonStillAnimatesAndMoves) {
  GameFolder game("no_ammo");
  game.AddHero();
  HeroWorld w;
  w.Build(&game);
  w.hero.Weapons[WEAPON_PISTOL].Ammo = 0;
  HeldKeys held;
  held.Hold(Key::MouseLeft);
  HeroWeaponStep(w.hero, 0.5f);
  EXPECT_TRUE(w.hero.Moving);
  EXPECT_EQ(w.hero.FireTimer.Remaining, 0) << "the timer is not ticked";
  EXPECT_EQ(w.hero.Actor->CurrentAnimation(), "Fire");
  w.hero.CurrentWeapon = WEAPON_GRENADE;
  held.Hold(Key::W);
  HeroControl(w.hero, 0.02f);
  EXPECT_EQ(w.hero.Actor->CurrentAnimation(), "Granate002");
}

// What one shot of each weapon puts into the ring.
struct ShotCase {
  const char* name;
  int weapon;
  // Pellets put 8 slots into the ring for one shot; the other weapons put in one.
  int slots;          // slots launched
  int kind;
  // Zero means the damage must equal the weapon's Damage exactly.
  float damageExtra;  // the damage lies in [Damage, Damage + this]
  float life;
  // Starting from 0.5 shows whether a shot changes it. Bullets and pellets set 2.0, while the
  // grenade leaves 0.5 as it was.
  double noise;       // ShotNoise afterwards (it was 0.5)
};

class WeaponShots : public WeaponTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(WeaponShots, LaunchIntoTheRingFromTheHead) {
  const ShotCase& c = GetParam();
  GameFolder game(std::string("shots_") + c.name);
  // A grenade throw loads this model from the current folder. Without it the throw launches
  // nothing, as AMissingGrenadeModelSpendsTheThrowAndGoesOn shows, so every case writes it before
  // switching folders.
  WriteWeapon3ds(game.Under("models\\Weapons\\Granate.3DS"), "grenade");
  platform::FolderGuard keep;
  platform::SetCurrentFolder(game.Root());
  HeroWorld w;
  w.Build(nullptr);
  BulletPool.WorldRoot = &w.link;
  w.hero.CurrentWeapon = c.weapon;
  w.hero.ShotNoise = 0.5;
  // Ammunition and damage are read after Build, because Build draws the damages at random.
  const float ammo = w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo;
  const float damage = w.hero.Weapons[static_cast<size_t>(c.weapon)].Damage;
  HeldKeys held;
  held.Hold(Key::MouseLeft);
  HeroWeaponStep(w.hero, 2.0f);  // one frame longer than any interval: one shot

  EXPECT_EQ(w.hero.Weapons[static_cast<size_t>(c.weapon)].Ammo, ammo - 1);
  EXPECT_DOUBLE_EQ(w.hero.ShotNoise, c.noise);
  int launched = 0;
  // A slot counts as launched only if its Owner is set. This relies on the fixture's reset leaving
  // every Owner empty.
  for (const T_X_Bullet& slot : BulletPool.Bullets) {
    if (slot.Owner.empty()) continue;
    ++launched;
    EXPECT_EQ(slot.Owner, "Player1");
    EXPECT_EQ(slot.Kind, c.kind);
    EXPECT_GE(slot.Damage, damage);
    EXPECT_LE(slot.Damage, damage + c.damageExtra);
    EXPECT_FLOAT_EQ(slot.Life, c.life);
    EXPECT_FLOAT_EQ(static_cast<float>(slot.Speed), w.hero.Weapons[static_cast<size_t>(c.weapon)].BulletSpeed);
    // Every launched slot must start within 0.001 units of the hero's head point.
    EXPECT_LT(glm::distance(BulletPosition(slot), w.hero.HeadPoint->AbsolutePosition()), 1e-3f);
  }
  EXPECT_EQ(launched, c.slots);
}

// Damage spreads are Damage to Damage + 4 for the pistol and up to Damage + 14 for the rifle;
// grenade and pellets carry exactly Damage. Lifetimes are 0.5, 1.0, 1.5 and 1.0 seconds.
INSTANTIATE_TEST_SUITE_P(Weapons, WeaponShots,
                         testing::Values(ShotCase{"pistol", WEAPON_PISTOL, 1, SHOT_BULLET, 4, 0.5f, 2.0},
                                         ShotCase{"rifle", WEAPON_RIFLE, 1, SHOT_BULLET, 14, 1.0f, 2.0},
                                         ShotCase{"grenade", WEAPON_GRENADE, 1, SHOT_GRENADE, 0, 1.5f, 0.5},
                                         ShotCase{"pellets", WEAPON_PELLETS, 8, SHOT_PELLET, 0, 1.0f, 2.0}),
                         [](const testing::TestParamInfo<ShotCase>& i) { return std::string(i.param.name); });

// The game folder has no grenade model. The throw must not throw an exception, still spends one of
// the 3 grenades, and leaves every ring slot with no life left, so nothing flies.
TEST_F(WeaponTest, AMissingGrenadeModelSpendsTheThrowAndGoesOn) {
  GameFolder game("grenade_missing");
  platform::FolderGuard keep;
  platform::SetCurrentFolder(game.Root());
  HeroWorld w;
  w.Build(nullptr);
  BulletPool.WorldRoot = &w.link;
  w.hero.CurrentWeapon = WEAPON_GRENADE;
  HeldKeys held;
  held.Hold(Key::MouseLeft);
  EXPECT_NO_THROW(HeroWeaponStep(w.hero, 2.0f));
  EXPECT_EQ(w.hero.Weapons[WEAPON_GRENADE].Ammo, 2);
  for (const T_X_Bullet& slot : BulletPool.Bullets) EXPECT_LE(slot.Life, 0.0f);
}

// Members are built in declaration order (game, keep, w) before SetUp runs, and destroyed in
// reverse. SetUp writes the hero and weapon files, switches into the folder, and only then builds
// the world, so the world loads from the written files.
class HandModel : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    game.AddHero();
    game.AddWeapons();
    platform::SetCurrentFolder(game.Root());
    w.Build(&game);
  }
  // The file the hand model was loaded from and its parts' texture.
  std::pair<std::string, std::string> Shown() const {
    // at(0) throws if the loaded mesh has no parts. The model's path is converted with SlashPath
    // before taking its filename, and only the base names of the model and texture are compared.
    const platform::Actor& m = *w.hero.WeaponModel;
    const std::string part = m.Mesh().parts.at(0).material;
    return {fs::path(platform::SlashPath(m.FileName())).filename().string(),
            fs::path(w.hero.WeaponMaterials->Find(part)->textureFile).filename().string()};
  }
  GameFolder game{"hand"};
  platform::FolderGuard keep;
  HeroWorld w;
};

TEST_F(HandModel, FollowsTheWeaponChoice) {
  struct Step {
    int weapon;
    const char* model;
    const char* texture;
  };
  const Step steps[] = {{1, "WeaponPistol.3DS", "gun_unw_.jpg"},
                        {2, "WeaponRifle.3DS", "gun_unw_.jpg"},
                        {4, "WeaponRifle2.3DS", "granate-red2.jpg"},
                        {2, "WeaponRifle.3DS", "gun_unw_.jpg"},
                        {3, "granate.3DS", "granate.jpg"}};
  for (const Step& s : steps) {
    w.hero.CurrentWeapon = s.weapon;
    HeroModelUpdate(w.hero);
    // ASSERT stops the loop here, so a null model is not dereferenced in Shown().
    ASSERT_NE(w.hero.WeaponModel, nullptr);
    EXPECT_EQ(Shown(), std::make_pair(std::string(s.model), std::string(s.texture))) << "weapon " << s.weapon;
    EXPECT_EQ(w.hero.ShownWeapon, s.weapon);
    EXPECT_TRUE(w.hero.WeaponModel->Visible());
    // Each model, however often it is swapped, hangs under the world root.
    EXPECT_EQ(w.hero.WeaponModel->Parent(), &w.root);
  }
}

// With the rifle file removed, choosing weapon 2 must not throw. ShownWeapon still becomes 2 and
// the model is hidden. Choosing weapon 1 again makes it visible.
TEST_F(HandModel, AMissingModelLeavesAnEmptyHandAndIsTriedOnce) {
  fs::remove(game.Under("Models\\Weapons\\WeaponRifle.3DS"));
  w.hero.CurrentWeapon = 1;
  HeroModelUpdate(w.hero);
  w.hero.CurrentWeapon = 2;
  EXPECT_NO_THROW(HeroModelUpdate(w.hero));
  EXPECT_EQ(w.hero.ShownWeapon, 2);
  EXPECT_FALSE(w.hero.WeaponModel->Visible());
  w.hero.CurrentWeapon = 1;
  HeroModelUpdate(w.hero);
  EXPECT_TRUE(w.hero.WeaponModel->Visible());
}

// The body is moved and turned first so that the bone matrix is not the identity. The calls then
// run in order: update the model, face the actor, attach the weapon. After that, the weapon's
// absolute matrix must equal the right hand bone's in every one of its 16 entries, to within
// 0.001.
TEST_F(HandModel, SitsOnTheRightHandBone) {
  w.hero.CurrentWeapon = 1;
  w.hero.Body->SetPosition(300, 150, -40);
  w.hero.Body->Turn(35);
  HeroModelUpdate(w.hero);
  FaceHeroModel(w.hero);
  AttachHeroWeapon(w.hero);
  const glm::mat4 hand = *w.hero.Actor->AbsoluteBoneMatrix("Bip01 R Hand");
  const glm::mat4 weapon = w.hero.WeaponModel->AbsoluteMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(weapon[c][r], hand[c][r], 1e-3f) << c << "," << r;
  // The hand bone sits 10 units along the model's own X, off the body.
  EXPECT_GT(glm::distance(glm::vec3(weapon[3]), w.hero.Actor->AbsolutePosition()), 9.0f);
}

}  // namespace
