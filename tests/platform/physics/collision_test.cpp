// The collision manager's movement rules, on small levels the tests build: landing, speeds,
// walls, ramps, ledges, slopes, jumps, other bodies and the step's time limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <unistd.h>

#include "platform/geom/mesh.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/freeform.h"
#include "platform/scene/node.h"
#include "test_level.h"

using platform::BodyMode;
using platform::CollisionManager;
using platform::DynamicBody;
using platform::Node;

namespace {

// The hero's body as the game sets it up: size (40, 100, 40), slide, bounce 0.1, friction
// 0.1, on a level with friction 10 and bounce 0.3.
struct World {
  // The level starts empty; tests add floors, boxes, ramps and quads to it before Finish builds
  // its octree.
  physics_test::TestLevel level;
  Node root;
  CollisionManager manager;

  // Creates a child node at `at`, registers it as a dynamic body and gives it the hero's friction
  // and bounce. The tests expect the body's centre to rest as far from a surface as its size on
  // that axis: 100 above a floor, 40 from a wall.
  DynamicBody& AddBody(glm::vec3 at, glm::vec3 size = {40, 100, 40}) {
    Node& node = root.AddChild<Node>();
    node.SetPosition(at);
    DynamicBody& body = manager.Dynamic(node);
    body.size = size;
    body.friction = 0.1f;
    body.bounceFactor = 0.1f;
    return body;
  }
  // Must run after the level's shapes are added, because the octree is built here and handed to
  // the manager as the one static body. The transform lets a test place that mesh elsewhere in the
  // world.
  void Finish(const glm::mat4& toWorld = glm::mat4(1.0f)) {
    level.Build();
    auto& stat = manager.Static(level.octree, toWorld);
    stat.friction = 10;
    stat.bounceFactor = 0.3f;
  }
  // Runs frames of dt for `seconds`; `frame` runs before each step (accelerations, jumps).
  void Run(double seconds, double dt, const std::function<void()>& frame = {}) {
    // The 1e-9 slack keeps float sums from adding a step. For example, 4.0 s at dt 0.1 can leave t
    // just under 4.0 after forty steps, which would otherwise run a forty-first step.
    for (double t = 0; t < seconds - 1e-9; t += dt) {
      // The callback runs before each step, so accelerations and jumps it adds count in that same
      // step.
      if (frame) frame();
      manager.Step(dt);
    }
  }
};

// Reads the node's absolute position, which is the body's centre.
glm::vec3 At(const DynamicBody& b) { return b.GetNode().AbsolutePosition(); }
// Ignores Y, so gravity and landing do not count toward walking speed.
float HorizontalSpeed(const DynamicBody& b) { return glm::length(glm::vec2(b.Velocity().x, b.Velocity().z)); }

}  // namespace

// For each frame time and both drop heights, the body must end resting with its centre at 100 and
// on the ground. Its vertical speed must also be exactly zero, not just small.
TEST(Collision, LandsOnAThinFloorAtAnyFrameTime) {
  for (double dt : {0.005, 0.016, 0.024, 0.05, 0.1}) {
    for (float height : {150.0f, 3000.0f}) {
      SCOPED_TRACE("dt " + std::to_string(dt) + ", from " + std::to_string(height));
      World w;
      w.level.Floor(0);
      w.Finish();
      DynamicBody& body = w.AddBody({0, height, 0});
      w.Run(4.0, dt);
      EXPECT_NEAR(At(body).y, 100, 1.0f);
      EXPECT_TRUE(body.OnGround());
      EXPECT_EQ(body.Velocity().y, 0);
    }
  }
}

// In both cases the expected top speed is a tenth of the acceleration, and it must be reached
// within 3%.
TEST(Collision, WalkAndRunSpeedsAndStopping) {
  struct Case {
    float accel, speed;
  };
  for (const Case c : {Case{3000, 300}, Case{5500, 550}}) {
    for (double dt : {0.01, 0.024}) {
      SCOPED_TRACE(std::to_string(c.accel) + " at dt " + std::to_string(dt));
      World w;
      w.level.Floor(0, 20000);
      w.Finish();
      DynamicBody& body = w.AddBody({0, 101, 0});
      // The body starts 1 unit above its resting height, so half a second lets it land before the
      // timed part.
      w.Run(0.5, dt);  // settle on the floor
      w.Run(2.0, dt, [&] { body.AddAcceleration({-c.accel, 0, 0}); });
      const float reached = HorizontalSpeed(body);
      EXPECT_NEAR(reached, c.speed, c.speed * 0.03f);
      // AddAcceleration works in the node's own frame, where -X is the look direction.
      EXPECT_LT(body.Velocity().x, 0);  // the look direction, local -X
      double stopped = 0;
      // The 2 s cap ends the loop if the body never stops. The check below then fails instead of
      // hanging.
      while (HorizontalSpeed(body) > 0 && stopped < 2) {
        w.manager.Step(dt);
        stopped += dt;
      }
      EXPECT_LT(stopped, 0.6);
      EXPECT_NEAR(At(body).y, 100, 1.0f);
      // Prints the measured speed and stopping time for each case, for reading by eye.
      std::cout << "accel " << c.accel << " dt " << dt << ": " << reached << " units/s, stops in " << stopped
                << " s\n";
    }
  }
}

// After a 37-degree turn, accelerating along local -X must move the body along the node's
// -AbsoluteRight. The cosine with that direction must be above 0.999.
TEST(Collision, AccelerationIsInTheNodesFrame) {
  World w;
  w.level.Floor(0, 20000);
  w.Finish();
  DynamicBody& body = w.AddBody({0, 101, 0});
  body.GetNode().Turn(37);
  const glm::vec3 look = -body.GetNode().AbsoluteRight();
  const glm::vec3 from = At(body);
  w.Run(1.0, 0.02, [&] { body.AddAcceleration({-3000, 0, 0}); });
  const glm::vec3 moved = At(body) - from;
  EXPECT_GT(glm::dot(glm::normalize(moved), look), 0.999f);
}

// One wall's face is at x = -250 and the other's at z = -1500. Pushed diagonally with an absolute
// acceleration, the centre should end 40 from each, in the corner.
TEST(Collision, SlidesAlongWallsAndStaysInCorners) {
  World w;
  w.level.Floor(0);
  w.level.Box({-300, 0, -1500}, {-250, 400, 1500});  // a wall facing +X at x = -250
  w.level.Box({-300, 0, -1550}, {1500, 400, -1500});  // and one facing +Z at z = -1500
  w.Finish();
  DynamicBody& body = w.AddBody({0, 101, 0});
  // Diagonally into the first wall: along it toward -Z, then into the corner.
  w.Run(1.5, 0.024, [&] { body.AddAbsoluteAcceleration({-3000, 0, -3000}); });
  // After 1.5 s the body must not have gone into the first wall by more than half a unit, and it
  // must already have slid past z = -200.
  EXPECT_GE(At(body).x, -250 + 40 - 0.5f);
  EXPECT_LT(At(body).z, -200);
  w.Run(6.0, 0.024, [&] { body.AddAbsoluteAcceleration({-3000, 0, -3000}); });
  EXPECT_NEAR(At(body).x, -250 + 40, 1.0f);
  EXPECT_NEAR(At(body).z, -1500 + 40, 1.0f);
  EXPECT_NEAR(At(body).y, 100, 1.0f);
}

// The ramp's height is taken as 300 * tan(angle) over a run of 300 starting at x = 200. For 20
// degrees that is about 109.2, so the centre should end near 209.2. Ramps of 60 and 75 degrees
// must hold the body below 145 and short of x = 260.
TEST(Collision, ClimbsRampsUpToAboutFortyFiveDegrees) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (const Case c : {Case{20, true}, Case{35, true}, Case{45, true}, Case{60, false}, Case{75, false}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
    World w;
    w.level.Floor(0);
    w.level.Ramp(200, 0, c.degrees, 300);
    w.Finish();
    DynamicBody& body = w.AddBody({0, 101, 0});
    w.Run(4.0, 0.024, [&] { body.AddAcceleration({3000, 0, 0}); });
    // At 45 degrees the top is 300, so a climbing body should rest at about 400.
    const float top = 300 * std::tan(glm::radians(c.degrees));
    if (c.climbs) {
      EXPECT_GT(At(body).x, 500);
      EXPECT_NEAR(At(body).y, top + 100, 1.0f);
      EXPECT_TRUE(body.OnGround());
    } else {
      EXPECT_LT(At(body).y, 100 + 45);
      EXPECT_LT(At(body).x, 260);
    }
  }
}

// Ledges of 34 or less are stepped onto, with the centre ending at height + 100. Ledges of 50 and
// 80 stop the body at the floor.
TEST(Collision, StepsOntoSmallLedgesOnly) {
  struct Case {
    float height;
    bool steps;
  };
  for (const Case c : {Case{10, true}, Case{25, true}, Case{34, true}, Case{50, false}, Case{80, false}}) {
    SCOPED_TRACE(std::to_string(c.height) + " units");
    World w;
    w.level.Floor(0);
    w.level.Box({200, 0, -500}, {2000, c.height, 500});
    w.Finish();
    DynamicBody& body = w.AddBody({0, 101, 0});
    w.Run(2.0, 0.024, [&] { body.AddAcceleration({3000, 0, 0}); });
    if (c.steps) {
      EXPECT_GT(At(body).x, 400);
      EXPECT_NEAR(At(body).y, c.height + 100, 1.0f);
    } else {
      EXPECT_LT(At(body).x, 200 - 30);  // the rounded body touches the ledge below its middle
      EXPECT_NEAR(At(body).y, 100, 1.0f);
    }
  }
}

// Each body is dropped 200 above the slope's surface at x = 0, which for 30 degrees is 1500 * tan
// 30, about 866. After one second to settle, a resting body may move less than 0.5 in the next
// three. A body on the 65-degree slope must fall more than 200 and be off the ground.
TEST(Collision, RestsOnWalkableSlopesAndSlidesOffSteepOnes) {
  struct Case {
    float degrees;
    bool rests;
  };
  for (const Case c : {Case{10, true}, Case{30, true}, Case{45, true}, Case{65, false}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees");
    World w;
    w.level.Floor(-3000);
    w.level.Ramp(-1500, 0, c.degrees, 3000);
    w.Finish();
    DynamicBody& body = w.AddBody({0, 0, 0});
    // Drop it onto the slope, then watch it for three seconds.
    const float surface = 1500 * std::tan(glm::radians(c.degrees));
    body.GetNode().SetPosition({0, surface + 200, 0});
    w.Run(1.0, 0.024);
    const glm::vec3 settled = At(body);
    w.Run(3.0, 0.024);
    if (c.rests) {
      EXPECT_LT(glm::length(At(body) - settled), 0.5f);
      EXPECT_TRUE(body.OnGround());
    } else {
      EXPECT_LT(At(body).y, settled.y - 200);
      EXPECT_FALSE(body.OnGround());
    }
  }
}

TEST(Collision, JumpsOnlyFromTheGround) {
  World w;
  w.level.Floor(0);
  w.Finish();
  DynamicBody& body = w.AddBody({0, 101, 0});
  w.Run(0.5, 0.024);
  ASSERT_TRUE(body.OnGround());

  // The tests expect the first argument to be the jump's height: the peak is checked 44 above the
  // resting height of 100.
  body.Jump(44, 400);
  EXPECT_TRUE(body.Jumping());
  float peak = 0;
  int frames = 0;
  w.Run(1.0, 0.01, [&] {
    // The second jump comes while rising; the peak staying at 44 shows it was ignored.
    if (++frames == 5) body.Jump(44, 400);  // again while rising: ignored
    peak = std::max(peak, At(body).y);
  });
  EXPECT_NEAR(peak - 100, 44, 1.0f);
  EXPECT_TRUE(body.OnGround());
  EXPECT_NEAR(At(body).y, 100, 1.0f);

  // This body starts 900 up and has taken one step, so it is still falling and the jump must not
  // start.
  DynamicBody& falling = w.AddBody({500, 900, 0});
  w.manager.Step(0.01);
  falling.Jump(44, 400);
  EXPECT_FALSE(falling.Jumping());
}

// The ceiling's underside is at 220 and the head starts at 200. The centre can therefore rise only
// to 120, not the 144 a full 44-unit jump would reach. The body must still land afterward.
TEST(Collision, JumpEndsAtACeiling) {
  World w;
  w.level.Floor(0);
  w.level.Box({-500, 120 + 100, -500}, {500, 300, 500});  // a ceiling 20 units above the head
  w.Finish();
  DynamicBody& body = w.AddBody({0, 101, 0});
  w.Run(0.5, 0.024);
  body.Jump(44, 400);
  float peak = 0;
  w.Run(1.0, 0.01, [&] { peak = std::max(peak, At(body).y); });
  EXPECT_NEAR(peak, 120, 1.0f);
  EXPECT_TRUE(body.OnGround());
}

// With the bot active, the hero stops with centres 80 apart, two widths of 40, and the bot must
// not be pushed. With the bot inactive, the hero passes it and goes beyond x = -600.
TEST(Collision, BodiesBlockEachOtherUnlessInactive) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    World w;
    w.level.Floor(0, 20000);
    w.Finish();
    DynamicBody& hero = w.AddBody({0, 101, 0});
    DynamicBody& bot = w.AddBody({-400, 101, 0});
    bot.active = active;
    w.Run(3.0, 0.024, [&] { hero.AddAcceleration({-3000, 0, 0}); });
    if (active) {
      EXPECT_NEAR(At(hero).x, -400 + 80, 1.0f);
      EXPECT_NEAR(At(bot).x, -400, 0.01f);
    } else {
      EXPECT_LT(At(hero).x, -600);
    }
    EXPECT_NEAR(At(hero).y, 100, 1.0f);
  }
}

// With no level shapes, nothing stops the fall. A 1 s step must drop the body exactly as far as a
// 0.1 s step from the same rest state, about 0.5 * 800 * 0.1², which is 4 units.
TEST(Collision, AStepLongerThanATenthOfASecondCountsAsOne) {
  World w;
  w.Finish();
  DynamicBody& once = w.AddBody({0, 0, 0});
  w.manager.Step(1.0);
  const float dropLong = -At(once).y;
  // Position and velocity are reset so the second step starts from the same state as the first.
  once.GetNode().SetPosition({0, 0, 0});
  once.SetVelocity({0, 0, 0});
  w.manager.Step(0.1);
  EXPECT_GT(dropLong, 0);
  EXPECT_FLOAT_EQ(dropLong, -At(once).y);
  EXPECT_NEAR(dropLong, 0.5f * 800 * 0.01f, 0.5f);
}

TEST(Collision, StaticBodyFollowsItsTransform) {
  World w;
  w.level.Floor(0);
  // The mesh stored Z-up and stood upright, then lowered: its floor is the plane y = -500.
  glm::mat4 toWorld = glm::translate(glm::mat4(1.0f), {0, -500, 0});
  // Scaling about the origin leaves the floor plane y = 0 in place, so only the translation lowers
  // it to -500. The centre then rests at -400.
  toWorld = glm::scale(toWorld, {2, 2, 2});
  w.Finish(toWorld);
  DynamicBody& body = w.AddBody({100, 0, 0});
  w.Run(2.0, 0.024);
  EXPECT_NEAR(At(body).y, -400, 1.0f);
}

TEST(Collision, BounceModeBouncesOffTheFloor) {
  World w;
  w.level.Floor(0);
  w.Finish();
  DynamicBody& ball = w.AddBody({0, 500, 0}, {10, 10, 10});
  // The ball's bounce factor is 1. The level's bounce is raised from 0.3 to 0.8 through the same
  // static body that Finish made, which the next test shows Static returns.
  ball.mode = BodyMode::Bounce;
  ball.bounceFactor = 1;
  w.manager.Static(w.level.octree).bounceFactor = 0.8f;
  bool wentDown = false, cameBack = false;
  w.Run(3.0, 0.01, [&] {
    // The ball must get below 30, then climb back above 200. At the end its centre must not be
    // more than half a unit below its size of 10.
    if (At(ball).y < 30) wentDown = true;
    if (wentDown && At(ball).y > 200) cameBack = true;
  });
  EXPECT_TRUE(wentDown);
  EXPECT_TRUE(cameBack);
  EXPECT_GT(At(ball).y, 10 - 0.5f);
}

TEST(Collision, BodiesAreFoundAndRemovedByNode) {
  World w;
  // The body is registered, looked up and removed before Finish, so no level is needed for this
  // part.
  Node& a = w.root.AddChild<Node>();
  DynamicBody& body = w.manager.Dynamic(a);
  // A second Dynamic call for the same node returns the body already made, not a new one.
  EXPECT_EQ(&w.manager.Dynamic(a), &body);
  EXPECT_EQ(w.manager.FindDynamic(a), &body);
  w.manager.RemoveDynamic(a);
  EXPECT_EQ(w.manager.FindDynamic(a), nullptr);
  w.Finish();
  EXPECT_EQ(&w.manager.Static(w.level.octree), w.manager.FindStatic(w.level.octree));
  EXPECT_EQ(w.manager.Statics().size(), 1u);
}

// The wall is a single quad with no thickness. At 5000 units/s and dt 0.1 the body moves 500 per
// step, far more than its own width, yet it must stop with its centre 40 from the wall.
TEST(Collision, ThinWallsHoldAtAnyFrameTimeAndSpeed) {
  for (double dt : {0.016, 0.05, 0.1}) {
    for (float speed : {550.0f, 5000.0f}) {
      SCOPED_TRACE("dt " + std::to_string(dt) + ", speed " + std::to_string(speed));
      World w;
      w.level.Floor(0);
      w.level.Quad({-300, 0, -1000}, {-300, 500, -1000}, {-300, 500, 1000}, {-300, 0, 1000});
      w.Finish();
      DynamicBody& body = w.AddBody({0, 101, 0});
      w.Run(0.3, dt);
      body.SetVelocity({-speed, 0, 0});
      w.Run(1.0, dt, [&] { body.AddAcceleration({-5500, 0, 0}); });
      EXPECT_NEAR(At(body).x, -300 + 40, 1.0f);
      EXPECT_NEAR(At(body).y, 100, 1.0f);
    }
  }
}

TEST(Collision, ClimbsStairsAndWalksOffLedges) {
  World w;
  w.level.Floor(0, 5000);
  // The stairs are eight boxes, each starting 50 further along X and 25 higher. The top, at 200,
  // begins at x = 550. Each riser is below the 34-unit ledge that StepsOntoSmallLedgesOnly shows
  // passes.
  for (int i = 0; i < 8; ++i) w.level.Box({200.0f + 50 * i, 0, -300}, {2000, 25.0f * (i + 1), 300});
  w.Finish();
  DynamicBody& body = w.AddBody({0, 101, 0});
  w.Run(3.0, 0.024, [&] { body.AddAcceleration({3000, 0, 0}); });
  EXPECT_NEAR(At(body).y, 200 + 100, 1.0f);
  EXPECT_GT(At(body).x, 600);
  // On across the top and off its far end.
  w.Run(6.0, 0.024, [&] { body.AddAcceleration({3000, 0, 0}); });
  // The boxes end at x = 2000, so past 2040 the body has cleared the edge. It must be back on the
  // floor at 100.
  EXPECT_GT(At(body).x, 2040);
  EXPECT_NEAR(At(body).y, 100, 1.0f);
  EXPECT_TRUE(body.OnGround());
}

// The FreeForm itself is the static body here, with an octree of depth 3. After the mesh is
// lowered by 300, the test expects the body to settle 300 lower too. The manager must still hold
// only one static body.
TEST(Collision, FreeFormMeshIsAStaticBodyAndMayMove) {
  // A 3DS-style mesh stored Z up (a floor in the plane z = 0), stood upright as the level is.
  platform::MeshData data;
  for (glm::vec3 p : {glm::vec3(-2000, -2000, 0), glm::vec3(2000, -2000, 0), glm::vec3(2000, 2000, 0),
                      glm::vec3(-2000, 2000, 0)})
    data.vertices.push_back({p});
  data.indices = {0, 1, 2, 0, 2, 3};
  data.parts.push_back({"floor", 0, 6});
  Node root;
  auto& mesh = root.AddChild<platform::FreeForm>();
  mesh.SetMesh(data);
  mesh.SetDirection(0, 1, 0);
  mesh.BuildOctree(3);
  CollisionManager manager;
  manager.Static(mesh).friction = 10;
  Node& node = root.AddChild<Node>();
  node.SetPosition({0, 300, 0});
  DynamicBody& body = manager.Dynamic(node);
  body.size = {40, 100, 40};
  for (int i = 0; i < 100; ++i) manager.Step(0.024);
  EXPECT_NEAR(At(body).y, 100, 1.0f);
  mesh.SetPosition({0, -300, 0});
  for (int i = 0; i < 100; ++i) manager.Step(0.024);
  EXPECT_NEAR(At(body).y, -200, 1.0f);
  EXPECT_EQ(manager.Statics().size(), 1u);
}

// Each case is run in both body modes. A stepHeight of -1 is passed in every case except the
// infinite one.
TEST(Collision, NonsenseNumbersLeaveBodiesFinite) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    const char* name;
    glm::vec3 accel, size;
    float friction, bounce, step;
    double dt;
  };
  const Case cases[] = {
      {"NaN acceleration", {nan, 0, 0}, {40, 100, 40}, 0.1f, 0.1f, -1, 0.024},
      {"infinite acceleration", {inf, -inf, 0}, {40, 100, 40}, 0.1f, 0.1f, -1, 0.024},
      {"zero size", {-3000, 0, 0}, {0, 0, 0}, 0.1f, 0.1f, -1, 0.024},
      {"NaN size", {-3000, 0, 0}, {nan, 100, -5}, 0.1f, 0.1f, -1, 0.024},
      {"NaN friction and bounce", {-3000, 0, 0}, {40, 100, 40}, nan, nan, -1, 0.024},
      {"infinite step height", {-3000, 0, 0}, {40, 100, 40}, 0.1f, 0.1f, inf, 0.024},
      {"NaN frame time", {-3000, 0, 0}, {40, 100, 40}, 0.1f, 0.1f, -1, nan},
      {"negative frame time", {-3000, 0, 0}, {40, 100, 40}, 0.1f, 0.1f, -1, -1},
  };
  for (const Case& c : cases) {
    for (BodyMode mode : {BodyMode::Slide, BodyMode::Bounce}) {
      SCOPED_TRACE(c.name);
      World w;
      w.level.Floor(0);
      w.level.Box({-300, 0, -300}, {-250, 400, 300});
      w.Finish();
      DynamicBody& body = w.AddBody({0, 101, 0});
      body.size = c.size;
      body.friction = c.friction;
      body.bounceFactor = c.bounce;
      body.stepHeight = c.step;
      body.mode = mode;
      w.Run(1.0, 0.024, [&] { body.AddAcceleration(c.accel); });
      // This extra step uses the case's frame time, which is NaN or negative in the last two
      // cases.
      w.manager.Step(c.dt);
      const glm::vec3 p = At(body);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      // The body must end finite and no more than 1 below the floor plane.
      EXPECT_GE(p.y, -1.0f);  // never through the floor
    }
  }
}

TEST(Collision, LevelLoadedFromA3dsFileStandsUprightAndHolds) {
  // A floor and a wall as a modelling program stores them (Z up), written and read back
  // through the 3DS path the game's levels take, then stood upright and scaled by 2.
  platform::MeshData data;
  // Each quad adds four vertices and two triangles sharing the quad's first-to-third diagonal.
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    const auto base = static_cast<std::uint32_t>(data.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) data.vertices.push_back({p});
    data.indices.insert(data.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  quad({-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0});      // floor, z = 0
  quad({-150, -1000, 0}, {-150, 1000, 0}, {-150, 1000, 200}, {-150, -1000, 200});  // wall, x = -150
  data.parts.push_back({"level", 0, static_cast<std::uint32_t>(data.indices.size())});
  data.materials.push_back({"level", "", glm::vec4(1.0f)});
  // The process id keeps parallel runs from writing the same file.
  const std::string file = ::testing::TempDir() + "physics_level_" + std::to_string(::getpid()) + ".3DS";
  platform::Save3ds(data, file);

  Node root;
  auto& level = root.AddChild<platform::FreeForm>();
  level.LoadFromFile(file);
  // The file is removed right after loading, so nothing below reads it again.
  std::remove(file.c_str());
  // A scale of 2 moves the wall from x = -150 to -300, so the hero should stop at -260. The floor
  // stays at 0.
  level.SetScale(2);
  level.SetDirection(0, 1, 0);
  level.BuildOctree(4);
  CollisionManager manager;
  manager.Static(level).friction = 10;
  Node& node = root.AddChild<Node>();
  node.SetPosition({0, 250, 0});
  DynamicBody& hero = manager.Dynamic(node);
  hero.size = {40, 100, 40};
  hero.friction = 0.1f;
  for (int i = 0; i < 300; ++i) {
    hero.AddAcceleration({-5500, 0, 0});
    manager.Step(0.024);
  }
  EXPECT_NEAR(At(hero).y, 100, 1.0f);
  EXPECT_NEAR(At(hero).x, -300 + 40, 1.0f);
}

// Walking down, the body must be on the ground in every frame; each frame it is not adds one to
// airborne.
TEST(Collision, KeepsTheGroundWalkingDownRampsAndStairs) {
  struct Case {
    const char* name;
    bool stairs;
  };
  for (const Case c : {Case{"40-degree ramp", false}, Case{"stairs of 25", true}}) {
    SCOPED_TRACE(c.name);
    World w;
    w.level.Floor(0, 5000);
    if (c.stairs) {
      // Going down toward +X: the top (200) ends at x = 200, the lowest step (25) at 550.
      for (int i = 0; i < 8; ++i) w.level.Box({-2000, 0, -300}, {200.0f + 50 * (7 - i), 25.0f * (i + 1), 300});
    } else {
      w.level.Ramp(200, 0, 40, 300);  // rises along +X: walk down it toward -X
    }
    const float down = c.stairs ? 1.0f : -1.0f;
    w.Finish();
    // The body starts at x = 100 above the stairs' top or at x = 700 for the ramp, 600 up, and
    // gets one second to land before walking.
    DynamicBody& body = w.AddBody({c.stairs ? 100.0f : 700.0f, 600, 0});
    w.Run(1.0, 0.024);
    ASSERT_TRUE(body.OnGround());
    int airborne = 0;
    w.Run(3.0, 0.024, [&] {
      body.AddAcceleration({5500 * down, 0, 0});
      airborne += body.OnGround() ? 0 : 1;
    });
    EXPECT_EQ(airborne, 0);
    EXPECT_GT(At(body).x * down, c.stairs ? 1000 : 200);
    EXPECT_NEAR(At(body).y, 100, 1.0f);
  }
}

// The body's centre starts 5, 50 or 90 below its resting height. Within one second it must rise to
// 100 and be on the ground.
TEST(Collision, BodiesSunkIntoTheFloorRiseOutOfIt) {
  for (float sunk : {5.0f, 50.0f, 90.0f}) {
    SCOPED_TRACE(sunk);
    World w;
    w.level.Floor(0);
    w.Finish();
    DynamicBody& body = w.AddBody({0, 100 - sunk, 0});
    w.Run(1.0, 0.024);
    EXPECT_NEAR(At(body).y, 100, 1.0f);
    EXPECT_TRUE(body.OnGround());
  }
}
