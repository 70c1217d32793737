// Flight: the sprite moves every frame, the head in steps of the step
// period, the hit tests' step condition, and the end of a bullet's life.
#include <vector>

#include "bullet_fixture.h"

namespace {

using FlightTest = BulletScene;

// Step period handed to every FlyBullet call here, in seconds; a step is due once the slot's
// StepTimer.Sum reaches it.
constexpr double kPeriod = 0.3;

// Over 100 frames the sprite advances by speed x dt each frame, while the head moves only when a
// step completes and then jumps by Speed x Sum, pulling the sprite back onto it. For {1000, 0.02}:
// 100 x 0.02 = 2 s of flight, 2 / 0.3 = 6.67, truncated to 6 expected steps, with one step of
// slack.
TEST_F(FlightTest, HeadStepsAndSpriteIsSnappedBackOntoIt) {
  struct Case {
    float speed;
    double dt;
  };
  const Case cases[] = {{1000, 0.02}, {360, 0.024}, {5000, 0.01}};
  for (const Case& c : cases) {
    T_X_Bullet& slot = Fire(SHOT_BULLET, c.speed, {0, 0, 0}, {0, 0, 1}, 10.0f);
    // A zeroed timer makes every case count its steps from frame 0.
    slot.StepTimer = {};
    int steps = 0;
    float head = 0, sprite = 0;
    for (int frame = 0; frame < 100; ++frame) {
      FlyBullet(slot, kPeriod, c.dt);
      sprite += static_cast<float>(c.speed * c.dt);
      const float z = slot.Head->AbsolutePosition().z;
      if (z != head) {
        ++steps;
        EXPECT_NEAR(z - head, c.speed * slot.StepTimer.Sum, 1e-2) << "the head moves by Speed x Sum";
        // Two frames of tolerance let the sum run past the period by a frame's share before the
        // step is taken.
        EXPECT_NEAR(slot.StepTimer.Sum, kPeriod, 2 * c.dt) << "a step lasts about a period";
        head = z;
        sprite = z;  // snapped back onto the head
      }
      EXPECT_NEAR(slot.Sprite->AbsolutePosition().z, sprite, 1e-2) << "frame " << frame;
    }
    const int expected = static_cast<int>(100 * c.dt / kPeriod);
    EXPECT_NEAR(steps, expected, 1) << "speed " << c.speed;
  }
}

// StepDue must hold on each frame the head steps and on the frame before it. At 0.3 / 0.02 = 15
// frames per step, the pairs {f-1, f} never overlap, so the flat list is a valid expectation.
TEST_F(FlightTest, StepConditionHoldsOnTheStepFrameAndTheOneBefore) {
  T_X_Bullet& slot = Fire(SHOT_BULLET, 1000, {0, 0, 0}, {0, 0, 1}, 10.0f);
  slot.StepTimer = {};
  std::vector<int> due, stepped;
  float head = 0;
  for (int frame = 0; frame < 60; ++frame) {
    FlyBullet(slot, kPeriod, 0.02);
    if (StepDue(slot)) due.push_back(frame);
    if (slot.Head->AbsolutePosition().z != head) stepped.push_back(frame);
    head = slot.Head->AbsolutePosition().z;
  }
  ASSERT_FALSE(stepped.empty());
  std::vector<int> expected;
  for (int f : stepped) {
    expected.push_back(f - 1);
    expected.push_back(f);
  }
  EXPECT_EQ(due, expected);
}

// Due exactly when Sum >= Period: 0.29 is not due, 0.3 and 0.34 are. A default slot is enough
// because only its timer is read.
TEST_F(FlightTest, StepConditionTable) {
  struct Case {
    double period, sum;
    bool due;
  };
  const Case cases[] = {{0.3, 0.0, false}, {0.3, 0.29, false}, {0.3, 0.3, true}, {0.3, 0.34, true}};
  T_X_Bullet slot;
  for (const Case& c : cases) {
    slot.StepTimer.Period = c.period;
    slot.StepTimer.Sum = c.sum;
    EXPECT_EQ(StepDue(slot), c.due) << c.sum;
  }
}

// A life of 0.1 at 0.02 s per frame is spent within five frames, and six makes sure it is past
// zero. A grenade is checked by its mesh and stays shown; the other kinds must hide their sprite.
TEST_F(FlightTest, LifeRunsOutByKind) {
  struct Case {
    int kind;
    bool killed;  // sprite hidden, trail off
  };
  const Case cases[] = {{SHOT_BULLET, true}, {SHOT_FALLING, true}, {SHOT_SPARK, true}, {SHOT_PELLET, true},
                        {SHOT_GRENADE, false}};
  for (const Case& c : cases) {
    T_X_Bullet& slot = Fire(c.kind, 1000, {0, 0, 0}, {0, 0, 1}, 0.1f);
    for (int frame = 0; frame < 6; ++frame) FlyBullets(pool, kPeriod, 0.02);
    EXPECT_LE(slot.Life, 0) << c.kind;
    const bool shown = c.kind == SHOT_GRENADE ? slot.Mesh->Visible() : slot.Sprite->Visible();
    EXPECT_EQ(shown, !c.killed) << c.kind;
    const glm::vec3 at = slot.Sprite->AbsolutePosition();
    FlyBullets(pool, kPeriod, 0.02);
    EXPECT_EQ(slot.Sprite->AbsolutePosition(), at) << "an idle slot does not fly";
  }
}

// Ten frames of 0.02 s make 0.2 s, so a spark loses 800 x 0.2 = 160 speed and a pellet 200 x 0.2 =
// 40. Bending means the sprite's direction has dropped below y = -0.05.
TEST_F(FlightTest, FallingKindsBendDownAndSlowingKindsLoseSpeed) {
  struct Case {
    int kind;
    bool bends;
    double speedLostPerSecond;
  };
  const Case cases[] = {{SHOT_BULLET, false, 0},   {SHOT_GRENADE, true, 0}, {SHOT_FALLING, true, 0},
                        {SHOT_SPARK, true, 800},   {SHOT_PELLET, false, 200}};
  for (const Case& c : cases) {
    T_X_Bullet& slot = Fire(c.kind, 1000, {0, 0, 0}, {0, 0, 1}, 5.0f);
    for (int frame = 0; frame < 10; ++frame) FlyBullet(slot, kPeriod, 0.02);
    if (c.kind != SHOT_PELLET) {  // a pellet wobbles either way
      EXPECT_EQ(slot.Sprite->Direction().y < -0.05f, c.bends) << c.kind;
    }
    EXPECT_NEAR(slot.Speed, 1000 - c.speedLostPerSecond * 0.2, 1e-6) << c.kind;
  }
}

// Life 0.5 with dt 0.1: the first frame scales by 0.5, the life before that frame is subtracted,
// and the second frame scales by 0.4.
TEST_F(FlightTest, SparksShrinkWithTheirLife) {
  T_X_Bullet& slot = Fire(SHOT_SPARK, 100, {0, 0, 0}, {0, 0, 1}, 0.5f);
  FlyBullet(slot, kPeriod, 0.1);
  EXPECT_FLOAT_EQ(slot.Sprite->Scale().x, 0.5f) << "scaled by the life before this frame's share";
  FlyBullet(slot, kPeriod, 0.1);
  EXPECT_FLOAT_EQ(slot.Sprite->Scale().x, 0.4f);
}

}  // namespace
