// Scene node transforms: rotations, direction rules, world derivation and the
// character rigs the game builds from them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "platform/scene/objects.h"

namespace platform {
namespace {

constexpr float kTol = 1e-4f;

testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tol = kTol) {
  if (glm::length(a - b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                     << b.y << ", " << b.z << ")";
}

glm::vec3 Horizontal(glm::vec3 v) {
  v.y = 0;
  return glm::normalize(v);
}

void ExpectOrthonormal(const Node& n) {
  EXPECT_NEAR(glm::length(n.Direction()), 1.0f, kTol);
  EXPECT_NEAR(glm::length(n.Up()), 1.0f, kTol);
  EXPECT_NEAR(glm::dot(n.Direction(), n.Up()), 0.0f, kTol);
}

enum class Op { Turn, Roll, Pitch };
struct RotationCase {
  Op op;
  float degrees;
  glm::vec3 direction, up;
};

TEST(NodeRotation, TurnRollPitchFromDefaultFrame) {
  const RotationCase cases[] = {
      // Turn: clockwise seen from above, so +Z (towards the viewer of a top
      // view with -Z up the screen) swings to -X.
      {Op::Turn, 90, {-1, 0, 0}, {0, 1, 0}},
      {Op::Turn, -90, {1, 0, 0}, {0, 1, 0}},
      {Op::Turn, 180, {0, 0, -1}, {0, 1, 0}},
      // Roll about +Z: +X goes to +Y, so up goes to -X.
      {Op::Roll, 90, {0, 0, 1}, {-1, 0, 0}},
      {Op::Roll, -90, {0, 0, 1}, {1, 0, 0}},
      // Pitch about +X: up goes towards the direction, the direction down.
      {Op::Pitch, 90, {0, -1, 0}, {0, 0, 1}},
      {Op::Pitch, -45, {0, std::sqrt(0.5f), std::sqrt(0.5f)}, {0, std::sqrt(0.5f), -std::sqrt(0.5f)}},
  };
  for (const auto& c : cases) {
    Node n;
    if (c.op == Op::Turn) n.Turn(c.degrees);
    if (c.op == Op::Roll) n.Roll(c.degrees);
    if (c.op == Op::Pitch) n.Pitch(c.degrees);
    SCOPED_TRACE(static_cast<int>(c.op));
    SCOPED_TRACE(c.degrees);
    EXPECT_TRUE(Near(n.Direction(), c.direction));
    EXPECT_TRUE(Near(n.Up(), c.up));
    ExpectOrthonormal(n);
  }
}

TEST(NodeRotation, TurnIsAboutOwnUp) {
  Node n;
  n.Roll(90);  // up is now -X
  n.Turn(90);  // about -X: the direction stays in the YZ plane
  EXPECT_TRUE(Near(n.Up(), {-1, 0, 0}));
  EXPECT_NEAR(n.Direction().x, 0.0f, kTol);
  EXPECT_NEAR(std::fabs(n.Direction().y), 1.0f, kTol);
}

TEST(NodeRotation, AnglesAccumulateAndSettingRotatesByTheDifference) {
  struct Case {
    float first, set;
  };
  const Case cases[] = {{10, 30}, {30, 30}, {45, -60}, {0, 70}};
  for (const auto& c : cases) {
    Node set_node, direct;
    set_node.Roll(c.first);
    set_node.SetRollAngle(c.set);
    direct.Roll(c.set);
    EXPECT_FLOAT_EQ(set_node.RollAngle(), c.set);
    EXPECT_TRUE(Near(set_node.Up(), direct.Up()));

    Node t;
    t.Turn(c.first);
    t.SetTurnAngle(c.set);
    EXPECT_FLOAT_EQ(t.TurnAngle(), c.set);
    Node p;
    p.Pitch(c.first);
    p.SetPitchAngle(c.set);
    EXPECT_FLOAT_EQ(p.PitchAngle(), c.set);
  }
}

TEST(NodeRotation, ResetRotationsRestoresRestFrameButKeepsPositionAndScale) {
  Node n;
  n.SetPosition(1, 2, 3);
  n.SetScale(2);
  n.Turn(33);
  n.Roll(12);
  n.Pitch(-7);
  n.ResetRotations();
  EXPECT_TRUE(Near(n.Direction(), {0, 0, 1}));
  EXPECT_TRUE(Near(n.Up(), {0, 1, 0}));
  EXPECT_EQ(n.RollAngle(), 0.0f);
  EXPECT_EQ(n.TurnAngle(), 0.0f);
  EXPECT_EQ(n.PitchAngle(), 0.0f);
  EXPECT_TRUE(Near(n.Position(), {1, 2, 3}));
  EXPECT_TRUE(Near(n.Scale(), glm::vec3(2)));
}

TEST(NodeDirection, SetDirectionRenormalisesAndTurnsUpAlong) {
  struct Case {
    glm::vec3 set, direction, up;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}},  // standing a Z-up model upright
      {{0, -5, 0}, {0, -1, 0}, {0, 0, 1}},
      {{2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}, {0, 1, 0}},
      {{0, 0, -1}, {0, 0, -1}, {0, 1, 0}},  // reversed: half a turn about up
      {{0, 1, 1}, {0, r, r}, {0, r, -r}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // zero: ignored
  };
  for (const auto& c : cases) {
    Node n;
    n.SetDirection(c.set);
    SCOPED_TRACE(testing::Message() << c.set.x << "," << c.set.y << "," << c.set.z);
    EXPECT_TRUE(Near(n.Direction(), c.direction));
    EXPECT_TRUE(Near(n.Up(), c.up));
    ExpectOrthonormal(n);
  }
}

TEST(NodeDirection, ModelStoodUprightThenFacedByUp) {
  Node model;
  model.SetDirection(0, 1, 0);
  model.SetUp(1, 0, 0);
  EXPECT_TRUE(Near(model.Direction(), {0, 1, 0}));
  EXPECT_TRUE(Near(model.Up(), {1, 0, 0}));
  EXPECT_TRUE(Near(model.Right(), {0, 0, 1}));
  // The model's Z (its own up in the file) now points along world Y.
  EXPECT_TRUE(Near(glm::vec3(model.LocalMatrix() * glm::vec4(0, 0, 1, 0)), {0, 1, 0}));
}

TEST(NodeDirection, SetUpKeepsDirectionOrTurnsFrameWhenParallel) {
  struct Case {
    glm::vec3 set, direction, up;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {{1, 0, 1}, {0, 0, 1}, {1, 0, 0}},   // the part along the direction is dropped
      {{0, 0, 1}, {0, -1, 0}, {0, 0, 1}},  // parallel: the frame pitches over
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // zero: ignored
  };
  for (const auto& c : cases) {
    Node n;
    n.SetUp(c.set);
    EXPECT_TRUE(Near(n.Direction(), c.direction));
    EXPECT_TRUE(Near(n.Up(), c.up));
    ExpectOrthonormal(n);
  }
}

TEST(NodeDirection, ComponentsMayPassThroughZero) {
  // From +X, asking for +Z by components X := 0, Y := 0, Z := 1 passes the
  // zero vector after the first step.
  Node n;
  n.SetDirection(1, 0, 0);
  n.SetDirectionX(0);
  EXPECT_TRUE(Near(n.Direction(), {1, 0, 0}));
  n.SetDirectionY(0);
  n.SetDirectionZ(1);
  EXPECT_TRUE(Near(n.Direction(), {0, 0, 1}));
  EXPECT_TRUE(Near(n.Up(), {0, 1, 0}));
}

TEST(NodeDirection, ComponentsEditTheRawRequestUntilAnotherRotation) {
  Node n;
  n.SetDirectionX(3);  // (3, 0, 1)
  n.SetDirectionZ(4);  // (3, 0, 4), not (0.95, 0, 4)
  EXPECT_TRUE(Near(n.Direction(), {0.6f, 0, 0.8f}));
  n.Turn(90);          // now (-0.8, 0, 0.6); the request is forgotten
  n.SetDirectionY(0);  // a no-op on a horizontal direction
  EXPECT_TRUE(Near(n.Direction(), {-0.8f, 0, 0.6f}));
}

TEST(NodeTransform, MoveGoesAlongDirectionInParentUnits) {
  Node n;
  n.SetPosition(1, 1, 1);
  n.SetDirection(0, 0, -1);
  n.Move(10);
  EXPECT_TRUE(Near(n.Position(), {1, 1, -9}));
  n.SetDirection(0, 1, 0);
  n.Move(-2);
  EXPECT_TRUE(Near(n.Position(), {1, -1, -9}));
}

TEST(NodeTransform, LocalMatrixRoundTrip) {
  struct Case {
    glm::vec3 position, scale;
    float turn, roll, pitch;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}, 0, 0, 0},
      {{5, -3, 2}, {3, 3, 3}, 30, 0, 0},
      {{1, 2, 3}, {1.2f, 1.3f, 1.1f}, -70, 20, 45},
      {{0, 9, 0}, {-1, 1, 1}, 10, 10, 10},  // mirrored
  };
  for (const auto& c : cases) {
    Node a;
    a.SetPosition(c.position);
    a.SetScale(c.scale);
    a.Turn(c.turn);
    a.Roll(c.roll);
    a.Pitch(c.pitch);
    Node b;
    b.SetLocalMatrix(a.LocalMatrix());
    EXPECT_TRUE(Near(b.Position(), a.Position()));
    EXPECT_TRUE(Near(b.Direction(), a.Direction()));
    EXPECT_TRUE(Near(b.Up(), a.Up()));
    EXPECT_TRUE(Near(b.Scale(), a.Scale()));
    const glm::mat4 ma = a.LocalMatrix(), mb = b.LocalMatrix();
    for (int col = 0; col < 4; ++col) EXPECT_TRUE(Near(glm::vec3(ma[col]), glm::vec3(mb[col])));
  }
}

TEST(NodeTransform, AbsoluteValuesComeThroughParents) {
  Scene scene;
  auto& parent = scene.AddChild<DummyCube>("parent");
  parent.SetPosition(10, 0, 0);
  parent.Turn(90);  // local +Z -> world -X
  parent.SetScale(2);
  auto& child = parent.AddChild<DummyCube>("child");
  child.SetPosition(0, 1, 5);

  EXPECT_TRUE(Near(child.AbsolutePosition(), {10 - 10, 2, 0}));
  EXPECT_TRUE(Near(child.AbsoluteDirection(), {-1, 0, 0}));
  EXPECT_TRUE(Near(child.AbsoluteUp(), {0, 1, 0}));
  EXPECT_TRUE(Near(child.AbsoluteRight(), {0, 0, 1}));
  EXPECT_TRUE(Near(child.LocalToAbsolute({0, 0, 0}), child.AbsolutePosition()));
  EXPECT_TRUE(Near(child.AbsoluteToLocal(child.AbsolutePosition()), {0, 0, 0}));

  child.SetAbsolutePosition({4, 6, 2});
  EXPECT_TRUE(Near(child.AbsolutePosition(), {4, 6, 2}));
  EXPECT_TRUE(Near(child.Position(), {1, 3, 3}));
}

// World frames are kept between changes: every kind of change, to the node
// or to a parent above it, after its world frame was asked for, shows in the
// next answer.
TEST(NodeTransform, WorldFramesFollowEveryChangeAfterTheyWereAskedFor) {
  struct Change {
    const char* what;
    void (*apply)(Node& grand, Node& parent, Node& child, Node& other);
  };
  const Change changes[] = {
      {"parent position", [](Node&, Node& p, Node&, Node&) { p.SetPosition(10, 20, 30); }},
      {"grandparent scale", [](Node& g, Node&, Node&, Node&) { g.SetScale(2); }},
      {"parent turn", [](Node&, Node& p, Node&, Node&) { p.Turn(30); }},
      {"grandparent roll", [](Node& g, Node&, Node&, Node&) { g.Roll(15); }},
      {"parent pitch", [](Node&, Node& p, Node&, Node&) { p.Pitch(-20); }},
      {"parent direction", [](Node&, Node& p, Node&, Node&) { p.SetDirection(1, 0, 1); }},
      {"parent up", [](Node&, Node& p, Node&, Node&) { p.SetUp(0, 1, 1); }},
      {"parent moves", [](Node&, Node& p, Node&, Node&) { p.Move(50); }},
      {"parent points at", [](Node&, Node& p, Node&, Node&) { p.PointTo({100, 0, -100}); }},
      {"parent matrix", [](Node&, Node& p, Node&, Node&) {
         p.SetLocalMatrix(glm::translate(glm::mat4(1.0f), {5, 6, 7}));
       }},
      {"parent rotations reset", [](Node&, Node& p, Node&, Node&) { p.ResetRotations(); }},
      {"child world position", [](Node&, Node&, Node& c, Node&) { c.SetAbsolutePosition({-40, 0, 40}); }},
      {"child moved to another parent", [](Node&, Node&, Node& c, Node& o) { c.MoveTo(o); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Node root("root");
    Node& grand = root.AddChild<Node>("grand");
    Node& parent = grand.AddChild<Node>("parent");
    Node& child = parent.AddChild<Node>("child");
    Node& other = root.AddChild<Node>("other");
    grand.SetPosition(1, 2, 3);
    grand.Turn(10);
    parent.SetPosition(0, 5, 0);
    parent.Turn(45);
    other.SetPosition(300, 0, 0);
    child.SetPosition(7, 0, 0);
    (void)child.AbsoluteMatrix();
    (void)child.AbsolutePosition();
    change.apply(grand, parent, child, other);
    glm::mat4 expected = child.LocalMatrix();
    for (const Node* p = child.Parent(); p; p = p->Parent()) expected = p->LocalMatrix() * expected;
    const glm::mat4 got = child.AbsoluteMatrix();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(Near(glm::vec3(got[c]), glm::vec3(expected[c])));
    EXPECT_TRUE(Near(child.AbsolutePosition(), glm::vec3(expected[3])));
  }
}

TEST(NodeTree, MoveToKeepsLocalValues) {
  Scene scene;
  auto& a = scene.AddChild<DummyCube>("a");
  auto& b = scene.AddChild<DummyCube>("b");
  a.SetPosition(100, 0, 0);
  b.SetPosition(0, 0, -50);
  b.Turn(45);
  auto& moved = a.AddChild<Camera>("cam");
  moved.SetPosition(1, 2, 3);
  moved.Roll(20);
  moved.SetScale({1, 2, 3});
  const glm::vec3 dir = moved.Direction(), up = moved.Up();

  ASSERT_TRUE(moved.MoveTo(b));
  EXPECT_EQ(moved.Parent(), &b);
  EXPECT_EQ(a.ChildCount(), 0u);
  ASSERT_EQ(b.ChildCount(), 1u);
  EXPECT_EQ(&b.Child(0), &moved);
  EXPECT_TRUE(Near(moved.Position(), {1, 2, 3}));
  EXPECT_TRUE(Near(moved.Direction(), dir));
  EXPECT_TRUE(Near(moved.Up(), up));
  EXPECT_FLOAT_EQ(moved.RollAngle(), 20);
  EXPECT_TRUE(Near(moved.AbsolutePosition(), b.LocalToAbsolute({1, 2, 3})));

  // Never under itself or its own descendant; a root cannot move.
  auto& grandchild = moved.AddChild<DummyCube>("g");
  EXPECT_FALSE(moved.MoveTo(grandchild));
  EXPECT_FALSE(moved.MoveTo(moved));
  EXPECT_FALSE(scene.MoveTo(a));
  EXPECT_EQ(moved.Parent(), &b);
}

TEST(NodeTree, ChildIndexOrder) {
  struct Case {
    std::size_t from, to;
    std::string order;
  };
  const Case cases[] = {
      {3, 1, "adbc"}, {0, 3, "bcda"}, {2, 2, "abcd"}, {1, 99, "acdb"}, {3, 0, "dabc"},
  };
  for (const auto& c : cases) {
    Scene s;
    for (const char* n : {"a", "b", "c", "d"}) s.AddChild<DummyCube>(n);
    Node& moving = s.Child(c.from);
    moving.SetIndex(c.to);
    std::string order;
    for (std::size_t i = 0; i < s.ChildCount(); ++i) order += s.Child(i).Name();
    EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
    EXPECT_EQ(moving.Index(), std::min<std::size_t>(c.to, 3));
  }
}

TEST(NodeTree, FindReleaseAndProgressOrder) {
  struct Recorder : Node {
    Recorder(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log_(log) {}
    void Progress(double dt) override { log_->push_back(Name() + ":" + std::to_string(static_cast<int>(dt * 1000))); }
    std::vector<std::string>* log_;
  };
  std::vector<std::string> log;
  Scene scene;
  auto& a = scene.AddChild<Recorder>("a", &log);
  a.AddChild<Recorder>("a1", &log);
  scene.AddChild<Recorder>("b", &log);
  scene.Update(0.024);
  EXPECT_EQ(log, (std::vector<std::string>{"a:24", "a1:24", "b:24"}));
  EXPECT_EQ(scene.Find("a1")->Parent(), &a);
  EXPECT_EQ(scene.Find("zz"), nullptr);

  auto owned = scene.Release(a);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->Parent(), nullptr);
  EXPECT_EQ(scene.Find("a1"), nullptr);
  Node stranger;
  EXPECT_EQ(scene.Release(stranger), nullptr);
}

// ---------------------------------------------------------------------------
// Character rigs: a body (dummy cube) with a head point at (1, 100, -22) and a
// rear point 111 units along the head's X axis. The look is head - rear, the
// body's -X axis.

struct Rig {
  Scene scene;
  DummyCube* body;
  DummyCube* head;
  DummyCube* rear;
  Rig(glm::vec3 at) {
    body = &scene.AddChild<DummyCube>("Body");
    body->SetPosition(at);
    head = &body->AddChild<DummyCube>("HeadPoint");
    head->SetPosition(1, 100, -22);
    rear = &head->AddChild<DummyCube>("RearPoint");
    rear->SetPosition(111, 0, 0);
  }
  glm::vec3 Look() const { return head->AbsolutePosition() - rear->AbsolutePosition(); }

  // Turn the body to face a target the way bots do: direction set one
  // component at a time from d = body - target.
  void TurnTo(const glm::vec3& target, float headTilt) {
    const glm::vec3 d = glm::normalize(body->AbsolutePosition() - target);
    body->SetDirectionX(-d.z);
    body->SetDirectionY(0);
    body->SetDirectionZ(d.x);
    head->ResetRotations();
    head->Roll(headTilt);
  }
};

TEST(CharacterRig, LookIsBodyMinusXAndLength111) {
  Rig rig({0, 0, 0});
  for (float turn : {0.0f, 37.0f, -120.0f, 180.0f}) {
    rig.body->SetTurnAngle(turn);
    EXPECT_NEAR(glm::length(rig.Look()), 111.0f, 1e-3f);
    EXPECT_TRUE(Near(glm::normalize(rig.Look()), -rig.body->AbsoluteRight()));
  }
}

TEST(CharacterRig, TurnToTargetAtSameHeightLooksAtIt) {
  struct Case {
    float initialTurn;
    glm::vec3 body, target;
    float tilt;
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {500, 0, 0}, 0},
      {0, {0, 0, 0}, {-500, 0, 0}, 1},
      {90, {0, 0, 0}, {0, 0, 300}, -4},
      {-90, {10, 5, 10}, {10, 5, -300}, -2},
      {200, {100, 0, -40}, {-250, 0, 700}, 0},
      {-90, {0, 0, 0}, {-500, 0, 0}, 0},  // starting along +X: the components pass through zero
      {45, {-7, 3, 9}, {800, 3, 801}, 1},
  };
  for (const auto& c : cases) {
    Rig rig(c.body);
    rig.body->Turn(c.initialTurn);
    rig.TurnTo(c.target, c.tilt);
    SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.z << " turn " << c.initialTurn);
    const glm::vec3 look = rig.Look();
    EXPECT_TRUE(Near(Horizontal(look), Horizontal(c.target - c.body)));
    // The body stays upright; a positive head roll lowers the look by as
    // much (the rear point on the head's X axis rises).
    EXPECT_TRUE(Near(rig.body->AbsoluteUp(), {0, 1, 0}));
    const float pitch = glm::degrees(std::asin(glm::normalize(look).y));
    EXPECT_NEAR(pitch, -c.tilt, 1e-2f);
  }
}

// Mouse look: the body turns by dx / divisor, the head's roll becomes
// clamp(roll + dy / divisor, -60, 70).
TEST(CharacterRig, MouseLookTurnsRightAndClampsTheTilt) {
  Rig rig({0, 0, 0});
  const glm::vec3 before = Horizontal(rig.Look());
  rig.body->Turn(600 / 6.0f);  // 600 px to the right, divisor 6
  const glm::vec3 after = Horizontal(rig.Look());
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(before, after))), 100.0f, 1e-2f);
  // Turned to the right: the right of a look L (Y up) is L x Y.
  EXPECT_GT(glm::dot(after, glm::cross(before, glm::vec3(0, 1, 0))), 0.0f);

  struct Step {
    float dy;
    float roll;  // expected after clamping
  };
  const Step steps[] = {{60, 10}, {300, 60}, {120, 70}, {6, 70}, {-600, -30}, {-600, -60}, {-6, -60}, {360, 0}};
  for (const auto& s : steps) {
    const float roll = std::clamp(rig.head->RollAngle() + s.dy / 6.0f, -60.0f, 70.0f);
    rig.head->SetRollAngle(roll);
    EXPECT_FLOAT_EQ(rig.head->RollAngle(), s.roll);
    // A positive roll tilts the view down by as much.
    const float pitch = glm::degrees(std::asin(glm::normalize(rig.Look()).y));
    EXPECT_NEAR(pitch, -s.roll, 1e-2f) << s.dy;
    EXPECT_TRUE(Near(Horizontal(rig.Look()), after));
  }
}

// The Z-up model stands upright (direction (0,1,0)) and faces the view by
// taking the horizontal rear - head vector as its up; +77 roll turns it left.
TEST(CharacterRig, FaceModelAlongTheViewAndTurnForStrafing) {
  struct Case {
    float bodyTurn, headRoll, strafeRoll;
  };
  const Case cases[] = {{0, 0, 0}, {90, 30, 0}, {-135, -50, 77}, {10, 70, -77}};
  for (const auto& c : cases) {
    Rig rig({5, 0, 5});
    auto& model = rig.scene.AddChild<Node>("Actor");
    model.SetDirection(0, 1, 0);
    model.SetUp(1, 0, 0);
    rig.body->Turn(c.bodyTurn);
    rig.head->SetRollAngle(c.headRoll);

    glm::vec3 v = rig.rear->AbsolutePosition() - rig.head->AbsolutePosition();
    v.y = 0;
    model.SetUp(v);
    model.Roll(c.strafeRoll);

    EXPECT_TRUE(Near(model.AbsoluteDirection(), {0, 1, 0}));
    const glm::vec3 facing = -model.AbsoluteUp();  // opposite of rear - head
    const glm::vec3 look = Horizontal(rig.Look());
    const float angle = glm::degrees(std::atan2(glm::dot(glm::cross(look, facing), glm::vec3(0, 1, 0)),
                                                glm::dot(look, facing)));
    // Positive angle = counter-clockwise from above = to the left.
    EXPECT_NEAR(angle, c.strafeRoll, 1e-2f) << c.bodyTurn;
  }
}

// The player camera sits on the rear point and looks at the head point.
TEST(CharacterRig, CameraBehindAndAboveHeadTiltsDownWithRoll) {
  Rig rig({0, 0, 0});
  rig.body->Turn(30);
  auto& cam = rig.rear->AddChild<Camera>("GLCamera1");
  cam.target = rig.head;
  float last_down = -1;
  for (float roll : {5.0f, 20.0f, 45.0f, 70.0f}) {
    rig.head->SetRollAngle(roll);
    const glm::vec3 head = rig.head->AbsolutePosition();
    const glm::vec3 eye = cam.AbsolutePosition();
    const glm::vec3 forward = Horizontal(rig.Look());
    EXPECT_LT(glm::dot(eye - head, forward), 0.0f) << "behind, roll " << roll;
    EXPECT_GT(eye.y, head.y) << "above, roll " << roll;
    const glm::vec3 view = cam.LookDirection();
    EXPECT_TRUE(Near(view, glm::normalize(head - eye)));
    const float down = -glm::degrees(std::asin(view.y));
    EXPECT_NEAR(down, roll, 1e-2f);
    EXPECT_GT(down, last_down);
    last_down = down;
    // The view matrix maps the head onto the eye's -Z axis.
    const glm::vec4 in_eye = cam.ViewMatrix() * glm::vec4(head, 1);
    EXPECT_TRUE(Near(glm::vec3(in_eye), {0, 0, -111}, 1e-2f));
  }
}

TEST(Camera, FocalLengthGivesFieldOfView) {
  Camera cam;
  struct Case {
    float focal;
    int width;
    float fov;
  };
  const Case cases[] = {{64, 1280, 90}, {50, 1000, 90}, {100, 1000, 2 * glm::degrees(std::atan(0.5f))}};
  for (const auto& c : cases) {
    cam.focalLength = c.focal;
    EXPECT_NEAR(cam.HorizontalFov(c.width), c.fov, 1e-3f);
  }
  cam.nearPlaneBias = 30;
  cam.depthOfView = 90000;
  const glm::mat4 p = cam.ProjectionMatrix(1280, 1024);
  // A point on the near plane maps to depth -1, on the far plane to +1.
  const glm::vec4 n = p * glm::vec4(0, 0, -30, 1), f = p * glm::vec4(0, 0, -90000, 1);
  EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f);
  EXPECT_NEAR(f.z / f.w, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace platform
