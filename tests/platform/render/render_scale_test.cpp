// A render scale below 1 draws the 3D scene into a smaller picture stretched
// over the frame (its edges soften), while the screen-space layer is drawn
// at the frame's own size, pixel for pixel as without the scale.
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

// The largest colour step between neighbours along row y, from x0 to x1.
int LargestStep(const Picture& p, int y, int x0, int x1) {
  int most = 0;
  for (int x = x0; x < x1; ++x) {
    const glm::ivec3 d = glm::abs(p.At(x + 1, y) - p.At(x, y));
    most = std::max(most, d.r + d.g + d.b);
  }
  return most;
}

class RenderScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = OpenOffscreen(kWidth, kHeight, window_, renderer_);
    if (!why.empty()) GTEST_SKIP() << why;
    materials_.Add("red").diffuse = {1.0f, 0.1f, 0.1f, 1.0f};
    renderer_->SetMaterials(&materials_);
    camera_ = &scene_.AddChild<Camera>("camera");
    camera_->SetPosition(0, 0, 10);
    camera_->SetDirection(0, 0, -1);
    camera_->focalLength = kWidth / 20.0f;
    camera_->depthOfView = 1000;
    camera_->nearPlaneBias = 0.1f;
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
  // The plane's edge: one hard step at full size, a soft ramp at half.
  const int sharp = LargestStep(full, row, 100, 220);
  ASSERT_GT(sharp, 300) << "the plane's edge is not in the middle of the frame";
  EXPECT_LT(LargestStep(half, row, 100, 220), sharp * 3 / 4);
  EXPECT_EQ(LargestStep(full_again, row, 100, 220), sharp);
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
