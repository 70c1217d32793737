// A burst drawn offscreen with the main window's own smoke and debris
// managers: nothing before it, its glowing debris and its smoke while it
// lasts, nothing again once the smoke has gone.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "../../support/offscreen_gl.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "shell/main_window.h"
#include "shots/blasts.h"

namespace {

namespace fs = std::filesystem;

class BlastRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    folder = fs::temp_directory_path() / ("blast_render_" + std::to_string(::getpid()));
    fs::create_directories(folder / "textures");
    saved = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);
    // The debris picture: a warm glow fading to black at its edge.
    std::vector<std::uint8_t> glow(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float r = std::min(1.0f, std::hypot(x - 15.5f, y - 15.5f) / 16.0f);
        std::uint8_t* p = &glow[(static_cast<size_t>(y) * 32 + x) * 4];
        p[0] = static_cast<std::uint8_t>(255 * (1 - r));
        p[1] = static_cast<std::uint8_t>(160 * (1 - r));
        p[2] = static_cast<std::uint8_t>(60 * (1 - r));
        p[3] = 255;
      }
    stbi_write_png((folder / "textures" / "2q.jpg").c_str(), 32, 32, 4, glow.data(), 32 * 4);

    ResetGameState();
    form = std::make_unique<T_MainWindow>();
    T_MainWindow& f = *form;
    CreateMainWindow(f);
    f.Panel3.Root->SetVisible(false);
    for (platform::Node* n : {static_cast<platform::Node*>(f.aim), static_cast<platform::Node*>(f.Selected_2d),
                              static_cast<platform::Node*>(f.Mouse_2d)})
      n->SetVisible(false);
    renderer->SetMaterials(&f.GLMatLib2);
    pool.WorldRoot = f.Link_wForm;
    pool.SpriteMaterials = &f.GLMatLib2;
    dynamicRoot = &f.Link_wForm->AddChild<platform::DummyCube>("DynamicRoot");
    platform::Camera& eye = *f.GLCamera1;
    eye.SetAbsolutePosition({0, 300, 2500});
    eye.PointTo({0, 300, 0}, {0, 1, 0});
    eye.focalLength = kWidth / 20.0f;
  }
  void TearDown() override {
    ResetGameState();
    form.reset();
    renderer.reset();
    window.reset();
    if (!saved.empty()) platform::SetCurrentFolder(saved);
    fs::remove_all(folder);
  }

  // The engine's part of a frame (flight and blasts), then the scene's (particles).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      FlyBullets(pool, 0.3, 0.02);
      UpdateBlasts(pool, dynamicRoot, form->Boom_PFX, form->Boom_Trail, 0.02f);
      form->Scene.Update(0.02);
    }
  }
  void Draw(const char* screenshot = nullptr) {
    renderer->BeginFrame(kWidth, kHeight, {.background = {0, 0, 0, 1}, .fog = false});
    renderer->DrawScene(form->Scene, *form->GLCamera1);
    renderer->FinishScene();
    pixels = renderer->ReadPixels();
    const char* out = std::getenv("GAME_BINARY_DIR");
    if (screenshot) renderer->SaveScreenshot((fs::path(out ? out : ".") / screenshot).string());
  }
  // Pixels of the middle third brighter than the black background.
  int LitPixels() const {
    int n = 0;
    for (int y = kHeight / 3; y < 2 * kHeight / 3; ++y)
      for (int x = kWidth / 3; x < 2 * kWidth / 3; ++x) {
        const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        n += p[0] + p[1] + p[2] > 60;
      }
    return n;
  }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::Renderer> renderer;
  std::unique_ptr<T_MainWindow> form;
  platform::DummyCube* dynamicRoot = nullptr;
  T_Nucleus_Bullets pool;
  fs::path folder, saved;
  std::vector<std::uint8_t> pixels;
};

TEST_F(BlastRenderTest, ABurstDrawsItsDebrisAndSmokeUntilTheSmokeHasGone) {
  // A grenade that has come to rest: the next blast check bursts it.
  SpawnSpriteShot(pool, dynamicRoot, "3q.jpg", 10, "Player1");
  AimShot(pool, {0, 300, 0}, {0, 0, 1}, 50);
  ArmShot(pool, SHOT_GRENADE, 0, 5);
  T_X_Bullet& grenade = pool.Bullets[static_cast<size_t>(pool.Current)];
  Draw();  // its mesh has no model here: nothing to see yet
  EXPECT_EQ(LitPixels(), 0);

  CheckBlast(grenade);
  ASSERT_GT(grenade.BlastTimer.Remaining, 0);
  Frames(5);  // 0.1 s: debris flies, no smoke yet
  EXPECT_EQ(form->Boom_PFX->Count(), 0u);
  Draw("render_burst_debris.png");
  const int debris = LitPixels();
  EXPECT_GT(debris, 20) << "the debris sprites should glow";

  Frames(20);  // 0.5 s: the smoke has risen
  EXPECT_GT(form->Boom_PFX->Count(), 10u);
  EXPECT_GT(form->Boom_Trail->Count(), 0u);
  Draw("render_burst_smoke.png");
  EXPECT_GT(LitPixels(), debris * 4) << "the smoke should fill the middle";

  Frames(150);  // 3.5 s: smoke switched off, its last puffs and the debris gone
  EXPECT_EQ(form->Boom_PFX->Count(), 0u);
  Draw();
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
