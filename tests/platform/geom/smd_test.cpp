// SMD reading and posing: a small reference mesh with a "Bip01 R Hand" bone
// and two animation files, poses checked against values worked out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include <glm/geometric.hpp>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/geom/smd.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Root at height 10; the spine 5 above it, turned 90 degrees about Z; the hand
// 3 along the spine's X, which the turn makes model +Y: the hand sits at
// (0, 3, 15). Written with CR LF, tabs and extra blanks, as exporters do.
const char* kHero =
    "// exported\r\n"
    "version 1\r\n"
    "nodes\r\n"
    "  0 \"Bip01\"   -1\r\n"
    "1 \"Bip01 Spine\" 0\r\n"
    "2\t\"Bip01 R Hand\"\t1\r\n"
    "end\r\n"
    "\r\n"
    "skeleton\r\n"
    "time 0\r\n"
    "0  0 0 10  0 0 0\r\n"
    "1 0 0 5 0 0 1.570796327\r\n"
    "2 3 0 0 0 0 0\r\n"
    "end\r\n"
    "triangles\r\n"
    "skin.bmp\r\n"
    "2 0 4 15 0 0 1 0 0\r\n"
    "0 0 4 15 0 0 1 1 0 2 2 0.5 0 0.5\r\n"
    "1 0 5 15 0 0 1 1 1 1 2 0.25\r\n"
    "Head.BMP\r\n"
    "2 0 4 15 0 0 1 0 0\r\n"
    "1 0 0 15 0 0 1 0 1\r\n"
    "1 0 0 16 0 0 1 1 1\r\n"
    "end\r\n";

// Node numbers and order differ from the mesh (a child listed before its
// parent, a bone the mesh lacks): tracks are matched by name.
// Frame 1 moves the root to x = 2, straightens the spine and rolls the hand
// 90 degrees about X; frame 2 moves the root to x = 4 and turns the hand
// (90, 0, 90) degrees about X, Y, Z.
const char* kWalk =
    "version 1\n"
    "nodes\n"
    "5 \"Bip01 R Hand\" 7\n"
    "3 \"Bip01 L Hand\" 9\n"
    "9 \"Bip01\" -1\n"
    "7 \"Bip01 Spine\" 9\n"
    "end\n"
    "skeleton\n"
    "time 0\n"
    "9 0 0 10 0 0 0\n"
    "7 0 0 5 0 0 1.570796327\n"
    "5 3 0 0 0 0 0\n"
    "3 -3 0 0 0 0 0\n"
    "time 1\n"
    "9 2 0 10 0 0 0\n"
    "7 0 0 5 0 0 0\n"
    "5 3 0 0 1.570796327 0 0\n"
    "time 2\n"
    "9 4 0 10 0 0 0\n"
    "5 3 0 0 1.570796327 0 1.570796327\n"
    "end\n";

// No spine track: the spine keeps the mesh's rest pose.
const char* kDeath =
    "version 1\n"
    "nodes\n"
    "0 \"Bip01\" -1\n"
    "1 \"Bip01 R Hand\" 0\n"
    "end\n"
    "skeleton\n"
    "time 0\n"
    "0 0 0 1 0 0 0\n"
    "1 3 0 0 0 0 0\n"
    "end\n";

class Smd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("geom_smd_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Write("7773.smd", kHero);
    Write("Walk.smd", kWalk);
    Write("Death01.anim.SMD", kDeath);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const { WriteFileAtomic(File(name), text); }

  fs::path dir_;
};

void ExpectVec(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
  EXPECT_NEAR(glm::distance(got, want), 0.0f, 1e-4f) << what << ": got (" << got.x << ", " << got.y << ", " << got.z << ")";
}

TEST_F(Smd, ReferenceMeshSkeletonPartsAndWeights) {
  SkinnedMesh mesh = LoadSmdMesh(File("7773.smd"));
  ASSERT_EQ(mesh.skeleton.bones.size(), 3u);
  EXPECT_EQ(mesh.skeleton.Find("Bip01 R Hand"), 2);
  EXPECT_EQ(mesh.skeleton.bones[2].parent, 1);
  EXPECT_EQ(mesh.skeleton.Find("Bip02 R Hand"), -1);
  EXPECT_EQ(mesh.pose.name, "7773");
  EXPECT_EQ(mesh.pose.FrameCount(), 1);

  ASSERT_EQ(mesh.parts.size(), 2u);
  EXPECT_EQ(mesh.parts[0].material, "skin.bmp");
  EXPECT_EQ(mesh.parts[1].material, "Head.BMP");
  EXPECT_EQ(mesh.parts[0].count + mesh.parts[1].count, 6u);
  // The first vertex of both triangles is the same and is stored once.
  EXPECT_EQ(mesh.vertices.size(), 5u);
  EXPECT_EQ(mesh.indices[0], mesh.indices[3]);

  const SkinnedVertex& whole = mesh.vertices[mesh.indices[0]];
  EXPECT_EQ(whole.bones[0], 2);
  EXPECT_FLOAT_EQ(whole.weights[0], 1.0f);
  const SkinnedVertex& split = mesh.vertices[mesh.indices[1]];
  EXPECT_FLOAT_EQ(split.weights[0] + split.weights[1], 1.0f);
  // Links short of 1 leave the rest to the vertex's parent bone (the spine).
  const SkinnedVertex& partial = mesh.vertices[mesh.indices[2]];
  EXPECT_EQ(partial.bones[0], 1);
  EXPECT_FLOAT_EQ(partial.weights[0], 0.75f);
  EXPECT_EQ(partial.bones[1], 2);
  EXPECT_FLOAT_EQ(partial.weights[1], 0.25f);

  auto bind = ComputePose(mesh.skeleton, mesh.pose, 0, false);
  ExpectVec(glm::vec3(bind[2][3]), {0, 3, 15}, "hand at bind");
}

TEST_F(Smd, HandPoseAlongTheWalk) {
  SkinnedMesh mesh = LoadSmdMesh(File("7773.smd"));
  AnimationClip raw = LoadSmdAnimation(File("Walk.smd"));
  EXPECT_EQ(raw.name, "Walk");
  ASSERT_EQ(raw.FrameCount(), 3);
  AnimationClip walk = FitClipToSkeleton(raw, mesh.skeleton, mesh.pose.frames[0]);
  int hand = mesh.skeleton.Find("Bip01 R Hand");

  struct Case {
    float frame;
    bool staticRoot;
    glm::vec3 position, xAxis, yAxis;
  };
  const Case cases[] = {
      {0, false, {0, 3, 15}, {0, 1, 0}, {-1, 0, 0}},
      {1, false, {5, 0, 15}, {1, 0, 0}, {0, 0, 1}},
      // Frame 2 leaves the spine out: it keeps frame 1's straight spine.
      // R = Rz(90) * Ry(0) * Rx(90) takes X to Y and Y to Z.
      {2, false, {7, 0, 15}, {0, 1, 0}, {0, 0, 1}},
      {2, true, {3, 0, 15}, {0, 1, 0}, {0, 0, 1}},
      {7, false, {7, 0, 15}, {0, 1, 0}, {0, 0, 1}},   // clamped to the last frame
  };
  for (const auto& c : cases) {
    auto pose = ComputePose(mesh.skeleton, walk, c.frame, c.staticRoot);
    std::string what = "frame " + std::to_string(c.frame) + (c.staticRoot ? " static" : "");
    ExpectVec(glm::vec3(pose[hand][3]), c.position, what);
    ExpectVec(glm::vec3(pose[hand][0]), c.xAxis, what + " x axis");
    ExpectVec(glm::vec3(pose[hand][1]), c.yAxis, what + " y axis");
  }
  // Halfway between frames 0 and 1: root at x = 1, the spine halfway through
  // its turn (45 degrees), so the hand is 3 along (cos 45, sin 45) from there.
  auto half = ComputePose(mesh.skeleton, walk, 0.5f, false);
  float s = 3.0f * std::sqrt(0.5f);
  ExpectVec(glm::vec3(half[hand][3]), {1 + s, s, 15}, "frame 0.5");
}

TEST_F(Smd, SkinningMovesVerticesWithTheirBones) {
  SkinnedMesh mesh = LoadSmdMesh(File("7773.smd"));
  AnimationClip walk = FitClipToSkeleton(LoadSmdAnimation(File("Walk.smd")), mesh.skeleton, mesh.pose.frames[0]);
  std::vector<glm::mat4> global, skin;
  std::vector<glm::vec3> posed;

  ComputePose(mesh.skeleton, mesh.pose, 0, false, global);
  SkinningMatrices(global, mesh.inverseBind, skin);
  SkinPositions(mesh, skin, posed);
  for (std::size_t i = 0; i < posed.size(); ++i) ExpectVec(posed[i], mesh.vertices[i].position, "bind pose");

  ComputePose(mesh.skeleton, walk, 1, false, global);
  SkinningMatrices(global, mesh.inverseBind, skin);
  SkinPositions(mesh, skin, posed);
  // (0, 4, 15) is 1 along the hand's X; at frame 1 the hand is at (5, 0, 15)
  // with X along model X.
  ExpectVec(posed[mesh.indices[0]], {6, 0, 15}, "on the hand");
  // Half on the hand, half on the root (which moved by 2 along X).
  ExpectVec(posed[mesh.indices[1]], {4, 2, 15}, "half hand, half root");
}

TEST_F(Smd, AnimationNamesAndMissingTracks) {
  SkinnedMesh mesh = LoadSmdMesh(File("7773.smd"));
  AnimationClip raw = LoadSmdAnimation(File("Death01.anim.SMD"));
  EXPECT_EQ(raw.name, "Death01");
  AnimationClip death = FitClipToSkeleton(raw, mesh.skeleton, mesh.pose.frames[0]);
  ASSERT_EQ(death.bones.size(), 3u);
  auto pose = ComputePose(mesh.skeleton, death, 0, false);
  // Root at height 1, spine from the rest pose (5 up, turned 90 degrees).
  ExpectVec(glm::vec3(pose[2][3]), {0, 3, 6}, "hand");
  // A reference file read as an animation gives its pose.
  EXPECT_EQ(LoadSmdAnimation(File("7773.smd")).FrameCount(), 1);
}

TEST_F(Smd, Cp1251NamesBecomeUtf8) {
  // Texture and bone names written by Russian Windows tools; UTF-8 stays as is.
  Write("ru.smd",
        "version 1\nnodes\n0 \"\xEA\xEE\xF1\xF2\xFC\" -1\n1 \"кисть\" 0\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\n"
        "1 0 0 0 0 0 0\nend\ntriangles\n\xEF\xE8\xF0\xE0\xF2.bmp\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 0 0\n"
        "1 0 1 0 0 0 1 0 0\nend\n");
  SkinnedMesh mesh = LoadSmdMesh(File("ru.smd"));
  EXPECT_EQ(mesh.skeleton.bones[0].name, "кость");
  EXPECT_EQ(mesh.skeleton.Find("кисть"), 1);
  ASSERT_EQ(mesh.parts.size(), 1u);
  EXPECT_EQ(mesh.parts[0].material, "пират.bmp");
}

TEST_F(Smd, BadFilesThrowLoadErrorWithTheLine) {
  const std::string nodes = "version 1\nnodes\n0 \"root\" -1\nend\n";
  struct Case {
    const char* what;
    std::string text;
    const char* reasonHas;
  };
  const Case cases[] = {
      {"empty", "", "empty"},
      {"other version", "version 2\n", "line 1"},
      {"nodes without end", "version 1\nnodes\n0 \"root\" -1\n", "line 3"},
      {"unknown parent", "version 1\nnodes\n0 \"a\" -1\n1 \"b\" 4\nend\n", "line 4"},
      {"parent loop", "version 1\nnodes\n0 \"a\" 1\n1 \"b\" 0\nend\n", "own ancestor"},
      {"bad number", nodes + "skeleton\ntime 0\n0 0 0 1x 0 0 0\nend\n", "line 7"},
      {"short bone line", nodes + "skeleton\ntime 0\n0 0 0 1\nend\n", "line 7"},
      {"bone before time", nodes + "skeleton\n0 0 0 0 0 0 0\nend\n", "line 6"},
      {"unknown bone", nodes + "skeleton\ntime 0\n3 0 0 0 0 0 0\nend\n", "line 7"},
      {"no frames", nodes + "skeleton\nend\ntriangles\nend\n", "no skeleton frames"},
      {"triangle cut short", nodes + "skeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\nm.bmp\n0 0 0 0 0 0 1 0 0\nend\n",
       "line 12"},
      {"vertex with a missing link", nodes + "skeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\nm.bmp\n0 0 0 0 0 0 1 0 0 2 0 1\n",
       "line 11"},
      {"no triangles", nodes + "skeleton\ntime 0\n0 0 0 0 0 0 0\nend\n", "no triangles"},
      {"node its own parent", "version 1\nnodes\n0 \"a\" -1\n1 \"b\" 1\nend\n", "line 4: node 1 is its own ancestor"},
      {"loop off a root", "version 1\nnodes\n0 \"a\" -1\n1 \"b\" 3\n2 \"c\" 1\n3 \"d\" 2\nend\n", "own ancestor"},
      {"nan in a bone", nodes + "skeleton\ntime 0\n0 0 nan 0 0 0 0\nend\n", "line 7: 'nan' is not a finite number"},
      {"inf in a bone", nodes + "skeleton\ntime 0\n0 0 0 0 0 -inf 0\nend\n", "line 7: '-inf' is not a finite number"},
      {"nan in a vertex", nodes + "skeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\nm.bmp\n0 0 0 0 0 0 1 0 0\n"
                          "0 1 0 0 0 0 1 NaN 0\n0 0 1 0 0 0 1 0 0\nend\n", "line 12: 'NaN' is not a finite number"},
      {"inf weight", nodes + "skeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\nm.bmp\n0 0 0 0 0 0 1 0 0 1 0 infinity\n",
       "line 11: 'infinity' is not a finite number"},
  };
  for (const auto& c : cases) {
    Write("bad.smd", c.text);
    try {
      LoadSmdMesh(File("bad.smd"));
      ADD_FAILURE() << c.what << " loaded";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file(), File("bad.smd")) << c.what;
      EXPECT_NE(e.reason().find(c.reasonHas), std::string::npos) << c.what << ": " << e.reason();
    }
  }
  EXPECT_THROW(LoadSmdAnimation(File("missing.smd")), LoadError);
}

// nodes: "id "name" parent" lines; every node's parent is the next one, the
// last is the root, so the file lists each child before its parent.
std::string Chain(std::size_t count) {
  std::string text = "version 1\nnodes\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += std::to_string(i) + " \"b" + std::to_string(i) + "\" " + (i + 1 < count ? std::to_string(i + 1) : "-1") + "\n";
  }
  return text + "end\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\n";
}

TEST_F(Smd, LongParentChainsAreSortedWithoutRecursion) {
  // The longest chain a file may hold comes out parents first.
  Write("chain.smd", Chain(kSmdMaxNodes));
  AnimationClip clip = LoadSmdAnimation(File("chain.smd"));
  ASSERT_EQ(clip.bones.size(), kSmdMaxNodes);
  EXPECT_EQ(clip.bones.front(), "b" + std::to_string(kSmdMaxNodes - 1));
  EXPECT_EQ(clip.bones.back(), "b0");
  Write("chain_mesh.smd", Chain(kSmdMaxNodes) + "triangles\nm.bmp\n0 0 0 0 0 0 1 0 0\n0 1 0 0 0 0 1 0 0\n0 0 1 0 0 0 1 0 0\nend\n");
  SkinnedMesh mesh = LoadSmdMesh(File("chain_mesh.smd"));
  for (std::size_t b = 0; b < mesh.skeleton.bones.size(); ++b) {
    ASSERT_EQ(mesh.skeleton.bones[b].parent, static_cast<int>(b) - 1) << b;
  }
  // Tens of thousands of nodes (which overflowed the stack) are refused at
  // the first node past the bound.
  Write("chain.smd", Chain(40000));
  try {
    LoadSmdAnimation(File("chain.smd"));
    ADD_FAILURE() << "40,000 nodes loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(e.reason().find("line " + std::to_string(kSmdMaxNodes + 3) + ": more than"), std::string::npos)
        << e.reason();
  }
}

TEST_F(Smd, SkeletonFramesAreBoundedByNodesTimesFrames) {
  // A 40 kB file: a thousand nodes and 2,100 one-line frames would hold
  // 2.1 million bone transforms, past the bound at frame 2,049.
  std::string text = "version 1\nnodes\n0 \"root\" -1\n";
  for (int i = 1; i < 1024; ++i) text += std::to_string(i) + " \"b\" 0\n";
  text += "end\nskeleton\n";
  for (int f = 0; f < 2100; ++f) text += "time " + std::to_string(f) + "\n";
  Write("long.smd", text + "end\n");
  try {
    LoadSmdAnimation(File("long.smd"));
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(e.reason().find("line " + std::to_string(1024 + 5 + 2048) + ": more than 2097152 bone transforms"),
              std::string::npos)
        << e.reason();
  }
  // Up to the bound it loads.
  text = "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\n";
  for (int f = 0; f < 3000; ++f) text += "time " + std::to_string(f) + "\n";
  Write("short.smd", text + "0 0 0 0 0 0 0\nend\n");
  EXPECT_EQ(LoadSmdAnimation(File("short.smd")).FrameCount(), 3000);
}

TEST_F(Smd, ABareFileNameIsReportedWithItsFolder) {
  // Characters are loaded from inside their folders: "Walk.smd: line 7"
  // alone would not say whose Walk it is.
  Write("Walk.smd", "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 x 0 0 0\nend\n");
  fs::path before = CurrentFolder();
  SetCurrentFolder(dir_);
  std::string what;
  try {
    LoadSmdAnimation("Walk.smd");
  } catch (const LoadError& e) {
    what = e.what();
  }
  SetCurrentFolder(before);
  EXPECT_EQ(what.rfind((dir_ / "Walk.smd").string() + ": line 7: ", 0), 0u) << what;
}

}  // namespace
}  // namespace platform
