// Animated actors and proxies on a small SMD fixture written by the test: a
// root bone and "Bip01 R Hand" 10 units along X, with a triangle on the hand.
// Walk moves the root 5 units along X per frame; Fire lifts it 3 per frame.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Passes when the two points are at most tol apart, and prints both points otherwise.
testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-3f) {
  if (glm::length(a - b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                     << b.y << ", " << b.z << ")";
}

// The hand's parent index 0 makes it a child of the root, so moving the root moves the hand.
const char* kNodes =
    "nodes\n"
    "0 \"Bip01\" -1\n"
    "1 \"Bip01 R Hand\" 0\n"
    "end\n";

// One skeleton frame per given root position, all rotations zero; the hand always sits 10 units
// along the root's X, so a root at (5, 0, 0) puts the hand at (15, 0, 0).
std::string Skeleton(const std::vector<glm::vec3>& rootPositions) {
  std::string s = "skeleton\n";
  for (std::size_t f = 0; f < rootPositions.size(); ++f) {
    const glm::vec3& p = rootPositions[f];
    s += "time " + std::to_string(f) + "\n";
    s += "0 " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + " 0 0 0\n";
    s += "1 10 0 0 0 0 0\n";
  }
  return s + "end\n";
}

class ActorFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test so tests never share files, and removing it first
    // clears anything a failed run left behind.
    dir_ = fs::temp_directory_path() /
           ("scene_actor_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // One triangle on bone 1 in the plane x = 10, with vertices (10, -1, -1), (10, 1, -1), (10, 0,
    // 1) and normal +X, so in the rest pose it lies on the hand.
    Write("hero.smd", std::string("version 1\n") + kNodes + Skeleton({{0, 0, 0}}) +
                          "triangles\nskin.bmp\n"
                          "1 10 -1 -1 1 0 0 0 0\n"
                          "1 10 1 -1 1 0 0 1 0\n"
                          "1 10 0 1 1 0 0 0 1\n"
                          "end\n");
    Write("Walk.smd", std::string("version 1\n") + kNodes + Skeleton({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}}));
    Write("Fire.anim.smd", std::string("version 1\n") + kNodes + Skeleton({{0, 1, 0}, {0, 4, 0}}));
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the full path so a caller can write a file and load it in one step.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return Path(name);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Animation 0 comes from the mesh file itself, so the two clips must get indices 1 and 2 in this
  // order; the 50 ms interval is what the frame counts below are worked from.
  Actor& LoadHero(Node& parent) {
    Actor& a = parent.AddChild<Actor>("hero");
    a.LoadMesh(Path("hero.smd"));
    EXPECT_EQ(a.AddAnimation(Path("Walk.smd")), 1);
    EXPECT_EQ(a.AddAnimation(Path("Fire.anim.smd")), 2);
    a.player.interval = 50;
    return a;
  }
  // The translation column of the hand's bone matrix: where the hand stands relative to the actor,
  // without the actor's own transform.
  glm::vec3 Hand(const Actor& a) { return glm::vec3((*a.BoneMatrix("Bip01 R Hand"))[3]); }

  fs::path dir_;
};

// Frames of all files are appended to one list: hero's single frame is 0, Walk's four are 1 to 4
// and Fire's two are 5 to 6, seven in total.
TEST_F(ActorFixture, AnimationsAreNamedRangesOfOneFrameList) {
  Scene scene;
  Actor& a = LoadHero(scene);
  struct Row {
    const char* name;
    int start, end;
  };
  const Row rows[] = {{"hero", 0, 0}, {"Walk", 1, 4}, {"Fire", 5, 6}};
  ASSERT_EQ(a.AnimationCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.Animation(i).name, rows[i].name);
    EXPECT_EQ(a.Animation(i).startFrame, rows[i].start);
    EXPECT_EQ(a.Animation(i).endFrame, rows[i].end);
  }
  EXPECT_EQ(a.FrameCount(), 7);
  EXPECT_EQ(a.CurrentAnimation(), "hero");
  EXPECT_EQ(a.FileName(), Path("hero.smd"));
}

TEST_F(ActorFixture, SwitchingByIndexOrName) {
  Scene scene;
  Actor& a = LoadHero(scene);
  struct Case {
    std::string name;  // empty: by index
    int index;
    bool ok;
    std::string current;
    int frame;
  };
  // Applied in order to the same actor: a failed switch leaves the animation and frame as they
  // were, names match regardless of case, and index 7 is past the three animations.
  const Case cases[] = {
      {"", 1, true, "Walk", 1},     {"Fire", 0, true, "Fire", 5}, {"walk", 0, true, "Walk", 1},
      {"Run", 0, false, "Walk", 1}, {"", 7, false, "Walk", 1},    {"", 0, true, "hero", 0},
  };
  for (const auto& c : cases) {
    const bool ok = c.name.empty() ? a.SwitchToAnimation(c.index) : a.SwitchToAnimation(c.name);
    EXPECT_EQ(ok, c.ok) << c.name << c.index;
    EXPECT_EQ(a.CurrentAnimation(), c.current);
    EXPECT_EQ(a.player.currentFrame, c.frame);
  }
}

TEST_F(ActorFixture, PlaybackOverTimeByMode) {
  struct Case {
    AnimationMode mode;
    std::vector<double> dts;
    std::vector<int> frames;  // after each dt
  };
  // At 50 ms per frame each 0.05 s is one frame: Loop wraps from 4 back to Walk's first frame 1,
  // LoopBackward wraps from 1 to 4, PlayOnce stops at 4 and None never moves. In the last case
  // 200.1 s is 4002 intervals, and 4002 mod 4 = 2 puts the frame two past 1, at 3.
  const Case cases[] = {
      {AnimationMode::Loop, {0.05, 0.05, 0.05, 0.05, 0.05}, {2, 3, 4, 1, 2}},
      {AnimationMode::Loop, {0.024, 0.024, 0.024, 0.03}, {1, 1, 2, 3}},  // time adds up: 48, 72, 102 ms
      {AnimationMode::LoopBackward, {0.05, 0.05, 0.05, 0.05, 0.05}, {4, 3, 2, 1, 4}},
      {AnimationMode::PlayOnce, {0.05, 0.1, 0.05, 1.0}, {2, 4, 4, 4}},
      {AnimationMode::None, {0.05, 1.0}, {1, 1}},
      {AnimationMode::Loop, {0.2 * 1000 + 0.1}, {3}},  // a long pause keeps the phase: 4002 frames
  };
  for (const auto& c : cases) {
    // A fresh scene and actor for each case, so no playback time carries over between cases.
    Scene scene;
    Actor& a = LoadHero(scene);
    a.SwitchToAnimation("Walk");
    a.player.mode = c.mode;
    std::vector<int> seen;
    for (double dt : c.dts) {
      scene.Update(dt);
      seen.push_back(a.player.currentFrame);
    }
    EXPECT_EQ(seen, c.frames) << static_cast<int>(c.mode);
    EXPECT_EQ(a.CurrentAnimation(), "Walk");
  }
}

TEST_F(ActorFixture, BoneMatricesFollowTheFrameAndTheActorTransform) {
  Scene scene;
  Actor& a = LoadHero(scene);
  // At scale 2 and x = 100, frame f puts the hand at 10 + 5f relative to the actor and at 100 +
  // 2(10 + 5f) in the world, e.g. 25 and 150 at f = 3.
  a.SetPosition(100, 0, 0);
  a.SetScale(2);
  a.SwitchToAnimation("Walk");
  for (int f = 0; f < 4; ++f) {
    EXPECT_TRUE(Near(Hand(a), {10 + 5 * f, 0, 0})) << f;
    EXPECT_TRUE(Near(glm::vec3((*a.AbsoluteBoneMatrix("Bip01 R Hand"))[3]), {100 + 2 * (10 + 5 * f), 0, 0}));
    scene.Update(0.05);
  }
  // A bone name the skeleton lacks gives no matrix at all.
  EXPECT_FALSE(a.BoneMatrix("Bip02 R Hand").has_value());
  EXPECT_FALSE(a.AbsoluteBoneMatrix("Bip02 R Hand").has_value());

  // With the root translation made static the hand stays where frame 0 has it.
  a.MakeSkeletalTranslationStatic(1);
  a.SwitchToAnimation(1);
  scene.Update(0.1);
  EXPECT_EQ(a.player.currentFrame, 3);
  EXPECT_TRUE(Near(Hand(a), {10, 0, 0}));
  // Other animations keep theirs.
  a.SwitchToAnimation("Fire");
  scene.Update(0.05);
  EXPECT_TRUE(Near(Hand(a), {10, 4, 0}));
  // The rest pose when the reference is not the skeleton.
  a.reference = ActorReference::None;
  EXPECT_TRUE(Near(Hand(a), {10, 0, 0}));
}

TEST_F(ActorFixture, ProxiesPlayTheirOwnAnimationAndStoreBones) {
  Scene scene;
  Actor& master = LoadHero(scene);
  // Hidden so that only the proxies' poses count; its own player stays on the one-frame hero
  // animation.
  master.SetVisible(false);
  auto& body = scene.AddChild<DummyCube>("Body");
  body.SetPosition(0, 0, 500);
  auto& model = body.AddChild<ActorProxy>("Model");
  model.master = &master;
  model.storeBonesMatrix = true;
  model.player.interval = 50;
  // Scale, direction and up together turn the model's local X to world +Z, as checked further
  // down.
  model.SetScale(3);
  model.SetDirection(0, 1, 0);
  model.SetUp(1, 0, 0);
  auto& other = scene.AddChild<ActorProxy>("FarModel");
  other.master = &master;  // no storeBonesMatrix

  // Stored bones exist only once an update has evaluated them.
  EXPECT_FALSE(model.BoneMatrix("Bip01 R Hand").has_value());  // not evaluated yet
  model.SetAnimation("Walk");
  other.SetAnimation("Fire");
  EXPECT_EQ(model.Animation(), "Walk");
  // After 50 ms the model moves from Walk's frame 1 to 2 (root at 5, hand at 15), while other
  // stays on Fire's frame 5.
  scene.Update(0.05);
  EXPECT_EQ(model.player.currentFrame, 2);
  EXPECT_EQ(master.player.currentFrame, 0);  // the master plays on its own
  EXPECT_EQ(other.player.currentFrame, 5);   // interval 100 by default
  ASSERT_TRUE(model.BoneMatrix("Bip01 R Hand").has_value());
  EXPECT_TRUE(Near(glm::vec3((*model.BoneMatrix("Bip01 R Hand"))[3]), {15, 0, 0}));
  EXPECT_FALSE(model.BoneMatrix("Bip02 R Hand").has_value());
  EXPECT_FALSE(other.HasStoredBones());

  // A weapon placed by the stored hand matrix lands on the drawn hand.
  auto& weapon = scene.AddChild<ActorProxy>("WeaponModel");
  // The proxy's absolute matrix times the stored hand matrix is the hand's world placement: 15
  // along local X, scaled by 3, gives 45 along world Z from the body at z = 500.
  weapon.SetLocalMatrix(model.AbsoluteMatrix() * *model.BoneMatrix("Bip01 R Hand"));
  EXPECT_TRUE(Near(weapon.AbsolutePosition(), model.LocalToAbsolute({15, 0, 0})));
  // The model's X (the Z-up file's forward) is world +Z, scaled 3 times.
  EXPECT_TRUE(Near(weapon.AbsolutePosition(), {0, 0, 500 + 45}));

  // A hidden proxy keeps its frame running but its stored bones as they were.
  model.SetVisible(false);
  scene.Update(0.05);
  EXPECT_EQ(model.player.currentFrame, 3);
  EXPECT_TRUE(Near(glm::vec3((*model.BoneMatrix("Bip01 R Hand"))[3]), {15, 0, 0}));
  model.SetVisible(true);
  scene.Update(0.05);
  EXPECT_TRUE(Near(glm::vec3((*model.BoneMatrix("Bip01 R Hand"))[3]), {25, 0, 0}));

  // An unknown animation name is kept but plays nothing new.
  model.SetAnimation("Death01");
  EXPECT_EQ(model.Animation(), "Death01");
  EXPECT_EQ(model.player.currentFrame, 4);
}

TEST_F(ActorFixture, RayTestsGoThroughThePosedMeshWithEachTransform) {
  Scene scene;
  Actor& master = LoadHero(scene);
  master.SetVisible(false);
  master.SwitchToAnimation("Walk");
  auto& proxy = scene.AddChild<ActorProxy>("Model");
  proxy.master = &master;
  proxy.SetPosition(0, 0, 500);
  proxy.SetScale(3);
  proxy.SetDirection(0, 1, 0);
  proxy.SetUp(1, 0, 0);
  proxy.SetAnimation("Walk");
  scene.Update(0.1);  // master frame 3 (50 ms), proxy frame 2 (100 ms): the hand at x = 20 and 15

  struct Case {
    const Node* node;
    glm::vec3 handLocal;
  };
  const Case cases[] = {{&master, {20, 0, 0}}, {&proxy, {15, 0, 0}}};
  // Each target is the hand in world space, where the triangle lies across the node's right axis;
  // the ray starts 100 units out along that axis.
  for (const auto& c : cases) {
    const glm::vec3 target = c.node->LocalToAbsolute(c.handLocal);
    const glm::vec3 normal = glm::normalize(c.node->AbsoluteRight());
    const glm::vec3 from = target + normal * 100.0f;
    // The direction has length 2, yet the expected distance is 100, so distance is measured in
    // world units, not in multiples of the direction.
    auto hit = c.node->RayCast(from, -normal * 2.0f);
    ASSERT_TRUE(hit.has_value()) << c.node->Name();
    EXPECT_TRUE(Near(hit->point, target));
    EXPECT_NEAR(hit->distance, 100.0f, 1e-2f);
    // The absolute value allows for the face being hit from either side.
    EXPECT_NEAR(std::fabs(glm::dot(hit->normal, normal)), 1.0f, 1e-4f);
    // Aimed beside the triangle, or away from it: no hit.
    EXPECT_FALSE(c.node->RayCast(from + c.node->AbsoluteUp() * 50.0f, -normal).has_value());
    EXPECT_FALSE(c.node->RayCast(from, normal).has_value());
  }
  // Inverted normals flip the hit normal.
  const glm::vec3 n0 = proxy.RayCast(proxy.LocalToAbsolute({15, 0, 0}) + glm::vec3(0, 0, 100), {0, 0, -1})->normal;
  master.normalsInverted = true;
  const glm::vec3 n1 = proxy.RayCast(proxy.LocalToAbsolute({15, 0, 0}) + glm::vec3(0, 0, 100), {0, 0, -1})->normal;
  EXPECT_TRUE(Near(n0, -n1));
}

TEST_F(ActorFixture, BadFilesThrowAndKeepWhatWasLoaded) {
  Scene scene;
  Actor& a = LoadHero(scene);
  // broken.smd has a word where a number belongs, and notsmd.smd has no SMD header at all.
  Write("broken.smd", "version 1\nnodes\n0 \"Bip01\" -1\nend\nskeleton\ntime 0\n0 zero 0 0 0 0 0\nend\n");
  Write("notsmd.smd", "hello\n");
  // Each bad file is tried both as a mesh and as an animation, and every error message must name
  // the file.
  for (const char* name : {"missing.smd", "broken.smd", "notsmd.smd"}) {
    for (bool asMesh : {true, false}) {
      try {
        if (asMesh)
          a.LoadMesh(Path(name));
        else
          a.AddAnimation(Path(name));
        ADD_FAILURE() << name;
      } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      }
    }
  }
  // The failed loads leave the three animations and the mesh file name as they were.
  EXPECT_EQ(a.AnimationCount(), 3);
  EXPECT_EQ(a.FileName(), Path("hero.smd"));

  // An actor with no mesh refuses animations and answers ray casts and bone queries with nothing.
  Actor empty;
  EXPECT_THROW(empty.AddAnimation(Path("Walk.smd")), LoadError);
  EXPECT_FALSE(empty.RayCast({0, 0, 0}, {1, 0, 0}).has_value());
  EXPECT_FALSE(empty.BoneMatrix("Bip01").has_value());
  empty.ProgressTree(0.1);  // nothing loaded: nothing to do, no crash
}

TEST_F(ActorFixture, AClipFittedToABigSkeletonIsBounded) {
  // Each file alone is small, but the clip's 2,049 frames fitted to the
  // mesh's 1,024 bones would be past 2^21 bone transforms.
  std::string mesh = "version 1\nnodes\n0 \"Bip01\" -1\n";
  // Bones 1 to 1023 all hang off the root, 1,024 bones in total.
  for (int i = 1; i < 1024; ++i) mesh += std::to_string(i) + " \"b" + std::to_string(i) + "\" 0\n";
  Write("big.smd", mesh + "end\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\nskin.bmp\n"
                          "0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 0 0\n0 0 1 0 0 0 1 0 0\nend\n");
  std::string clip = "version 1\nnodes\n0 \"Bip01\" -1\nend\nskeleton\n";
  // 2049 × 1024 = 2,098,176, which is 1,024 past 2^21 = 2,097,152; 2048 frames would come to
  // exactly 2^21.
  for (int f = 0; f < 2049; ++f) clip += "time " + std::to_string(f) + "\n0 0 0 0 0 0 0\n";
  Write("Long.smd", clip + "end\n");
  Scene scene;
  Actor& a = scene.AddChild<Actor>("big");
  a.LoadMesh(Path("big.smd"));
  try {
    a.AddAnimation(Path("Long.smd"));
    ADD_FAILURE() << "fitted";
  } catch (const LoadError& e) {
    // The error names the clip, not the mesh, and its reason gives both counts.
    EXPECT_EQ(e.file(), Path("Long.smd"));
    EXPECT_NE(e.reason().find("2049 frames for the mesh's 1024 bones"), std::string::npos) << e.reason();
  }
  // The refused clip adds nothing: only the mesh's own animation remains.
  EXPECT_EQ(a.AnimationCount(), 1);
}

TEST_F(ActorFixture, AutoCentringMovesMeshAndBonesTogether) {
  Scene scene;
  Actor& a = scene.AddChild<Actor>("centred");
  // Set before LoadMesh so that the centring applies to the mesh as it loads.
  a.autoCentering = true;
  a.LoadMesh(Path("hero.smd"));
  // The three vertices average (10, 0, -1/3).
  EXPECT_TRUE(Near(a.MeshOffset(), {10, 0, -1.0f / 3}));
  // The bones shift by the same offset: the hand at (10, 0, 0) minus (10, 0, -1/3) is (0, 0, 1/3).
  EXPECT_TRUE(Near(Hand(a), {0, 0, 1.0f / 3}));
  std::vector<glm::vec3> posed;
  a.PosedPositions(0, posed);
  ASSERT_EQ(posed.size(), 3u);
  // The first vertex (10, -1, -1) minus the offset is (0, -1, -2/3).
  EXPECT_TRUE(Near(posed[0], {0, -1, -1 + 1.0f / 3}));
}

}  // namespace
}  // namespace platform
