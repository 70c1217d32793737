// A small scene of nodes rendered offscreen and checked by the colours where
// things must show (a textured 3DS box, a skinned actor, a world sprite, HUD
// sprites and a Cyrillic HUD text, fog); the same scene run without drawing
// ends in the same state. Writes the PNG for a person to look at.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/offscreen_gl.h"
#include "platform/core/error.h"
#include "platform/geom/mesh.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A square picture in two colours: a checker of 1-texel cells so that
// texturing and tiling show.
void WritePng(const fs::path& path, int size, glm::u8vec3 a, glm::u8vec3 b) {
  std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int i = 0; i < size * size; ++i) {
    glm::u8vec3 c = (i % size + i / size) % 2 ? b : a;
    px[i * 4] = c.r, px[i * 4 + 1] = c.g, px[i * 4 + 2] = c.b, px[i * 4 + 3] = 255;
  }
  stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4);
}

void WritePng(const fs::path& path, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  WritePng(path, 8, {r, g, b}, {r / 2, g / 2, b / 2});
}

// The 12 triangles of a cube of side 2 around the origin: corner positions and uvs.
std::vector<std::pair<glm::vec3, glm::vec2>> CubeCorners() {
  std::vector<std::pair<glm::vec3, glm::vec2>> out;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0), u(0), v(0);
      n[axis] = side;
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      glm::vec3 p[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
      for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({p[k], uv[k]});
    }
  return out;
}

// What the scene tests draw, made in a folder: a red textured 3DS box, a
// green skinned cube whose body bone moves over three frames, a yellow
// camera-facing sprite, a white wall far enough for the fog, a blue HUD
// square, a tiled HUD picture and a Cyrillic HUD text.
struct TestScene {
  MaterialLibrary materials;
  Scene scene;
  Camera* camera = nullptr;
  Actor* actor = nullptr;
  Actor* master = nullptr;
  ActorProxy* proxy = nullptr;

  explicit TestScene(const fs::path& dir) {
    if (!fs::exists(dir / "box.3ds")) MakeFiles(dir);
    materials.texturePaths = dir.string();
    camera = &AddFrontCamera(scene, 320, 1000);
    scene.AddChild<Light>("light").SetPosition(0, 5, 20);

    auto& box = scene.AddChild<FreeForm>("box");
    box.materials = &materials;
    box.LoadFromFile((dir / "box.3ds").string());
    box.SetPosition(-4, 0, 0);

    actor = &scene.AddChild<Actor>("guy");
    actor->materials = &materials;
    actor->LoadMesh((dir / "guy.smd").string());
    actor->SetPosition(4, -1, 0);
    actor->player.SetRange(0, actor->FrameCount() - 1);
    actor->player.interval = 30;

    // A hidden master drawn only through its proxy, far off to the side.
    master = &scene.AddChild<Actor>("master");
    master->materials = &materials;
    master->LoadMesh((dir / "guy.smd").string());
    master->SetVisible(false);
    proxy = &scene.AddChild<ActorProxy>("proxy");
    proxy->master = master;
    proxy->storeBonesMatrix = true;
    proxy->player.SetRange(0, master->FrameCount() - 1);
    proxy->player.interval = 70;
    proxy->SetPosition(0, -60, -50);

    materials.Add("yellow").diffuse = {1, 1, 0, 1};
    auto& sprite = scene.AddChild<Sprite>("sprite");
    sprite.material = "yellow";
    sprite.width = sprite.height = 2;
    sprite.SetPosition(0, 3, 0);

    auto& wall = scene.AddChild<Plane>("wall");
    wall.width = wall.height = 1000;
    wall.SetPosition(0, 0, -100);
    materials.Add("white").diffuse = glm::vec4(1);
    wall.material = "white";

    materials.Add("blue").diffuse = {0.1f, 0.2f, 1, 1};
    auto& square = scene.AddChild<HudSprite>("square");
    square.material = "blue";
    square.width = square.height = 40;
    square.SetPosition(30, 30, 0);
    Material& cursor = materials.Add("cursor", "checker.png");
    cursor.textureScale = {5, 5};
    auto& tiled = scene.AddChild<HudSprite>("tiled");
    tiled.material = "cursor";
    tiled.width = tiled.height = 40;
    tiled.SetPosition(280, 200, 0);
    auto& text = scene.AddChild<HudText>("text");
    text.text = "Привет";
    text.SetPosition(100, 190, 0);
  }

  static void MakeFiles(const fs::path& dir) {
    WritePng(dir / "crate.png", 255, 40, 40);
    WritePng(dir / "skin.png", 40, 255, 40);
    WritePng(dir / "checker.png", 2, {255, 0, 0}, {0, 0, 255});
    MeshData box;
    for (auto [p, uv] : CubeCorners()) {
      box.indices.push_back(static_cast<std::uint32_t>(box.vertices.size()));
      box.vertices.push_back({p, {0, 0, 1}, uv});
    }
    box.parts.push_back({"crate", 0, static_cast<std::uint32_t>(box.indices.size())});
    box.materials.push_back({"crate", "crate.png", glm::vec4(1)});
    Save3ds(box, (dir / "box.3ds").string());

    // Two bones, the cube on the second, which stands 1 unit up and sways.
    std::ostringstream smd;
    smd << "version 1\nnodes\n0 \"root\" -1\n1 \"body\" 0\nend\nskeleton\n";
    for (int t = 0; t < 3; ++t) smd << "time " << t << "\n0 0 0 0 0 0 0\n1 " << 0.2 * t << " 1 0 0 0 " << 0.1 * t << "\n";
    smd << "end\ntriangles\n";
    auto corners = CubeCorners();
    for (size_t i = 0; i < corners.size(); ++i) {
      if (i % 3 == 0) smd << "skin.png\n";
      auto [p, uv] = corners[i];
      smd << "1 " << p.x << " " << p.y + 1 << " " << p.z << " 0 0 1 " << uv.x << " " << uv.y << "\n";
    }
    smd << "end\n";
    std::ofstream(dir / "guy.smd") << smd.str();
  }
};

class SceneRenderTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  ViewSettings Fogged() const {
    return {.background = {0, 0, 0.5f, 1}, .fog = true, .fogStart = 1, .fogEnd = 150, .fogColor = {0.5f, 0.5f, 0.5f, 1}};
  }
  void Draw(TestScene& t, const ViewSettings& view) {
    renderer->SetMaterials(&t.materials);
    renderer->BeginFrame(kWidth, kHeight, view);
    renderer->DrawScene(t.scene, *t.camera);
    renderer->FinishScene();
    pixels = renderer->ReadPixels();
  }
  void SaveFor(const std::string& name) {
    const char* out = std::getenv("GAME_BINARY_DIR");
    renderer->SaveScreenshot((fs::path(out ? out : ".") / name).string());
  }

  std::vector<std::uint8_t> pixels;
  glm::ivec3 At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // Mean colour of a rectangle.
  glm::ivec3 Mean(int x0, int y0, int x1, int y1) const {
    glm::ivec3 sum(0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += At(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
  }
};

TEST_F(SceneRenderTest, SceneNodesShowWhereTheyStand) {
  TestScene t(dir);
  Draw(t, Fogged());
  SaveFor("render_scene.png");

  glm::ivec3 crate = Mean(86, 112, 100, 126);  // x = -4 maps near pixel 96
  EXPECT_GT(crate.r, crate.g + 40) << crate.r << " " << crate.g << " " << crate.b;
  glm::ivec3 guy = Mean(220, 112, 234, 126);
  EXPECT_GT(guy.g, guy.r + 40) << guy.r << " " << guy.g << " " << guy.b;
  glm::ivec3 sprite = Mean(155, 67, 165, 77);  // (0, 3, 0) maps to (160, 72)
  EXPECT_GT(sprite.r, 150);
  EXPECT_GT(sprite.g, 150);
  EXPECT_LT(sprite.b, 60);
  glm::ivec3 square = Mean(20, 20, 40, 40);
  EXPECT_GT(square.b, 200);
  EXPECT_LT(square.r, 60);
  glm::ivec3 fogged = Mean(150, 20, 170, 40);  // the wall: between white and the fog's grey
  EXPECT_GT(fogged.r, 130);
  EXPECT_LT(fogged.r, 200);
  EXPECT_NEAR(fogged.r, fogged.b, 8);
  int white = 0;
  for (int y = 190; y < 225; ++y)
    for (int x = 100; x < 200; ++x) white += At(x, y).r > 230 && At(x, y).b > 230;
  EXPECT_GT(white, 100) << "the text is missing";
  // The 2x2 checker repeated 5 times: ten red/blue bands across 40 pixels.
  int changes = 0;
  for (int x = 262; x < 298; ++x) changes += (At(x, 200).r > At(x, 200).b) != (At(x + 1, 200).r > At(x + 1, 200).b);
  EXPECT_GE(changes, 7) << "the HUD picture is not tiled";
}

TEST_F(SceneRenderTest, HiddenNodesAndTheirChildrenAreNotDrawn) {
  TestScene t(dir);
  t.scene.Find("box")->SetVisible(false);
  t.scene.Find("square")->SetVisible(false);
  t.scene.Find("text")->SetVisible(false);
  Draw(t, Fogged());
  glm::ivec3 where_box_was = Mean(86, 112, 100, 126);
  EXPECT_LT(where_box_was.r, where_box_was.b + 20) << "the hidden box was drawn";
  EXPECT_LT(Mean(20, 20, 40, 40).b, 200) << "the hidden HUD square was drawn";
  int white = 0;
  for (int y = 190; y < 225; ++y)
    for (int x = 100; x < 200; ++x) white += At(x, y).r > 230 && At(x, y).b > 230;
  EXPECT_LT(white, 10) << "the hidden text was drawn";
}

// Drawing must not change the scene: the same scene progressed with and
// without a renderer ends with the same transforms and bone matrices.
TEST_F(SceneRenderTest, RenderedAndHeadlessRunsAgree) {
  TestScene drawn(dir), headless(dir);
  for (TestScene* t : {&drawn, &headless}) t->actor->Turn(10);
  for (int frame = 0; frame < 12; ++frame) {
    for (TestScene* t : {&drawn, &headless}) {
      t->actor->Move(0.05f);
      t->scene.Update(0.021);
    }
    Draw(drawn, Fogged());
  }
  EXPECT_NE(drawn.actor->player.currentFrame, 0) << "the animation should have moved on";
  EXPECT_EQ(drawn.actor->player.currentFrame, headless.actor->player.currentFrame);
  EXPECT_EQ(drawn.actor->AbsoluteMatrix(), headless.actor->AbsoluteMatrix());
  EXPECT_EQ(drawn.actor->BoneMatrices(), headless.actor->BoneMatrices());
  ASSERT_TRUE(headless.proxy->HasStoredBones());
  EXPECT_EQ(drawn.proxy->StoredBones(), headless.proxy->StoredBones());
  EXPECT_EQ(drawn.proxy->player.currentFrame, headless.proxy->player.currentFrame);
}

TEST_F(SceneRenderTest, ScreenshotToAFolderThatCannotBeWrittenNamesTheFile) {
  renderer->BeginFrame(kWidth, kHeight, {});
  std::string path = (dir / "no such folder" / "shot.png").string();
  try {
    renderer->SaveScreenshot(path);
    ADD_FAILURE() << "written";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.file(), path);
  }
}

}  // namespace
}  // namespace platform
