// How the window draws two sprites the game relies on: the level preview's
// picture, which fades in through its material's alpha although its picture
// replaces the colour, and a shot's glow, whose black surround adds nothing
// even in fog.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../../support/offscreen_gl.h"
#include "platform/render/renderer.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprites.h"
#include "platform/window/window.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class SpriteBlendRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;
  fs::path dir = fs::temp_directory_path() / ("sprite_blend_test_" + std::to_string(::getpid()));
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  MaterialLibrary materials;
  Scene scene;
  Camera* camera = nullptr;
  std::vector<std::uint8_t> pixels;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
      window = Window::Open({.width = kWidth, .height = kHeight, .hidden = true});
      renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL 3.3 context (EGL) here: " << e.what();
    }
    fs::create_directories(dir);
    materials.texturePaths = dir.string();
    camera = &AddFrontCamera(scene, kWidth, 1000);
  }
  void TearDown() override { fs::remove_all(dir); }

  void Picture(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {r, g, b, 255});
    stbi_write_png((dir / name).c_str(), 4, 4, 4, px.data(), 16);
  }
  void Draw(const ViewSettings& view) {
    renderer->SetMaterials(&materials);
    renderer->BeginFrame(kWidth, kHeight, view);
    renderer->DrawScene(scene, *camera);
    renderer->FinishScene();
    pixels = renderer->ReadPixels();
  }
  // The pixel at the screen's centre (rows may come bottom up: the centre is the same).
  glm::ivec3 Centre() const {
    const size_t i = (static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

TEST_F(SpriteBlendRenderTest, AReplacingPictureFadesInWithItsMaterialsAlpha) {
  Picture("white.png", 255, 255, 255);
  Material& m = materials.Add("SplashPicture", "white.png");
  m.textureMode = TextureMode::Replace;
  m.blending = Blending::Transparency;
  auto& sprite = scene.AddChild<HudSprite>("picture");
  sprite.material = "SplashPicture";
  sprite.width = kWidth;
  sprite.height = kHeight;
  sprite.SetPosition({kWidth / 2.0f, kHeight / 2.0f, 0.0f});
  for (float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(alpha);
    m.diffuse = {0.2f, 0.4f, 0.6f, alpha};  // the colour itself is replaced by the picture
    Draw({.background = {0, 0, 0, 1}, .fog = false});
    const glm::ivec3 c = Centre();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], 255 * alpha, 3) << "channel " << k;
  }
}

TEST_F(SpriteBlendRenderTest, AnAdditiveGlowsBlackAddsNothingInFog) {
  Picture("glow.png", 0, 0, 0);
  Material& m = materials.Add("3q.jpg", "glow.png");
  m.blending = Blending::Additive;
  auto& sprite = scene.AddChild<Sprite>("shot");
  sprite.material = "3q.jpg";
  sprite.width = sprite.height = 8;
  sprite.SetPosition({0, 0, -490});  // 500 from the camera: deep in the fog
  const ViewSettings view{.background = {0.1f, 0.1f, 0.1f, 1},
                          .fog = true,
                          .fogStart = 1,
                          .fogEnd = 1000,
                          .fogColor = {0, 0.5f, 0.75f, 1}};
  Draw(view);
  const glm::ivec3 c = Centre();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], 26, 2) << "channel " << k << ": the fog's colour was added";

  // A solid material in the same place still takes the fog's colour.
  m.blending = Blending::Opaque;
  Draw(view);
  EXPECT_GT(Centre().z, 60) << "no fog at all";
}

}  // namespace
