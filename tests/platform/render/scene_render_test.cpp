// A small scene rendered offscreen and checked by the colours where things
// must show: a textured 3DS box, a skinned actor, a screen-space sprite, a
// Cyrillic text and a fogged wall. Also writes the PNG for a person to look at.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/error.h"
#include "platform/geom/mesh.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/scene/actor.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void WritePng(const fs::path& path, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(8 * 8 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    bool dark = ((i / 4) % 8 + (i / 32)) % 2;  // a checker so texturing shows
    px[i] = dark ? r / 2 : r, px[i + 1] = dark ? g / 2 : g, px[i + 2] = dark ? b / 2 : b, px[i + 3] = 255;
  }
  stbi_write_png(path.c_str(), 8, 8, 4, px.data(), 32);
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

class SceneRenderTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
      window = Window::Open({.width = 320, .height = 240, .hidden = true});
      renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL 3.3 context (EGL) here, render tests skipped: " << e.what();
    }
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::uint8_t> pixels;
  glm::ivec3 At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * 320 + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // Mean colour of a square region.
  glm::ivec3 Mean(int x0, int y0, int x1, int y1) const {
    glm::ivec3 sum(0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += At(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
  }
};

TEST_F(SceneRenderTest, SceneWithMeshActorSpriteTextAndFog) {
  // A red textured box, through the 3DS writer and reader.
  WritePng(dir / "crate.png", 255, 40, 40);
  WritePng(dir / "skin.png", 40, 255, 40);
  MeshData box;
  for (auto [p, uv] : CubeCorners()) {
    box.indices.push_back(static_cast<std::uint32_t>(box.vertices.size()));
    box.vertices.push_back({p, {0, 0, 1}, uv});
  }
  box.parts.push_back({"crate", 0, static_cast<std::uint32_t>(box.indices.size())});
  box.materials.push_back({"crate", (dir / "crate.png").string(), glm::vec4(1)});
  Save3ds(box, (dir / "box.3ds").string());
  MeshData loaded = Load3ds((dir / "box.3ds").string());

  // A green skinned cube: two bones, the cube on the second one, which stands 1 unit up.
  std::ostringstream smd;
  smd << "version 1\nnodes\n0 \"root\" -1\n1 \"body\" 0\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\n1 0 1 0 0 0 0\nend\n";
  smd << "triangles\n";
  auto corners = CubeCorners();
  for (size_t i = 0; i < corners.size(); ++i) {
    if (i % 3 == 0) smd << "skin.png\n";
    auto [p, uv] = corners[i];
    smd << "1 " << p.x << " " << p.y + 1 << " " << p.z << " 0 0 1 " << uv.x << " " << uv.y << "\n";
  }
  smd << "end\n";
  std::ofstream(dir / "guy.smd") << smd.str();

  MaterialLibrary materials;
  materials.texturePaths = dir.string();
  Scene scene;
  auto& camera = scene.AddChild<Camera>("camera");
  camera.SetPosition(0, 0, 10);
  camera.SetDirection(0, 0, -1);
  camera.focalLength = 320 / 20.0f;
  camera.depthOfView = 1000;
  camera.nearPlaneBias = 0.1f;
  auto& light = scene.AddChild<Light>("light");
  light.SetPosition(0, 5, 20);
  auto& actor = scene.AddChild<Actor>("guy");
  actor.materials = &materials;
  actor.LoadMesh((dir / "guy.smd").string());
  actor.SetPosition(4, -1, 0);
  auto& wall = scene.AddChild<Plane>("wall");  // far enough for the fog to grey it
  wall.width = wall.height = 1000;
  wall.SetPosition(0, 0, -100);
  materials.Add("white").diffuse = glm::vec4(1);
  wall.material = "white";

  auto font = FontAtlas::Load(kDefaultFontFile, 29);
  ViewSettings view{.background = {0, 0, 0.5f, 1}, .fog = true, .fogStart = 1, .fogEnd = 150,
                    .fogColor = {0.5f, 0.5f, 0.5f, 1}};
  renderer->SetMaterials(&materials);
  renderer->BeginFrame(320, 240, view);
  renderer->DrawScene(scene, camera);
  renderer->DrawMesh(loaded, glm::translate(glm::mat4(1), glm::vec3(-4, 0, 0)));
  renderer->FinishScene();
  renderer->DrawSprite2D({.x = 30, .y = 30, .width = 40, .height = 40, .color = {0.1f, 0.2f, 1, 1}});
  renderer->DrawText2D(*font, "Привет", 100, 190, {1, 1, 1, 1});
  pixels = renderer->ReadPixels();
  const char* out = std::getenv("GAME_BINARY_DIR");
  renderer->SaveScreenshot((fs::path(out ? out : ".") / "render_scene.png").string());

  glm::ivec3 crate = Mean(86, 112, 100, 126);  // x = -4 maps near pixel 96
  EXPECT_GT(crate.r, crate.g + 40) << crate.r << " " << crate.g << " " << crate.b;
  glm::ivec3 guy = Mean(220, 112, 234, 126);
  EXPECT_GT(guy.g, guy.r + 40) << guy.r << " " << guy.g << " " << guy.b;
  glm::ivec3 sprite = Mean(20, 20, 40, 40);
  EXPECT_GT(sprite.b, 200);
  EXPECT_LT(sprite.r, 60);
  glm::ivec3 fogged = Mean(150, 20, 170, 40);  // the wall: between white and the fog's grey
  EXPECT_GT(fogged.r, 130);
  EXPECT_LT(fogged.r, 200);
  EXPECT_NEAR(fogged.r, fogged.b, 8);
  int white = 0;
  for (int y = 190; y < 225; ++y)
    for (int x = 100; x < 200; ++x) white += At(x, y).r > 230 && At(x, y).b > 230;
  EXPECT_GT(white, 100) << "the text is missing";
}

TEST_F(SceneRenderTest, ScreenshotToAFolderThatCannotBeWrittenNamesTheFile) {
  renderer->BeginFrame(320, 240, {});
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
