// The shadow question and the shadow set-up without a GL context: where the
// hooks sit in the scene, what OK and Cancel leave behind, the hooks idle
// until the player took shadows, and a missing program file reported once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/depth_map.h"
#include "platform/window/dialogs.h"
#include "shell/main_window.h"
#include "shell/shadows.h"

namespace {

namespace fs = std::filesystem;

// The fixture makes a temporary folder the current one and writes minimal shadow programs into it.
// It then resets the game state, builds a main window and collects every log line into log for the
// tests to search.
class ShadowSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("shadows_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    saved = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);
    // Both program files must exist and be readable for the set-up to succeed; with no GL context,
    // an empty main is enough.
    std::ofstream(folder / SHADOW_VERTEX_FILE) << "#version 330 core\nvoid main() {}\n";
    std::ofstream(folder / SHADOW_FRAGMENT_FILE) << "#version 330 core\nvoid main() {}\n";
    ResetGameState();
    CreateMainWindow(form);
    // Each line gets a trailing newline, so tests match whole messages with find.
    platform::SetLogSink([this](std::string_view line) { log += std::string(line) + "\n"; });
  }
  void TearDown() override {
    // GameReady is cleared before the reset, and the current folder is restored before the
    // temporary one is removed.
    GameReady = false;
    ResetGameState();
    platform::SetLogSink({});
    platform::SetDialogPolicy(std::nullopt);
    platform::SetCurrentFolder(saved);
    fs::remove_all(folder);
  }
  // Index among the scene root's children.
  size_t At(const platform::Node* node) const { return node->Index(); }

  fs::path folder, saved;
  T_MainWindow form;
  std::string log;
};

TEST_F(ShadowSetupTest, HooksSitWhereTheRendererMeetsThemInOrder) {
  const T_Shadows& s = form.Shadows;
  ASSERT_NE(s.Initialize, nullptr);
  ASSERT_NE(s.PrepareShadowMapping, nullptr);
  ASSERT_NE(s.GLDirectOpenGL1, nullptr);
  // Initialize is the root's first child; PrepareShadowMapping comes after the sky box and just
  // before Link_wForm; the direct GL hook sits under Link_wForm.
  EXPECT_EQ(s.Initialize->Parent(), &form.Scene);
  EXPECT_EQ(At(s.Initialize), 0u);
  EXPECT_LT(At(form.GLSkyBox1), At(s.PrepareShadowMapping));
  EXPECT_EQ(At(s.PrepareShadowMapping) + 1, At(form.Link_wForm));
  EXPECT_EQ(s.GLDirectOpenGL1->Parent(), form.Link_wForm);
  // Before the question has been answered, the shader is off and no depth-map renderer exists.
  EXPECT_FALSE(s.GLSLShader1.enabled);
  EXPECT_EQ(s.ShadowRenderer, nullptr);
}

TEST_F(ShadowSetupTest, OkSetsTheShadowsUpAndCancelLeavesThemOff) {
  // Each answer gets a fresh window f, so nothing that Cancel leaves behind carries over into the
  // Ok case.
  for (platform::DialogAnswer answer : {platform::DialogAnswer::Cancel, platform::DialogAnswer::Ok}) {
    T_MainWindow f;
    CreateMainWindow(f);
    platform::SetDialogPolicy(answer);
    // The timer is armed and its tick is then called directly, as it would be when the timer
    // fires.
    f.TimerActiveShadow.SetEnabled(true, 0);
    TimerActiveShadowTimer(f);
    const bool ok = answer == platform::DialogAnswer::Ok;
    EXPECT_FALSE(f.TimerActiveShadow.Enabled()) << "the question is asked once";
    EXPECT_TRUE(f.GLSkyBox1->Visible());
    // Timer2 is enabled only after Ok.
    EXPECT_EQ(f.Timer2.Enabled(), ok);
    EXPECT_EQ(f.Shadows.GLSLShader1.enabled, ok);
    ASSERT_EQ(f.Shadows.ShadowRenderer != nullptr, ok);
    if (!ok) continue;
    const platform::DepthMapRenderer& r = *f.Shadows.ShadowRenderer;
    EXPECT_EQ(r.Index(), 1u) << "right after Initialize, before the world";
    EXPECT_EQ(r.root, f.Link_wForm);
    ASSERT_NE(r.camera, nullptr);
    EXPECT_EQ(r.camera->AbsolutePosition(), f.GLCamera2->AbsolutePosition()) << "the map is drawn from the light";
    EXPECT_EQ(r.width, SHADOW_MAP_SIZE);
    EXPECT_EQ(r.height, SHADOW_MAP_SIZE);
    // Clip space -1..1 goes to texture space 0..1.
    const glm::vec4 low = f.Shadows.BiasMatrix * glm::vec4(-1, -1, -1, 1);
    const glm::vec4 high = f.Shadows.BiasMatrix * glm::vec4(1, 1, 1, 1);
    EXPECT_EQ(low, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(high, glm::vec4(1, 1, 1, 1));
  }
}

TEST_F(ShadowSetupTest, TheQuestionWaitsWhileTheGameIsPaused) {
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);
  form.TimerActiveShadow.SetEnabled(true, 0);
  // While the game is paused, the tick asks nothing and leaves the timer armed, so the question is
  // asked on a later tick.
  Engine.Paused = true;
  TimerActiveShadowTimer(form);
  EXPECT_TRUE(form.TimerActiveShadow.Enabled());
  EXPECT_EQ(form.Shadows.ShadowRenderer, nullptr);
}

TEST_F(ShadowSetupTest, HooksIdleUntilTheGameRunsWithShadows) {
  struct Case {
    bool ready, shadows;
    bool active;
  };
  // Only when the game is ready and shadows are on does render count as active and hide
  // Initialize; visibility is set back to true before each case.
  for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                       Case{true, true, true}}) {
    GameReady = c.ready;
    form.Shadows.GLSLShader1.enabled = c.shadows;
    form.Shadows.Initialize->SetVisible(true);
    form.Shadows.Initialize->render();
    EXPECT_EQ(form.Shadows.Initialize->Visible(), !c.active) << c.ready << c.shadows;
  }
}

TEST_F(ShadowSetupTest, AMissingProgramFileIsReportedOnceAndTheLevelStaysUnshadowed) {
  fs::remove(folder / SHADOW_FRAGMENT_FILE);
  std::vector<std::string> boxes;
  // Message boxes are recorded; questions are not. Answering every dialog with Ok makes the set-up
  // try to load the programs.
  platform::SetDialogPresenter([&](std::string_view text, std::string_view, bool question) {
    if (!question) boxes.emplace_back(text);
    return platform::DialogAnswer::Ok;
  });
  form.TimerActiveShadow.SetEnabled(true, 0);
  TimerActiveShadowTimer(form);
  // The presenter is cleared here, before any ASSERT can return early, since TearDown resets only
  // the dialog policy.
  platform::SetDialogPresenter({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(SHADOW_FRAGMENT_FILE), std::string::npos) << boxes[0];
  EXPECT_NE(log.find("SHADOWS: shadows stay off"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(SHADOW_FRAGMENT_FILE) + ": the program file cannot be read"), std::string::npos) << log;
  EXPECT_FALSE(form.Shadows.GLSLShader1.enabled);
  EXPECT_EQ(form.Shadows.ShadowRenderer, nullptr) << "no depth pass for nothing";
  EXPECT_TRUE(form.Timer2.Enabled()) << "the level goes on";
  EXPECT_FALSE(form.TimerActiveShadow.Enabled());
}

// The light rig stays while the hero walks near it, glides after him once he
// is farther than its reach (a little each frame: the shadows turn, they do
// not jump), and goes to him at once where he was put somewhere new.
TEST_F(ShadowSetupTest, TheLightFollowsTheHeroInSmallStepsOnly) {
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);
  form.TimerActiveShadow.SetEnabled(true, 0);
  TimerActiveShadowTimer(form);
  ASSERT_NE(form.Shadows.ShadowRenderer, nullptr);
  platform::Node& rig = *form.LightShadow;
  // At 6 units per 0.02 s frame the hero walks 300 units a second.
  constexpr float dt = 0.02f, kWalk = 6.0f;  // 300 units a second
  glm::vec3 hero{500, 0, 0};
  // The hero is 500 from the rig at the origin and is treated as near: the rig does not move, yet
  // the depth map's focus still follows him.
  MoveShadowLight(form, hero, dt);
  EXPECT_EQ(rig.AbsolutePosition(), glm::vec3(0.0f)) << "the hero is near: the light stays";
  ASSERT_TRUE(form.Shadows.ShadowRenderer->focus.has_value());
  EXPECT_EQ(*form.Shadows.ShadowRenderer->focus, hero) << "the depth map is centred on the hero";

  float largestStep = 0;
  int frames = 0;
  // The hero stops once x reaches 4000, about 584 frames in ((4000 - 500) / 6); the loop ends as
  // soon as the rig is within 1 unit of him.
  for (; frames < 2000; ++frames) {
    if (hero.x < 4000) hero.x += kWalk;
    const glm::vec3 was = rig.AbsolutePosition();
    MoveShadowLight(form, hero, dt);
    largestStep = std::max(largestStep, glm::length(rig.AbsolutePosition() - was));
    if (hero.x >= 4000 && glm::length(rig.AbsolutePosition() - hero) < 1.0f) break;
    // The rig sits at the origin, so hero.x is his distance from it; within SHADOW_LIGHT_REACH the
    // rig must not move.
    if (hero.x <= SHADOW_LIGHT_REACH) {
      EXPECT_EQ(rig.AbsolutePosition(), glm::vec3(0.0f)) << hero.x;
    }
  }
  EXPECT_LT(frames, 2000) << "the light never came to the hero";
  EXPECT_GT(largestStep, 0.0f);
  // No single frame may move the rig by more than the glide speed times dt, plus a small rounding
  // margin.
  EXPECT_LE(largestStep, SHADOW_LIGHT_GLIDE_SPEED * dt + 1e-3f) << "the light jumped";
  EXPECT_FALSE(form.Shadows.LightGliding);

  // Put somewhere new (a level started again, a cheat): at once.
  hero = {20000, 0, -9000};
  // A single call with a far-off hero puts the rig exactly on him.
  MoveShadowLight(form, hero, dt);
  EXPECT_EQ(rig.AbsolutePosition(), hero);
}

}  // namespace
