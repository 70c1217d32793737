// The tool windows drawn over an offscreen frame.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include "platform/render/renderer.h"
#include "platform/render/tools_ui.h"
#include "platform/window/window.h"
#include "editors/tool_windows.h"
#include "engine/engine.h"

namespace {

// The frame size serves both the hidden window and the row flip in Count, so the two must match:
// Count indexes the ReadPixels buffer as W by H pixels of four bytes each.
constexpr int W = 1280, H = 1024;

class ToolWindowsRender : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::Renderer> renderer;
  std::unique_ptr<platform::ToolsUi> ui;
  void SetUp() override {
    // The last argument 0 keeps any video driver already set in the environment, so the offscreen
    // driver is only a default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
      window = platform::Window::Open({.width = W, .height = H, .hidden = true});
      renderer = std::make_unique<platform::Renderer>();
      ui = platform::ToolsUi::Create(*window);
    } catch (const std::exception& e) {
      // GTEST_SKIP returns from SetUp, so with no context the test body never runs and the null
      // members are never touched.
      GTEST_SKIP() << "no OpenGL 3.3 context here: " << e.what();
    }
  }
  // Pixels of the frame that match pred, counted over the rectangle.
  template <class P>
  int Count(const std::vector<std::uint8_t>& px, int x0, int y0, int x1, int y1, P pred) {
    int n = 0;
    // Rows are read bottom up.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // The row is flipped so that y counts from the top: y = 0 reads row H - 1 of the buffer.
        // Only red, green and blue go to pred; alpha is skipped.
        const std::uint8_t* p = &px[static_cast<size_t>(((H - 1 - y) * W + x) * 4)];
        n += pred(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }
  // Each call clears to black, so every count sees only what the tool windows drew in this call.
  std::vector<std::uint8_t> Draw(T_ToolWindows& tools) {
    renderer->BeginFrame(W, H, {.background = {0, 0, 0, 1}});
    // Two frames: ImGui lays new windows out on the first.
    for (int i = 0; i < 2; ++i) {
      ui->NewFrame();
      DrawToolWindows(tools, Engine);
      ui->Render();
    }
    return renderer->ReadPixels();
  }
};

TEST_F(ToolWindowsRender, TheEditorItsInstructionAndTheTestWindowDraw) {
  T_ToolWindows tools;
  auto bright = [](int r, int g, int b) { return r + g + b > 200; };
  auto lime = [](int r, int g, int b) { return g > 150 && r < 80 && b < 80; };
  // With every window closed, nothing bright may show on the black background.
  EXPECT_EQ(Count(Draw(tools), 0, 0, W, H, bright), 0) << "nothing while closed";

  tools.EditorOpen = true;
  const auto editor = Draw(tools);
  EXPECT_GT(Count(editor, 20, 20, 1060, 580, bright), 5000) << "the editor's texts and boxes";
  // The editor draws no lime pixels, so the lime counted next can only come from the instruction
  // window.
  EXPECT_EQ(Count(editor, 20, 20, 1060, 580, lime), 0);

  tools.InstructionOpen = true;
  EXPECT_GT(Count(Draw(tools), 0, 0, W, H, lime), 2000) << "lime text on black";

  // The editor is closed before the test window opens, so the bright pixels counted next are the
  // test window's.
  tools.EditorOpen = false;
  tools.TestOpen = true;
  EXPECT_GT(Count(Draw(tools), 60, 60, 680, 540, bright), 3000);
}

}  // namespace
