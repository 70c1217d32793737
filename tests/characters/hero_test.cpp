// The hero: creation, movement keys in both layouts, the model's facing,
// mouse look, the pending move, and a hero that does not exist yet.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/mat4x4.hpp>

#include "../platform/physics/test_level.h"
#include "character_files.h"
#include "characters/hero.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"
#include "platform/window/input.h"

namespace {

using platform::Key;

// Build with no game folder creates only the hero's objects, without a model or animations. The
// head point must come out at (11,350,-2), which is an offset of (1,100,-22) from the body at
// (10,250,20).
TEST(HeroCreate, StartingValuesAndBodyFrame) {
  HeroWorld w;
  w.Build(nullptr, {10, 250, 20, 0});
  const T_Player_smd& h = w.hero;
  EXPECT_EQ(h.Name, "Player1");
  EXPECT_EQ(h.Health, 100);
  EXPECT_EQ(h.Cash, 10);
  EXPECT_EQ(h.WalkAccel, 3000);
  EXPECT_EQ(h.RunAccel, 5500);
  EXPECT_EQ(h.Bonus, 0);
  EXPECT_EQ(h.CurrentWeapon, 1);
  EXPECT_EQ(h.Body->Parent(), &w.root);
  EXPECT_EQ(h.Actor->Parent(), &w.root) << "the model is the body's sibling";
  EXPECT_EQ(h.HeadPoint->Parent(), h.Body);
  EXPECT_EQ(h.RearPoint->Parent(), h.HeadPoint);
  EXPECT_EQ(glm::vec3(HeroPosition(h)), glm::vec3(10, 250, 20));
  EXPECT_EQ(w.camera.Parent(), h.RearPoint);
  EXPECT_EQ(w.camera.target, h.HeadPoint);
  ASSERT_NE(h.Collider, nullptr);
  EXPECT_EQ(h.Collider->size, glm::vec3(40, 100, 40));
  EXPECT_FLOAT_EQ(h.Collider->friction, 0.1f);
  EXPECT_FLOAT_EQ(h.Collider->bounceFactor, 0.1f);
  EXPECT_EQ(h.Collider->mode, platform::BodyMode::Slide);

  // The view runs from the rear point to the head: the body's -X, length 111.
  const glm::vec3 aim = HeroAimVector(h);
  EXPECT_NEAR(glm::length(aim), 111.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(glm::normalize(aim), glm::vec3(-1, 0, 0)), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(h.HeadPoint->AbsolutePosition(), glm::vec3(11, 350, -2)), 0.0f, 1e-3f);
}

// Calling CreateHero again keeps the same body and actor, so the root still has just two children.
// It still resets health and the ammo changed above, and moves the body to the new position.
TEST(HeroCreate, ASecondCreationReusesTheObjects) {
  HeroWorld w;
  w.Build(nullptr);
  const auto* body = w.hero.Body;
  const auto* actor = w.hero.Actor;
  w.hero.Health = 3;
  w.hero.Weapons[2].Ammo = 0;
  CreateHero(w.hero, w.root, {5, 6, 7, 0}, "Player1");
  EXPECT_EQ(w.hero.Body, body);
  EXPECT_EQ(w.hero.Actor, actor);
  EXPECT_EQ(w.root.ChildCount(), 2u);
  EXPECT_EQ(w.hero.Health, 100);
  EXPECT_EQ(w.hero.Weapons[2].Ammo, 50);
  EXPECT_EQ(w.hero.Body->Position(), glm::vec3(5, 6, 7));
}

// Besides the eight named animations there is slot 0, which makes nine. The model is turned so
// that its direction is +Y and its up is +X.
TEST(HeroModel, StandsUprightWithEightNamedAnimations) {
  GameFolder game("hero_model");
  game.AddHero();
  HeroWorld w;
  w.Build(&game);
  const platform::Actor& a = *w.hero.Actor;
  ASSERT_EQ(a.AnimationCount(), 9);
  const char* names[] = {"Stand", "run", "walk", "Death01", "Fire", "Granate002", "Use2", "Walk_Fire"};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(a.Animation(i).name, names[i - 1]);
  EXPECT_NEAR(glm::distance(a.Direction(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(a.Up(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(a.player.interval, 50);
  // The material library's texture path must be exactly the hero's folder.
  EXPECT_EQ(w.materials.texturePaths, game.Under("Models\\Players\\Hero").string());
}

// One frame of control with some keys held, in a layout.
struct MoveCase {
  const char* name;
  const char* layout;
  std::vector<Key> keys;
  // The body is never turned in these cases, so its frame matches the world frame, and the
  // reference body can be given this vector directly.
  glm::vec3 accel;  // expected, in the body's frame
  int animation;
  bool backward;
  int interval;
  bool moving;
};

class HeroMoves : public testing::TestWithParam<MoveCase> {};

// The probe copies the hero's size and friction and sits 10000 units away, so the two bodies
// cannot touch. It gets the expected acceleration by hand and steps with the hero, so the
// comparison holds without reproducing how the manager integrates.
TEST_P(HeroMoves, AccelerationAnimationAndPace) {
  const MoveCase& c = GetParam();
  GameFolder game(std::string("moves_") + c.name);
  game.AddHero();
  HeroWorld w;
  w.Build(&game);
  w.hero.Weapons[w.hero.CurrentWeapon].Ammo = 0;  // the fire button shoots nothing here
  // A second body far away, given the expected acceleration by hand.
  platform::DummyCube& probe = w.root.AddChild<platform::DummyCube>("probe");
  probe.SetPosition(10000, 200, 0);
  platform::DynamicBody& reference = w.manager.Dynamic(probe);
  reference.size = w.hero.Collider->size;
  reference.friction = w.hero.Collider->friction;

  HeldKeys held(c.layout);
  for (Key k : c.keys) held.Hold(k);
  HeroControl(w.hero, 0.02f);
  reference.AddAcceleration(c.accel);
  // Both bodies go through the same single 0.02 s step, so any difference in velocity can only
  // come from the accelerations given.
  w.manager.Step(0.02);

  const glm::vec3 v = w.hero.Collider->Velocity();
  const glm::vec3 expected = reference.Velocity();
  EXPECT_NEAR(glm::distance(v, expected), 0.0f, 1e-3f) << "velocity " << v.x << " " << v.y << " " << v.z;
  const platform::Actor& a = *w.hero.Actor;
  EXPECT_EQ(a.CurrentAnimation(), a.Animation(c.animation).name);
  EXPECT_EQ(a.player.mode == platform::AnimationMode::LoopBackward, c.backward);
  EXPECT_EQ(a.player.interval, c.interval);
  EXPECT_EQ(w.hero.Moving, c.moving);
}

// These match the walk and run accelerations that a new hero starts with.
const float W = 3000, R = 5500;
// Forward is -X, backward +X, A +Z and D -Z. The "ru" rows hold the same keys and expect the same
// results. The pace is 35 when walking and 50 when running or firing. W and S together cancel the
// push but still play the walk backwards and count as moving.
INSTANTIATE_TEST_SUITE_P(
    Keys, HeroMoves,
    testing::Values(
        MoveCase{"none", "us", {}, {0, 0, 0}, HERO_STAND, false, 35, false},
        MoveCase{"w", "us", {Key::W}, {-W, 0, 0}, HERO_WALK, false, 35, true},
        MoveCase{"ts", "ru", {Key::W}, {-W, 0, 0}, HERO_WALK, false, 35, true},
        MoveCase{"s", "us", {Key::S}, {W, 0, 0}, HERO_WALK, true, 35, true},
        MoveCase{"yi", "ru", {Key::S}, {W, 0, 0}, HERO_WALK, true, 35, true},
        MoveCase{"a", "us", {Key::A}, {0, 0, W}, HERO_WALK, false, 35, true},
        MoveCase{"ef", "ru", {Key::A}, {0, 0, W}, HERO_WALK, false, 35, true},
        MoveCase{"d", "us", {Key::D}, {0, 0, -W}, HERO_WALK, false, 35, true},
        MoveCase{"ve", "ru", {Key::D}, {0, 0, -W}, HERO_WALK, false, 35, true},
        MoveCase{"run_w", "us", {Key::Shift, Key::W}, {-R, 0, 0}, HERO_RUN, false, 50, true},
        MoveCase{"run_a", "ru", {Key::Shift, Key::A}, {0, 0, R}, HERO_RUN, false, 50, true},
        MoveCase{"run_d", "us", {Key::Shift, Key::D}, {0, 0, -R}, HERO_RUN, false, 50, true},
        // Running backward goes at walking pace, the walk played backwards.
        MoveCase{"run_s", "us", {Key::Shift, Key::S}, {W, 0, 0}, HERO_WALK, true, 50, true},
        MoveCase{"stand_run", "us", {Key::Shift}, {0, 0, 0}, HERO_STAND, false, 50, false},
        MoveCase{"w_and_s", "us", {Key::W, Key::S}, {0, 0, 0}, HERO_WALK, true, 35, true},
        MoveCase{"w_and_a", "us", {Key::W, Key::A}, {-W, 0, W}, HERO_WALK, false, 35, true},
        // The fire button shuts the movement keys out, except forward.
        MoveCase{"fire_s", "us", {Key::MouseLeft, Key::S}, {0, 0, 0}, HERO_FIRE, false, 50, true},
        MoveCase{"fire_w", "us", {Key::MouseLeft, Key::W}, {-W, 0, 0}, HERO_WALK_FIRE, false, 50, true},
        MoveCase{"fire_run_w", "ru", {Key::MouseLeft, Key::Shift, Key::W}, {-W, 0, 0}, HERO_WALK_FIRE, false, 50,
                 true}),
    [](const testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

// Right after Build the hero hangs in the air with no gravity, so the first Space press finds no
// ground to jump from.
TEST(HeroMoves, SpaceJumpsOnlyFromTheGround) {
  HeroWorld w;
  w.Build(nullptr);
  HeldKeys held;
  held.Hold(Key::Space);
  HeroControl(w.hero, 0.02f);
  EXPECT_FALSE(w.hero.Collider->Jumping()) << "in the air: no jump";

  // Landed on a floor, the same key jumps.
  physics_test::TestLevel floor;
  floor.Floor(0);
  floor.Build();
  w.manager.Static(floor.octree, glm::mat4(1.0f));
  w.manager.gravity = -800;
  // Keys are let go before the fall. The fall is capped at 200 steps of 0.02 s, which is 4
  // simulated seconds, so a missing floor fails the assertion instead of looping forever.
  platform::ReleaseAllKeys();
  for (int i = 0; i < 200 && !w.hero.Collider->OnGround(); ++i) w.Step(0.02f);
  ASSERT_TRUE(w.hero.Collider->OnGround());
  HeroControl(w.hero, 0.02f);
  EXPECT_FALSE(w.hero.Collider->Jumping()) << "no key: no jump";
  held.Hold(Key::Space);
  HeroControl(w.hero, 0.02f);
  EXPECT_TRUE(w.hero.Collider->Jumping());
}

// The angle (degrees, positive toward +Z, the hero's left) between the
// model's front and the view, both flattened.
float ModelTurn(const T_Player_smd& h) {
  const glm::vec3 front = -h.Actor->AbsoluteUp();  // the model faces its own -Y
  glm::vec3 view = HeroAimVector(h);
  view.y = 0;
  const glm::vec3 v = glm::normalize(view);
  return glm::degrees(std::atan2(glm::dot(glm::cross(v, front), glm::vec3(0, 1, 0)), glm::dot(v, front)));
}

struct FaceCase {
  const char* name;
  std::vector<Key> keys;
  float turn;
};

class HeroFacing : public testing::TestWithParam<FaceCase> {};

// The body is turned 30 degrees first, so following the view means something other than the
// starting pose.
TEST_P(HeroFacing, ModelFollowsTheViewAndTurnsIntoAStrafe) {
  const FaceCase& c = GetParam();
  GameFolder game(std::string("facing_") + c.name);
  game.AddHero();
  HeroWorld w;
  w.Build(&game);
  w.hero.Body->Turn(30);
  HeldKeys held;
  for (Key k : c.keys) held.Hold(k);
  // Twice: the turn into a strafe must not add up.
  FaceHeroModel(w.hero);
  FaceHeroModel(w.hero);
  EXPECT_NEAR(ModelTurn(w.hero), c.turn, 1e-3f);
  EXPECT_NEAR(w.hero.Actor->AbsoluteDirection().y, 1.0f, 1e-5f) << "the model stays upright";
}

// A strafe turns the model 77 degrees toward the side it moves to, and holding fire alongside the
// strafe cancels that turn.
INSTANTIATE_TEST_SUITE_P(Strafe, HeroFacing,
                         testing::Values(FaceCase{"ahead", {}, 0}, FaceCase{"left", {Key::A}, 77},
                                         FaceCase{"right", {Key::D}, -77},
                                         FaceCase{"left_firing", {Key::A, Key::MouseLeft}, 0}),
                         [](const testing::TestParamInfo<FaceCase>& i) { return std::string(i.param.name); });

// Holding W once sets a facing. A later frame with no key held must leave the model's local up
// unchanged, even after the body has turned 45 degrees.
TEST(HeroFacing, StandingStillKeepsTheLastFacing) {
  HeroWorld w;
  w.Build(nullptr);
  HeldKeys held;
  held.Hold(Key::W);
  HeroControl(w.hero, 0.02f);
  const glm::vec3 up = w.hero.Actor->Up();
  platform::ReleaseAllKeys();
  w.hero.Body->Turn(45);
  HeroControl(w.hero, 0.02f);
  EXPECT_EQ(w.hero.Actor->Up(), up);
}

struct LookCase {
  const char* name;
  int dx, dy;          // cursor motion from the centre, pixels
  float startRoll;     // the head's roll before
  float turn, roll;    // expected body turn and head roll after
};

class HeroMouseLook : public testing::TestWithParam<LookCase> {};

// The cursor bounds of 4000 keep every offset in the table inside the screen. MouseLookState
// starts at the centre, so only this frame's motion counts.
TEST_P(HeroMouseLook, TurnsTheBodyAndTiltsTheHeadWithinLimits) {
  const LookCase& c = GetParam();
  HeroWorld w;
  w.Build(nullptr);
  platform::SetCursorBounds(4000, 4000);
  w.hero.HeadPoint->SetRollAngle(c.startRoll);
  MouseLookState = {1000, 1000};
  platform::SetCursorPos(1000 + c.dx, 1000 + c.dy);
  MouseLook(w.hero, 1000, 1000, 6);
  EXPECT_NEAR(w.hero.Body->TurnAngle(), c.turn, 1e-4f);
  EXPECT_NEAR(w.hero.HeadPoint->RollAngle(), c.roll, 1e-4f);
  // The cursor is back in the centre and the next frame measures from there.
  EXPECT_EQ(platform::CursorPos().x, 1000);
  EXPECT_EQ(MouseLookState.LastX, 1000);
  EXPECT_EQ(MouseLookState.LastY, 1000);
}

// The table's numbers fit 6 pixels per degree. For example, 600 px gives 100, 60 px from 5 gives
// 15, and -6 px from 70 gives 69. The head roll is clamped to 70 downward (60+20 stops at 70) and
// -60 upward.
INSTANTIATE_TEST_SUITE_P(
    Cursor, HeroMouseLook,
    testing::Values(LookCase{"still", 0, 0, 0, 0, 0}, LookCase{"right_600", 600, 0, 0, 100, 0},
                    LookCase{"left_3", -3, 0, 0, -0.5f, 0}, LookCase{"down_60", 0, 60, 5, 0, 15},
                    LookCase{"down_past_70", 0, 120, 60, 0, 70}, LookCase{"up_past_60", 0, -600, 0, 0, -60},
                    LookCase{"up_from_limit", 0, -6, 70, 0, 69}),
    [](const testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

TEST(HeroMouseLook, ADownwardTiltRaisesTheCameraAndLooksDown) {
  HeroWorld w;
  w.Build(nullptr);
  platform::SetCursorBounds(4000, 4000);
  // A 120-pixel downward move must lift the rear point above the head and tilt the aim below
  // level.
  MouseLookState = {100, 100};
  platform::SetCursorPos(100, 220);
  MouseLook(w.hero, 100, 100, 6);
  EXPECT_GT(w.hero.RearPoint->AbsolutePosition().y, w.hero.HeadPoint->AbsolutePosition().y);
  EXPECT_LT(HeroAimVector(w.hero).y, 0.0f);
}

TEST(HeroPending, APendingPositionMovesTheBodyOnce) {
  struct Case {
    glm::vec4 pending;
    glm::vec3 body;
  };
  // An all-zero pending position means none, so the body stays at Build's height of 200. A w
  // component alone does not count, while any nonzero coordinate, even 0.5, moves the body.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 200, 0}},
      {{0, 0, 0, 7}, {0, 200, 0}},  // only X, Y and Z count
      {{100, 300, -50, 0}, {100, 300, -50}},
      {{0, 0.5f, 0, 0}, {0, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    HeroWorld w;
    w.Build(nullptr);
    w.hero.PendingPosition = c.pending;
    HeroModelUpdate(w.hero);
    EXPECT_EQ(w.hero.Body->Position(), c.body);
    EXPECT_EQ(glm::vec3(w.hero.PendingPosition), glm::vec3(0)) << "consumed (or none)";
    // The model stands 99 below the body.
    EXPECT_EQ(w.hero.Actor->AbsolutePosition(), c.body + glm::vec3(0, -99, 0));
  }
}

// A default hero has no body, actor or collider, yet every call must return quietly. It reports
// zero for position and aim, weapon 0 instead of the 1 that creation gives, and no weapon model,
// even with keys held and a pending position set.
TEST(HeroAbsent, EveryStepIsHarmlessBeforeTheHeroExists) {
  T_Player_smd hero;
  HeldKeys held;
  for (Key k : {Key::W, Key::Shift, Key::MouseLeft, Key::Space, Key::D4}) held.Hold(k);
  hero.PendingPosition = {1, 2, 3, 0};
  AttachHeroWeapon(hero);
  HeroModelUpdate(hero);
  HeroControl(hero, 0.02f);
  MouseLook(hero, 10, 10, 6);
  FaceHeroModel(hero);
  EXPECT_EQ(HeroPosition(hero), glm::vec4(0));
  EXPECT_EQ(HeroAimVector(hero), glm::vec3(0));
  EXPECT_EQ(hero.CurrentWeapon, 0);
  EXPECT_EQ(hero.WeaponModel, nullptr);
}

}  // namespace
