// Free-form meshes on a tiny 3DS file written by the test: a 200 x 200 floor
// at z = 0 (the file is Z up) and a wall at x = 100 facing -X.
#include <filesystem>
#include <fstream>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/texts.h"
#include "platform/geom/mesh.h"
#include "platform/scene/actor.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Compares by the length of the difference, so the tolerance bounds the whole error and not each
// axis separately; on failure it prints both vectors.
testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-2f) {
  if (glm::length(a - b) <= tol) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                     << b.y << ", " << b.z << ")";
}

// Builds the mesh the fixture saves: two quads of four vertices and two triangles each, so 4
// triangles and 12 indices, counts the later tests check. Each part records its material name, its
// first index and its 6 indices.
MeshData Room() {
  MeshData m;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const char* material) {
    // Offsets the indices past the vertices already added: the floor's base is 0 and the wall's is
    // 4.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const auto& p : {a, b, c, d}) m.vertices.push_back({p, {0, 0, 1}, {0, 0}});
    // The part's first index is 0 for the floor and 6 for the wall.
    const auto first = static_cast<std::uint32_t>(m.indices.size());
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    m.parts.push_back({material, first, 6});
  };
  quad({-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}, "Floor");  // faces +Z
  // The winding gives the facing: (b - a) x (c - a) = (0, 0, 200) x (0, 200, 200) = (-40000, 0,
  // 0), so -X; for the floor, (200, 0, 0) x (200, 200, 0) = (0, 0, 40000), so +Z.
  quad({100, -100, 0}, {100, -100, 200}, {100, 100, 200}, {100, 100, 0}, "Wall");   // faces -X
  // The material names match the parts' material strings; the wall's 0.5 diffuse is checked after
  // loading through a library.
  m.materials.push_back({"Floor", "floor.jpg", {1, 1, 1, 1}});
  m.materials.push_back({"Wall", "wall.jpg", {0.5f, 0.5f, 0.5f, 1}});
  return m;
}

class FreeFormFixture : public testing::Test {
 protected:
  // The folder is named after the test, so each test gets its own folder. Removing it first clears
  // anything left by an earlier run, and the 3DS file is written again before every test.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("scene_ff_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "Level.3DS").string();
    Save3ds(Room(), file_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string file_;
};

TEST_F(FreeFormFixture, LoadsTrianglesMaterialsAndName) {
  FreeForm plain;
  plain.LoadFromFile(file_);
  ASSERT_EQ(plain.Mesh().materials.size(), 2u);
  // Copies the two materials read from the file, so their names can be used to query the library
  // later.
  const MeshMaterial floor = plain.Mesh().materials[0], wall = plain.Mesh().materials[1];
  EXPECT_EQ(wall.textureFile, "wall.jpg");

  MaterialLibrary lib;
  // The name is stored folded, yet Find(floor.name) below still reaches it because lookup falls
  // back to ignoring case.
  lib.Add(FoldCase(floor.name), "mine.jpg");  // already there (case aside): kept, not duplicated
  FreeForm level;
  level.materials = &lib;
  int notified = 0;
  // One load must fire this callback exactly once.
  level.onStructureChanged = [&] { ++notified; };
  level.LoadFromFile(file_);
  EXPECT_EQ(level.Mesh().TriangleCount(), 4u);
  EXPECT_EQ(level.FileName(), file_);
  EXPECT_EQ(notified, 1);
  // Two entries: the floor entry is kept as it was and only the wall is added.
  ASSERT_EQ(lib.Count(), 2u);
  EXPECT_EQ(lib.Find(floor.name)->textureFile, "mine.jpg");
  ASSERT_NE(lib.Find(wall.name), nullptr);
  EXPECT_EQ(lib.Find(wall.name)->textureFile, "wall.jpg");
  EXPECT_NEAR(lib.Find(wall.name)->diffuse.r, 0.5f, 1e-2f);
  for (const auto& part : level.Mesh().parts) EXPECT_NE(lib.Find(part.material), nullptr) << part.material;

  FreeForm centred;
  // As written the room is not centred, since the wall sits at x = 100, so a zero barycentre shows
  // the mesh was shifted on load.
  centred.autoCentering = true;
  centred.LoadFromFile(file_);
  EXPECT_TRUE(Near(Barycentre(centred.Mesh()), {0, 0, 0}));
}

// Stood upright (direction (0,1,0)) the file's Z becomes world Y and the
// file's Y becomes world -Z.
TEST_F(FreeFormFixture, RayCastNearestHitWithAndWithoutOctree) {
  Scene scene;
  auto& level = scene.AddChild<FreeForm>("level");
  level.LoadFromFile(file_);
  level.SetDirection(0, 1, 0);
  struct Case {
    glm::vec3 origin, direction;
    bool hits;
    glm::vec3 point, normal;
  };
  // File points (x, y, 0) land at world (x, 0, -y), so a ray straight down from (10, 50, -20)
  // meets the floor at (10, 0, -20) after 50 units. The slanted ray reaches x = 100 at y = 50 - 25
  // = 25, above the floor, so the wall comes first. From x = 500 the ray passes outside the
  // floor's -100..100 range.
  const Case cases[] = {
      {{10, 50, -20}, {0, -1, 0}, true, {10, 0, -20}, {0, 1, 0}},     // the floor from above
      {{10, 50, -20}, {0, -0.001f, 0}, true, {10, 0, -20}, {0, 1, 0}},  // direction need not be unit
      {{0, 50, 0}, {1, 0, 0}, true, {100, 50, 0}, {-1, 0, 0}},       // the wall
      {{0, 50, 0}, {1, -0.25f, 0}, true, {100, 25, 0}, {-1, 0, 0}},  // wall before floor
      {{0, 50, 0}, {-1, 0, 0}, false, {}, {}},
      {{500, 50, 0}, {0, -1, 0}, false, {}, {}},  // beside the room
      {{0, 50, 0}, {0, 0, 0}, false, {}, {}},
  };
  // Depth -1 runs before any octree exists, and OctreeDepth reports -1 then. Depths 0, 2 and 5
  // rebuild the same level, and every depth must give the same answers.
  for (int depth : {-1, 0, 2, 5}) {
    if (depth >= 0) level.BuildOctree(depth);
    EXPECT_EQ(level.OctreeDepth(), depth);
    for (const auto& c : cases) {
      auto hit = level.RayCast(c.origin, c.direction);
      ASSERT_EQ(hit.has_value(), c.hits) << "depth " << depth << " from " << c.origin.x << "," << c.origin.y;
      if (!c.hits) continue;
      EXPECT_TRUE(Near(hit->point, c.point)) << "depth " << depth;
      EXPECT_TRUE(Near(hit->normal, c.normal, 1e-4f)) << "depth " << depth;
      // The distance is in world units along the ray even when the direction is not unit length,
      // as in the second case.
      EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 1e-2f);
    }
  }
  // A limit shorter than the hit finds nothing.
  EXPECT_FALSE(level.RayCast({10, 50, -20}, {0, -1, 0}, 49.0f).has_value());
  // The floor hit lies 50 units away, between the two limits.
  EXPECT_TRUE(level.RayCast({10, 50, -20}, {0, -1, 0}, 51.0f).has_value());

  // Inverted normals flip the answer.
  level.normalsInverted = true;
  EXPECT_TRUE(Near(level.RayCast({10, 50, -20}, {0, -1, 0})->normal, {0, -1, 0}, 1e-4f));
}

TEST_F(FreeFormFixture, MovingAfterTheBuildOrChangingTheStructure) {
  Scene scene;
  auto& link = scene.AddChild<DummyCube>("link");
  auto& level = link.AddChild<FreeForm>("level");
  level.LoadFromFile(file_);
  level.SetDirection(0, 1, 0);
  level.BuildOctree(3);
  const auto revision = level.Revision();

  // The octree was built before these moves. A floor point in local (5, 0, -10) is scaled to (10,
  // 0, -20) and lifted by the parent to (10, 100, -20), so the ray from y = 500 travels 400.
  link.SetPosition(0, 100, 0);
  level.SetScale(2);
  auto hit = level.RayCast({10, 500, -20}, {0, -1, 0}, 1000.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(Near(hit->point, {10, 100, -20}));
  EXPECT_TRUE(Near(hit->normal, {0, 1, 0}, 1e-4f));
  EXPECT_NEAR(hit->distance, 400.0f, 1e-2f);
  EXPECT_FALSE(level.RayCast({10, 500, -20}, {0, -1, 0}, 399.0f).has_value());

  // A structure change rebuilds the octree in the new placement, same depth.
  level.StructureChanged();
  EXPECT_GT(level.Revision(), revision);
  EXPECT_EQ(level.OctreeDepth(), 3);
  // The rebuild records the node's world matrix at that moment.
  EXPECT_EQ(level.OctreeMatrix(), level.AbsoluteMatrix());
  EXPECT_TRUE(Near(level.RayCast({10, 500, -20}, {0, -1, 0})->point, {10, 100, -20}));
}

TEST_F(FreeFormFixture, BadFilesThrowAndKeepTheOldMesh) {
  FreeForm level;
  level.LoadFromFile(file_);
  level.BuildOctree(2);
  // Writes a file that exists but cannot be read as 3DS, next to the missing file.
  std::ofstream(dir_ / "junk.3ds") << "not a 3ds file at all";
  for (const fs::path& bad : {dir_ / "missing.3ds", dir_ / "junk.3ds"}) {
    try {
      level.LoadFromFile(bad.string());
      ADD_FAILURE() << bad;
    } catch (const LoadError& e) {
      // The message must name the file that failed.
      EXPECT_NE(std::string(e.what()).find(bad.filename().string()), std::string::npos) << e.what();
    }
  }
  // The good mesh, its name and its octree outlast both failures. With no SetDirection here, the
  // file's Z is up, so a ray down -Z hits the floor.
  EXPECT_EQ(level.FileName(), file_);
  EXPECT_EQ(level.Mesh().TriangleCount(), 4u);
  EXPECT_TRUE(level.RayCast({0, 0, 50}, {0, 0, -1}).has_value());
}

// Weapon models are loaded by actors from 3DS: one still bone.
TEST_F(FreeFormFixture, ActorTakesAStaticMesh) {
  MaterialLibrary lib;
  Actor weapon;
  weapon.materials = &lib;
  weapon.LoadMesh(file_);
  // A mesh loaded this way has one animation, 12 indices from the two quads, and one library
  // material per part.
  EXPECT_EQ(weapon.AnimationCount(), 1);
  EXPECT_EQ(weapon.Mesh().indices.size(), 12u);
  EXPECT_EQ(lib.Count(), weapon.Mesh().parts.size());
  // No direction is set, so the ray works in file coordinates and meets the floor at the origin.
  auto hit = weapon.RayCast({0, 0, 50}, {0, 0, -1});
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(Near(hit->point, {0, 0, 0}));
}

// The renderer keeps its copies of meshes by address: a free-form or an actor
// made in the storage of a destroyed one (as the allocator does once the
// memory is free) must not carry a revision the old one had.
TEST_F(FreeFormFixture, ObjectsMadeWhereOthersWereNeverShareARevision) {
  alignas(FreeForm) unsigned char formStorage[sizeof(FreeForm)];
  // Placement new in a local buffer puts the second object at exactly the address of the first.
  auto* first = new (formStorage) FreeForm("first");
  first->LoadFromFile(file_);
  const std::uint64_t old = first->Revision();
  // Objects made with placement new need explicit destructor calls.
  first->~FreeForm();
  auto* second = new (formStorage) FreeForm("second");
  second->LoadFromFile(file_);
  EXPECT_NE(second->Revision(), old);
  second->~FreeForm();

  alignas(Actor) unsigned char actorStorage[sizeof(Actor)];
  auto* weapon = new (actorStorage) Actor("weapon");
  weapon->LoadMesh(file_);
  const std::uint64_t was = weapon->MeshRevision();
  // Reloading on the same actor must also give a new revision.
  weapon->LoadMesh(file_);
  EXPECT_NE(weapon->MeshRevision(), was) << "a mesh loaded again is a new mesh";
  const std::uint64_t last = weapon->MeshRevision();
  weapon->~Actor();
  auto* other = new (actorStorage) Actor("other");
  other->LoadMesh(file_);
  EXPECT_NE(other->MeshRevision(), last);
  EXPECT_NE(other->MeshRevision(), was);
  other->~Actor();

  const std::uint64_t a = NewRevision(), b = NewRevision();
  // Revisions from NewRevision are non-zero and increase from one call to the next.
  EXPECT_GT(a, 0u);
  EXPECT_GT(b, a);
}

}  // namespace
}  // namespace platform
