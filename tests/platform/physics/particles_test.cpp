// Particle managers and sources: life colours, emission along the path, motion, the pool.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/particles.h"

using platform::LifeColor;
using platform::Node;
using platform::ParticleManager;
using platform::ParticleSource;

namespace {

// Blast smoke as the game sets it up: three stages.
void SetUpSmoke(ParticleManager& m) {
  m.acceleration = {0, 1, 0};
  m.friction = 0.5f;
  m.particleSize = 17;
  m.colorInner = {1, 1, 1, 1};
  // Each stage lists the inner colour, the outer colour, the age in seconds at which the stage is
  // reached, and the size factor; the ages 0.1, 0.2 and 1.4 are absolute ages, not durations,
  // which is how the cases below read them.
  m.lifeColors = {{{1, 0.808f, 0.141f, 1}, {1, 1, 1, 0}, 0.1f, 1, 2},
                  {{0.976f, 0.455f, 0.024f, 0.5f}, {1, 1, 1, 0}, 0.2f, 2, 0},
                  {{0.737f, 0.737f, 0.737f, 0}, {1, 1, 1, 0}, 1.4f, 11, 0}};
}

}  // namespace

TEST(Particles, LifeStagesInterpolate) {
  ParticleManager m;
  SetUpSmoke(m);
  struct Case {
    float age;
    glm::vec4 inner;
    float sizeScale;
  };
  // Between stages, colour and size are blended by how far the age lies between the two stage
  // ages. For example, at 0.8 the fraction is (0.8 - 0.2) / (1.4 - 0.2) = 0.5, so the size factor
  // is (2 + 11) / 2 = 6.5. Before the first stage the blend starts from the manager's colorInner.
  const Case cases[] = {
      {0.0f, {1, 1, 1, 1}, 1},                      // birth: the manager's own colour
      {0.05f, {1, 0.904f, 0.5705f, 1}, 1},          // halfway to the first stage
      {0.1f, {1, 0.808f, 0.141f, 1}, 1},            // on a stage
      {0.15f, {0.988f, 0.6315f, 0.0825f, 0.75f}, 1.5f},
      {0.8f, {0.8565f, 0.596f, 0.3805f, 0.25f}, 6.5f},
      {1.4f, {0.737f, 0.737f, 0.737f, 0}, 11},      // the end of life
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    const LifeColor s = m.StageAt(c.age);
    EXPECT_NEAR(glm::length(s.inner - c.inner), 0, 1e-4f);
    EXPECT_NEAR(s.sizeScale, c.sizeScale, 1e-4f);
  }
  // The whole life is the age of the last stage.
  EXPECT_FLOAT_EQ(m.LifeTime(), 1.4f);

  // A particle follows the stages and dies after the last one.
  ASSERT_TRUE(m.Emit({0, 0, 0}, {0, 0, 0}, 3));
  EXPECT_FLOAT_EQ(m.Particles()[0].size, 17 * 3);
  // Eight steps of 0.1 s bring the age to 0.8, where the size factor is 6.5, giving 17 * 3 * 6.5.
  for (int i = 0; i < 8; ++i) m.Progress(0.1);
  EXPECT_NEAR(m.Particles()[0].size, 17 * 3 * 6.5f, 1e-3f);
  // At an age of 1.3 the particle is still short of the last stage at 1.4, so it lives on.
  for (int i = 0; i < 5; ++i) m.Progress(0.1);
  EXPECT_EQ(m.Count(), 1u);
  // At an age of 1.5 it is past 1.4 and is removed.
  m.Progress(0.2);
  EXPECT_EQ(m.Count(), 0u);
}

TEST(Particles, MoveWithAccelerationAndFriction) {
  ParticleManager m;
  // A single stage that ends at 10 s keeps the particle alive for the whole second of motion.
  m.lifeColors = {LifeColor{.lifeTime = 10}};
  m.friction = 0.5f;
  m.Emit({0, 0, 0}, {10, 0, 0}, 1);
  for (int i = 0; i < 100; ++i) m.Progress(0.01);
  // A friction of 0.5 keeps half the speed per second, so the speed falls from 10 to 5.
  EXPECT_NEAR(m.Particles()[0].velocity.x, 5, 0.05f);  // half the speed kept after a second
  // The distance is the integral of 10 * 0.5^t from 0 to 1, which is 10 * 0.5 / ln 2, about 7.21.
  EXPECT_NEAR(m.Particles()[0].position.x, 10 * 0.5f / std::log(2.0f), 0.1f);

  ParticleManager rising;
  rising.lifeColors = {LifeColor{.lifeTime = 10}};
  rising.acceleration = {0, 6, 0};
  rising.Emit({0, 0, 0}, {0, 0, 0}, 3);  // the effect scale scales the acceleration too
  for (int i = 0; i < 100; ++i) rising.Progress(0.01);
  // An acceleration of 6 times the scale of 3 gives 18 per second squared, so one second reaches a
  // speed of 18.
  EXPECT_NEAR(rising.Particles()[0].velocity.y, 18, 0.01f);
}

TEST(Particles, SourcesEmitAlongTheWayTheObjectMoved) {
  struct Case {
    const char* name;
    bool enabled;
    bool withManager;
    float interval;
    double dt;
    int frames;
    std::size_t expected;
  };
  // The zero interval emits nothing rather than without limit. The long frame would be 1.0 /
  // 0.0001 = 10000 particles, but a single step emits at most 200.
  const Case cases[] = {
      {"steady", true, true, 0.01f, 0.024, 50, 120},  // 1.2 s at one per 10 ms
      {"disabled", false, true, 0.01f, 0.024, 50, 0},
      {"no manager", true, false, 0.01f, 0.024, 50, 0},
      {"zero interval", true, true, 0.0f, 0.024, 50, 0},
      {"long frame, capped burst", true, true, 0.0001f, 1.0, 1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleManager m;
    // The long life means no particle dies during a case, so the count equals the number emitted.
    m.lifeColors = {LifeColor{.lifeTime = 100}};
    Node root;
    Node& shot = root.AddChild<Node>();
    ParticleSource& source = platform::SourceOf(shot);
    // A second lookup returns the same source, not a new one.
    EXPECT_EQ(&platform::SourceOf(shot), &source);
    source.manager = c.withManager ? &m : nullptr;
    source.enabled = c.enabled;
    source.particleInterval = c.interval;
    for (int i = 0; i < c.frames; ++i) root.ProgressTree(c.dt);
    // A tolerance of one particle allows for rounding in the summed frame times.
    EXPECT_NEAR(double(m.Count()), double(c.expected), 1.0);
  }
}

TEST(Particles, TrailsFillTheStepAndStayInTheDispersionBall) {
  ParticleManager m;
  m.lifeColors = {LifeColor{.lifeTime = 100}};
  Node root;
  Node& shot = root.AddChild<Node>();
  ParticleSource& source = platform::SourceOf(shot);
  source.manager = &m;
  source.particleInterval = 0.01f;
  source.effectScale = 2;
  // Without this first step the source has no earlier position to spread the next emissions from.
  root.ProgressTree(0.0001);  // the source learns where the shot starts
  shot.SetPosition({100, 0, 0});
  // Moving 100 units in 0.1 s at one particle per 10 ms gives 10 particles.
  root.ProgressTree(0.1);
  ASSERT_EQ(m.Count(), 10u);
  std::vector<float> xs;
  for (const auto& p : m.Particles()) xs.push_back(p.position.x);
  std::sort(xs.begin(), xs.end());
  // The particles are spread evenly over the step, at 10, 20, …, 100, which ends on the new
  // position and leaves none on the old one.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(xs[i], 10.0f * (i + 1), 1e-3f);

  m.Clear();
  source.positionDispersion = 3;
  source.velocityDispersion = 32;
  for (int i = 0; i < 20; ++i) root.ProgressTree(0.024);
  // Twenty frames of 0.024 s are 0.48 s, which is about 48 particles.
  ASSERT_GT(m.Count(), 40u);
  float farthest = 0;
  for (const auto& p : m.Particles()) {
    // effectScale 2 doubles both dispersion radii, so speeds stay within 64 and offsets within 6.
    EXPECT_LE(glm::length(p.velocity), 32 * 2 + 1e-3f);
    // Taking away the travel since birth, velocity * age, leaves the particle's offset from the
    // shot at its birth.
    farthest = std::max(farthest, glm::length(p.position - glm::vec3(100, 0, 0) - p.velocity * p.age));
  }
  EXPECT_LE(farthest, 3 * 2 + 1e-3f);
  EXPECT_GT(farthest, 1.0f);  // actually dispersed
}

TEST(Particles, RelativeSourcesTurnWithTheirObject) {
  ParticleManager m;
  m.lifeColors = {LifeColor{.lifeTime = 100}};
  Node root;
  Node& gun = root.AddChild<Node>();
  gun.Turn(90);
  ParticleSource& source = platform::SourceOf(gun);
  source.manager = &m;
  source.particleInterval = 0.01f;
  source.initialVelocity = {0, 0, 50};
  for (auto mode : {platform::SourcePositionMode::Absolute, platform::SourcePositionMode::Relative}) {
    m.Clear();
    // Restarting lets each mode begin from the same emission timing, so one 0.015 s step emits
    // exactly one particle.
    source.Restart();
    source.positionMode = mode;
    root.ProgressTree(0.015);
    ASSERT_EQ(m.Count(), 1u);
    // In Relative mode the initial velocity turns with the gun's direction; in Absolute mode it
    // stays (0, 0, 50) in world space.
    const glm::vec3 expected =
        mode == platform::SourcePositionMode::Relative ? gun.AbsoluteDirection() * 50.0f : glm::vec3(0, 0, 50);
    EXPECT_NEAR(glm::length(m.Particles()[0].velocity - expected), 0, 1e-3f);
  }
}

TEST(Particles, PoolStopsGrowingAfterWarmUpAndIsCapped) {
  Node root;
  // At one particle per 3 ms and a 0.5 s life, about 166 particles are alive once the pool is
  // warm.
  ParticleManager& m = root.AddChild<ParticleManager>();  // aged by the scene's progress step
  m.lifeColors = {LifeColor{.lifeTime = 0.5f}};
  ParticleSource& source = platform::SourceOf(root.AddChild<Node>());
  source.manager = &m;
  source.particleInterval = 0.003f;
  // The 2.4 s warm-up lets births and deaths balance before the storage is sampled.
  for (int i = 0; i < 100; ++i) root.ProgressTree(0.024);
  const auto* storage = m.Particles().data();
  const std::size_t live = m.Count();
  for (int i = 0; i < 500; ++i) root.ProgressTree(0.024);
  EXPECT_EQ(m.Particles().data(), storage);  // no reallocation in the steady state
  EXPECT_NEAR(double(m.Count()), double(live), 10.0);

  // With room for two more, the third Emit is refused and returns false.
  m.maxParticles = m.Count() + 2;
  EXPECT_TRUE(m.Emit({}, {}));
  EXPECT_TRUE(m.Emit({}, {}));
  EXPECT_FALSE(m.Emit({}, {}));
}

TEST(Particles, OddFrameTimesAreHarmless) {
  for (double dt : {std::nan(""), -1.0, 1e300, HUGE_VAL}) {
    SCOPED_TRACE(dt);
    Node root;
    ParticleManager& m = root.AddChild<ParticleManager>();
    ParticleSource& source = platform::SourceOf(root.AddChild<Node>());
    source.manager = &m;
    source.particleInterval = 0.01f;
    root.ProgressTree(0.05);
    root.ProgressTree(dt);
    root.ProgressTree(0.05);
    // The bound is one capped burst plus the 10 particles that the two normal 0.05 s frames emit.
    EXPECT_LE(m.Count(), std::size_t(source.maxPerStep) + 10);
    for (const auto& p : m.Particles()) EXPECT_TRUE(std::isfinite(p.size) && std::isfinite(p.position.x));
  }
}
