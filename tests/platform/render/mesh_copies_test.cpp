// The renderer keeps a GPU copy of each mesh it draws, found by the mesh's
// address. An object made where a destroyed one was (the allocator hands the
// freed memory out again, which the sanitizer build's quarantine hides) must
// be drawn with its own mesh, not the copy of the old one. Here the memory is
// reused on purpose, so the case comes up in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include <unistd.h>

#include "../../support/offscreen_gl.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160, kHeight = 120;

// A square facing the eye (+Z), 4 wide, centred at x.
MeshData Square(float x, const std::string& material) {
  MeshData m;
  const glm::vec3 n(0, 0, 1);
  m.vertices = {{{x - 2, -2, 0}, n, {0, 0}}, {{x + 2, -2, 0}, n, {1, 0}}, {{x + 2, 2, 0}, n, {1, 1}},
                {{x - 2, 2, 0}, n, {0, 1}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  m.parts.push_back({material, 0, 6});
  return m;
}

// The same square as a character of one bone, in an SMD file.
std::string SquareSmd(float x, const std::string& material) {
  std::ostringstream s;
  s << "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\n";
  const MeshData m = Square(x, material);
  for (std::size_t i = 0; i < m.indices.size(); ++i) {
    if (i % 3 == 0) s << material << "\n";
    const MeshVertex& v = m.vertices[m.indices[i]];
    s << "0 " << v.position.x << " " << v.position.y << " " << v.position.z << " 0 0 1 " << v.uv.x << " "
      << v.uv.y << "\n";
  }
  s << "end\n";
  return s.str();
}

class MeshCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    dir = fs::temp_directory_path() / ("mesh_copies_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"red", "green"}) {
      Material& m = materials.Add(name, "");
      m.textureEnabled = false;
      m.diffuse = name[0] == 'r' ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 1, 0, 1);
    }
    camera = &AddFrontCamera(scene, kWidth, 100);
    scene.AddChild<Light>("light").SetPosition(0, 0, 20);
    renderer->SetMaterials(&materials);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // The colour in the middle of the left and the right half.
  std::pair<glm::u8vec3, glm::u8vec3> Draw() {
    renderer->BeginFrame(kWidth, kHeight, {.background = {0, 0, 0, 1}, .fog = false});
    renderer->DrawScene(scene, *camera);
    renderer->FinishScene();
    const std::vector<std::uint8_t> px = renderer->ReadPixels();
    auto at = [&](int x) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(kHeight / 2) * kWidth + x) * 4];
      return glm::u8vec3(p[0], p[1], p[2]);
    };
    return {at(kWidth / 4), at(kWidth * 3 / 4)};
  }

  // Destroys the node and makes another of the same kind in its memory.
  template <class T>
  T& Remake(T& old, const std::string& name) {
    Node* raw = scene.Release(old).release();
    EXPECT_EQ(static_cast<void*>(raw), static_cast<void*>(&old));
    old.~T();
    T* made = new (raw) T(name);
    scene.Adopt(std::unique_ptr<Node>(made));
    return *made;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  MaterialLibrary materials;
  Scene scene;
  Camera* camera = nullptr;
  fs::path dir;
};

bool Red(glm::u8vec3 c) { return c.r > 100 && c.g < 50; }
bool Green(glm::u8vec3 c) { return c.g > 100 && c.r < 50; }
bool Dark(glm::u8vec3 c) { return c.r < 20 && c.g < 20 && c.b < 20; }

TEST_F(MeshCopiesTest, AFreeFormMadeWhereADestroyedOneWasShowsItsOwnMesh) {
  auto& first = scene.AddChild<FreeForm>("first");
  first.materials = &materials;
  first.SetMesh(Square(-4, "red"));
  auto [left, right] = Draw();
  EXPECT_TRUE(Red(left));
  EXPECT_TRUE(Dark(right));

  auto& second = Remake(first, "second");
  second.materials = &materials;
  second.SetMesh(Square(4, "green"));
  std::tie(left, right) = Draw();
  EXPECT_TRUE(Dark(left)) << "the destroyed free-form's mesh is still drawn";
  EXPECT_TRUE(Green(right)) << "the new free-form's mesh is not drawn";
}

TEST_F(MeshCopiesTest, AnActorMadeWhereADestroyedOneWasShowsItsOwnMesh) {
  std::ofstream(dir / "left.smd") << SquareSmd(-4, "red");
  std::ofstream(dir / "right.smd") << SquareSmd(4, "green");
  auto& first = scene.AddChild<Actor>("first");
  first.materials = &materials;
  first.LoadMesh((dir / "left.smd").string());
  auto [left, right] = Draw();
  EXPECT_TRUE(Red(left));
  EXPECT_TRUE(Dark(right));

  // Loading another model into the same actor is a new mesh as well.
  first.LoadMesh((dir / "right.smd").string());
  std::tie(left, right) = Draw();
  EXPECT_TRUE(Dark(left));
  EXPECT_TRUE(Green(right));

  auto& second = Remake(first, "second");
  second.materials = &materials;
  second.LoadMesh((dir / "left.smd").string());
  std::tie(left, right) = Draw();
  EXPECT_TRUE(Red(left)) << "the new actor's mesh is not drawn";
  EXPECT_TRUE(Dark(right)) << "the destroyed actor's mesh is still drawn";
}

}  // namespace
}  // namespace platform
