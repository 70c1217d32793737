// A render scale below 1 draws the 3D scene into a smaller picture stretched
// over the frame (at a half, each of its pixels covers two by two), while
// the screen-space layer is drawn at the frame's own size, pixel for pixel
// as without the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../../support/offscreen_gl.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"

namespace platform {
namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Picture {
  std::vector<std::uint8_t> rgba;
  glm::ivec3 At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

// Pixels of the region (x0, y0)-(x1, y1) that differ from the other pixel
// of their two-by-two block.
int UnpairedPixels(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2)
      n += (p.At(x, y) != p.At(x + 1, y)) + (p.At(x, y) != p.At(x, y + 1)) + (p.At(x, y) != p.At(x + 1, y + 1));
  return n;
}

class RenderScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = OpenOffscreen(kWidth, kHeight, window_, renderer_);
    if (!why.empty()) GTEST_SKIP() << why;
    materials_.Add("red").diffuse = {1.0f, 0.1f, 0.1f, 1.0f};
    renderer_->SetMaterials(&materials_);
    camera_ = &AddFrontCamera(scene_, kWidth, 1000);
    scene_.AddChild<Light>("light").SetPosition(0, 0, 20);
    // A red plane whose right edge, slanted, crosses the middle of the frame.
    auto& plane = scene_.AddChild<Plane>("plane");
    plane.width = 30;
    plane.height = 40;
    plane.material = "red";
    plane.SetPosition(-14.9f, 0, 0);
    plane.Roll(7.0f);
    // A HUD square and text over the plain background, top right.
    auto& square = scene_.AddChild<HudSprite>("square");
    square.width = 21;
    square.height = 13;
    square.SetPosition({270.5f, 30.5f, 0});
    auto& text = scene_.AddChild<HudText>("text");
    text.text = "Жизнь 100";
    text.SetPosition({200, 50, 0});
  }

  Picture Draw(float scale) {
    ViewSettings view;
    view.background = {0.1f, 0.2f, 0.6f, 1.0f};
    view.fog = false;
    view.renderScale = scale;
    renderer_->BeginFrame(kWidth, kHeight, view);
    renderer_->DrawScene(scene_, *camera_);
    renderer_->FinishScene();
    return {renderer_->ReadPixels()};
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  MaterialLibrary materials_;
  Scene scene_;
  Camera* camera_ = nullptr;
};

TEST_F(RenderScaleTest, TheSceneIsStretchedAndTheHudStaysSharp) {
  const Picture full = Draw(1.0f), half = Draw(0.5f), full_again = Draw(1.0f);
  const int row = kHeight / 2 + 40;
  // Along the plane's slanted edge every pixel is its own at full size; at
  // half size the blocks of two by two are one colour.
  ASSERT_GT(UnpairedPixels(full, 100, 100, 220, 200), 20) << "the plane's edge is not in the middle of the frame";
  EXPECT_EQ(UnpairedPixels(half, 100, 100, 220, 200), 0);
  EXPECT_EQ(full_again.rgba, full.rgba);
  // The scene fills the whole frame at either scale: the plane still begins
  // at the left and the background still shows at the right.
  for (const Picture* p : {&full, &half}) {
    EXPECT_GT(p->At(4, row).r, 150);
    EXPECT_LT(p->At(kWidth - 4, row).r, 60);
  }
  // The HUD (top right, over the background) is the same to the pixel.
  int differing = 0, hud = 0;
  for (int y = 10; y < 90; ++y)
    for (int x = 190; x < kWidth; ++x) {
      differing += full.At(x, y) != half.At(x, y);
      hud += full.At(x, y) != full.At(kWidth - 1, 5);
    }
  EXPECT_GT(hud, 200) << "no HUD drawn";
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace platform
