// Dear ImGui tool windows over the offscreen frame: drawn, with Cyrillic
// glyphs, hidden on request, and set up once at a time.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include "platform/render/renderer.h"
#include "platform/render/tools_ui.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Fixture with a hidden 320 by 240 window; any exception while opening the window or the renderer
// skips the test instead of failing it.
class ToolsUiTest : public ::testing::Test {
 protected:
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  void SetUp() override {
    // The last argument 0 leaves a video driver already set in the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
      window = Window::Open({.width = 320, .height = 240, .hidden = true});
      renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL 3.3 context here: " << e.what();
    }
  }
  // Bright pixels in the top-left quarter, where the tool window stands.
  int DrawAndCountLit(ToolsUi& ui) {
    renderer->BeginFrame(320, 240, {.background = {0, 0, 0, 1}});
    ui.NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(160, 120));
    ImGui::Begin("Редактор");
    ImGui::TextUnformatted("Привет, «мир» — №1");
    ImGui::End();
    ui.Render();
    std::vector<std::uint8_t> px = renderer->ReadPixels();
    // A pixel counts as lit when its red plus blue exceed 60, so the black background counts zero
    // and pure green never counts.
    int lit = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) lit += px[(y * 320 + x) * 4 + 0] + px[(y * 320 + x) * 4 + 2] > 60;
    return lit;
  }
};

TEST_F(ToolsUiTest, WindowsAreDrawnWithCyrillicAndCanBeHidden) {
  auto ui = ToolsUi::Create(*window);
  EXPECT_GT(DrawAndCountLit(*ui), 1000);
  // Lookup without fallback finds only glyphs the loaded font itself carries, so each of these
  // characters must be in it.
  for (ImWchar ch : {u'Ж', u'я', u'«', u'—', u'№'})
    EXPECT_NE(ImGui::GetFont()->FindGlyphNoFallback(ch), nullptr) << static_cast<int>(ch);
  ui->visible = false;
  // With visible off nothing is drawn over the black background, and the hidden UI does not claim
  // the mouse.
  EXPECT_EQ(DrawAndCountLit(*ui), 0);
  EXPECT_FALSE(ui->WantsMouse());
}

TEST_F(ToolsUiTest, OneSetUpAtATime) {
  auto ui = ToolsUi::Create(*window);
  // A second Create while one ToolsUi lives throws; once it is destroyed, Create works again.
  EXPECT_THROW(ToolsUi::Create(*window), std::runtime_error);
  ui.reset();
  EXPECT_NO_THROW(ToolsUi::Create(*window));
}

}  // namespace
}  // namespace platform
