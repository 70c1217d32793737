// The game's shadows drawn offscreen: the main window's own light rig over a
// level of a floor and a box. With shadows on, the floor is darker where the
// light says the box hides it; off, or with a broken program file, it is not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../support/offscreen_gl.h"
#include "characters/hero.h"
#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/core/files.h"
#include "platform/render/depth_map.h"
#include "platform/render/renderer.h"
#include "platform/scene/freeform.h"
#include "platform/scene/objects.h"
#include "platform/window/dialogs.h"
#include "platform/window/window.h"
#include "shell/main_window.h"
#include "shell/shadows.h"
#include "shader_files.h"

namespace {

namespace fs = std::filesystem;

// A small program pair of the kind the game folder carries: the level's
// eye-space position projected into the depth map.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 Position;
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
out vec4 EyePosition;
void main() {
  EyePosition = ModelViewMatrix * vec4(Position, 1.0);
  gl_Position = ProjectionMatrix * EyePosition;
}
)";
constexpr const char* kFragment = R"(#version 330 core
uniform sampler2DShadow ShadowMap;
uniform mat4 EyeToLightMatrix;
uniform vec4 DiffuseColor;
in vec4 EyePosition;
out vec4 FragColor;
void main() {
  float lit = textureProj(ShadowMap, EyeToLightMatrix * EyePosition);
  FragColor = vec4(DiffuseColor.rgb * (0.4 + 0.6 * lit), 1.0);
}
)";

// A 4000 x 4000 floor at y = 0 and a 200 x 400 x 200 box standing on it at
// the origin, one part with one material.
platform::MeshData FloorAndBox() {
  platform::MeshData m;
  auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (glm::vec3 p : {a, b, c, d}) m.vertices.push_back({p, n, {0, 0}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  quad({-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}, {0, 1, 0});
  const float h = 400, s = 100;
  quad({-s, h, -s}, {-s, h, s}, {s, h, s}, {s, h, -s}, {0, 1, 0});
  quad({-s, 0, s}, {s, 0, s}, {s, h, s}, {-s, h, s}, {0, 0, 1});
  quad({s, 0, -s}, {-s, 0, -s}, {-s, h, -s}, {s, h, -s}, {0, 0, -1});
  quad({s, 0, s}, {s, 0, -s}, {s, h, -s}, {s, h, s}, {1, 0, 0});
  quad({-s, 0, -s}, {-s, 0, s}, {-s, h, s}, {-s, h, -s}, {-1, 0, 0});
  m.parts.push_back({"ground", 0, static_cast<std::uint32_t>(m.indices.size())});
  return m;
}

class ShadowRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    folder = fs::temp_directory_path() / ("shadows_render_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    saved = platform::CurrentFolder();
    platform::SetCurrentFolder(folder);
    std::ofstream(folder / SHADOW_VERTEX_FILE) << kVertex;
    std::ofstream(folder / SHADOW_FRAGMENT_FILE) << kFragment;

    ResetGameState();
    form = std::make_unique<T_MainWindow>();
    T_MainWindow& f = *form;
    CreateMainWindow(f);
    f.Width = kWidth;
    f.Height = kHeight;
    f.Renderer = renderer.get();
    f.Panel3.Root->SetVisible(false);
    for (platform::Node* n : {static_cast<platform::Node*>(f.aim), static_cast<platform::Node*>(f.Selected_2d),
                              static_cast<platform::Node*>(f.Mouse_2d)})
      n->SetVisible(false);
    renderer->SetMaterials(&f.GLMatLib2);

    platform::Material& ground = f.GLMatLibGame.Add("ground", "");
    ground.textureEnabled = false;
    ground.diffuse = {0.9f, 0.9f, 0.9f, 1};
    auto& level = f.Link_wForm->AddChild<platform::FreeForm>("LevelMesh");
    level.materials = &f.GLMatLibGame;
    level.SetMesh(FloorAndBox());
    Engine.LevelMeshes = {{.Number = 1, .SceneMesh = &level}};

    // The player's view from the side away from the light (the rig puts it at
    // (0, 3000, 1500)), so that the box hides none of its shadow.
    platform::Camera& eye = *f.GLCamera1;
    eye.SetAbsolutePosition({0, 1500, -1800});
    eye.PointTo({0, 0, -200}, {0, 1, 0});
    eye.focalLength = kWidth / 20.0f;
    GameReady = true;
  }
  void TearDown() override {
    GameReady = false;
    ResetGameState();
    form.reset();
    renderer.reset();
    window.reset();
    platform::SetDialogPolicy(std::nullopt);
    if (!saved.empty()) platform::SetCurrentFolder(saved);
    fs::remove_all(folder);
  }

  void Draw() {
    renderer->BeginFrame(kWidth, kHeight, {.background = {0, 0, 0, 1}, .fog = false});
    renderer->DrawScene(form->Scene, *form->GLCamera1);
    renderer->FinishScene();
    pixels = renderer->ReadPixels();
  }
  // Mean red of the 7 x 7 pixels around where a floor point is seen.
  int Seen(const glm::vec3& world) const {
    const platform::Camera& eye = *form->GLCamera1;
    const glm::vec4 clip = eye.ProjectionMatrix(kWidth, kHeight) * eye.ViewMatrix() * glm::vec4(world, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    int sum = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) sum += pixels[(static_cast<size_t>(y + dy) * kWidth + (x + dx)) * 4];
    return sum / 49;
  }

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::Renderer> renderer;
  std::unique_ptr<T_MainWindow> form;
  fs::path folder, saved;
  std::vector<std::uint8_t> pixels;
};

// The light stands at (0, 3000, 1500): the top of the box's far edge
// (z = -100, y = 400) throws its shadow to z = -100 - 1600 x 400 / 2600.
const glm::vec3 kInShadow{0, 0, -220};
const glm::vec3 kLitBeside{-600, 0, -220};

TEST_F(ShadowRenderTest, TheBoxCastsItsShadowWhereTheLightSaysOnlyWithShadowsOn) {
  Draw();  // before the question: the hooks do nothing
  const int offShadow = Seen(kInShadow), offLit = Seen(kLitBeside);
  EXPECT_GT(offLit, 100) << "the floor should be seen";
  EXPECT_NEAR(offShadow, offLit, 25) << "no shadow without shadows";

  ASSERT_TRUE(SetupShadows(*form));
  Draw();
  Draw();  // the first frame hides Initialize; the picture is the same
  const int onShadow = Seen(kInShadow), onLit = Seen(kLitBeside);
  EXPECT_GT(onLit, onShadow + 40) << "lit " << onLit << ", in the box's shadow " << onShadow;
  EXPECT_NEAR(Seen({600, 0, -220}), onLit, 25) << "the other side of the shadow is lit too";
  EXPECT_GT(Seen({0, 0, -900}), onShadow + 40) << "the floor between the shadow and the eye is lit";
  EXPECT_NE(form->Shadows.ShadowRenderer->DepthTexture(), 0u);
  EXPECT_FALSE(form->Shadows.Initialize->Visible());
}

// A close look at the left edge of the box's shadow, straight down from
// above: where along the middle row the floor turns dark, in pixels (to a
// tenth, between the pixels on either side of the mid grey).
float ShadowEdge(const std::vector<std::uint8_t>& pixels, int width, int height) {
  std::vector<int> row(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = pixels[(static_cast<std::size_t>(height / 2) * width + x) * 4];
  const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
  const float mid = 0.5f * static_cast<float>(*lo + *hi);
  for (int x = 1; x < width; ++x) {
    const float a = static_cast<float>(row[static_cast<std::size_t>(x - 1)]), b = static_cast<float>(row[static_cast<std::size_t>(x)]);
    if ((a - mid) * (b - mid) <= 0 && a != b) return static_cast<float>(x - 1) + (a - mid) / (a - b);
  }
  return -1;
}

TEST_F(ShadowRenderTest, AStillBoxShadowHoldsStillWhileTheHeroWalks) {
  T_MainWindow& f = *form;
  auto& body = f.Link_wForm->AddChild<platform::DummyCube>("HeroBody");
  Engine.Hero.Body = &body;
  const glm::vec3 start{300, 0, 600};
  body.SetAbsolutePosition(start);
  ASSERT_TRUE(SetupShadows(f));
  // The shadow's left edge runs from (-100, 0, -100) to about (-115, 0, -350).
  platform::Camera& eye = *f.GLCamera1;
  eye.SetAbsolutePosition({-110, 300, -230});
  eye.PointTo({-110, 0, -231}, {0, 1, 0});
  eye.focalLength = 80;  // about 2.7 pixels a unit: a texel of the map is some 15 pixels
  auto drawAt = [&](const glm::vec3& hero) {
    body.SetAbsolutePosition(hero);
    MoveShadowLight(f, hero, 0.02f);
    Draw();
    Draw();
    return ShadowEdge(pixels, kWidth, kHeight);
  };
  const float before = drawAt(start);
  ASSERT_GT(before, 10.0f) << "no shadow edge in view";
  ASSERT_LT(before, kWidth - 10.0f) << "no shadow edge in view";
  EXPECT_EQ(f.LightShadow->AbsolutePosition(), glm::vec3(0.0f)) << "the light rig stays while the hero is near";
  for (float step : {1.0f, 10.0f, 100.0f})
    for (const glm::vec3 way : {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0.6f, 0, 0.8f)}) {
      const float edge = drawAt(start + step * way);
      EXPECT_NEAR(edge, before, 1.0f) << "the hero moved by " << step << " along (" << way.x << ", " << way.z << ")";
    }
}

// The hero, made and placed as the game does (a tall box for a model),
// casts his shadow on the floor as the world and the bots do.
TEST_F(ShadowRenderTest, TheHeroCastsAShadow) {
  T_MainWindow& f = *form;
  {
    // 120 x 120 across, 300 high, standing on its feet (the model is Z up).
    std::ofstream smd(folder / "hero.smd");
    smd << "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n0 0 0 0 0 0 0\nend\ntriangles\n";
    const float h = 60, top = 300;
    const glm::vec3 c[8] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0},
                            {-h, -h, top}, {h, -h, top}, {h, h, top}, {-h, h, top}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : faces)
      for (int t = 0; t < 2; ++t) {
        smd << "ground\n";
        const int corner[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int k : corner[t]) {
          const glm::vec3 p = c[q[k]];
          smd << "0 " << p.x << " " << p.y << " " << p.z << " 0 0 1 0 0\n";
        }
      }
    smd << "end\n";
  }
  // Where the engine puts him: under the world's dynamic root.
  auto& dynamicRoot = f.Link_wForm->AddChild<platform::DummyCube>("DynamicRoot");
  CreateHero(Engine.Hero, dynamicRoot, {-800, -ACTOR_OFFSET.y, -200, 0}, "Player1");
  LoadHeroModel(Engine.Hero, (folder / "hero.smd").string(), &f.GLMatLibGame);
  HeroModelUpdate(Engine.Hero);
  // The model stands on x -860..-740, z -260..-140; the light at
  // (0, 3000, 1500) throws its shadow back to z = -455, and across
  // x -909..-782 where z = -360.
  const glm::vec3 inShadow{-845, 0, -360}, beside{-600, 0, -360};
  Draw();
  EXPECT_NEAR(Seen(inShadow), Seen(beside), 25) << "no shadow without shadows";
  ASSERT_TRUE(SetupShadows(f));
  MoveShadowLight(f, Engine.Hero.Body->AbsolutePosition(), 0.02f);
  Draw();
  Draw();
  EXPECT_GT(Seen(beside), Seen(inShadow) + 40) << "lit " << Seen(beside) << ", in the hero's shadow " << Seen(inShadow);
}

// The program pair the demo game folder ships, as make-gamedata writes it:
// the shadow where the light puts it, lit floor on either side and between
// it and the eye; the lit floor as bright as without shadows.
TEST_F(ShadowRenderTest, TheShippedProgramsDrawTheShadowWhereTheLightPutsIt) {
  gamedata::MakeShaders({folder});
  Draw();
  const int offLit = Seen(kLitBeside);
  ASSERT_TRUE(SetupShadows(*form));
  Draw();
  Draw();
  const int onShadow = Seen(kInShadow), onLit = Seen(kLitBeside);
  EXPECT_GT(onLit, onShadow + 40) << "lit " << onLit << ", in the box's shadow " << onShadow;
  EXPECT_NEAR(Seen({600, 0, -220}), onLit, 25) << "the other side of the shadow is lit too";
  EXPECT_GT(Seen({0, 0, -900}), onShadow + 40) << "the floor between the shadow and the eye is lit";
  EXPECT_NEAR(onLit, offLit, 25) << "the shipped program lights the floor as the game's own does";
}

// Each shipped file cut short: one message naming the files, and the level
// drawn without shadows.
TEST_F(ShadowRenderTest, ABrokenShippedProgramFileGivesOneMessageAndAnUnshadowedPicture) {
  for (const char* broken : {SHADOW_VERTEX_FILE, SHADOW_FRAGMENT_FILE}) {
    SCOPED_TRACE(broken);
    gamedata::MakeShaders({folder});
    std::string text;
    {
      std::ifstream in(folder / broken, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(folder / broken, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
    std::vector<std::string> boxes;
    platform::SetDialogPresenter([&](std::string_view message, std::string_view, bool) {
      boxes.emplace_back(message);
      return platform::DialogAnswer::Ok;
    });
    EXPECT_FALSE(SetupShadows(*form));
    platform::SetDialogPresenter({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(broken), std::string::npos) << boxes[0];
    Draw();
    Draw();
    EXPECT_NEAR(Seen(kInShadow), Seen(kLitBeside), 25);
    EXPECT_GT(Seen(kLitBeside), 100);
  }
}

TEST_F(ShadowRenderTest, ABrokenProgramFileGivesOneMessageAndAnUnshadowedPicture) {
  std::ofstream(folder / SHADOW_FRAGMENT_FILE) << "#version 330 core\nvoid main() { not glsl }\n";
  std::vector<std::string> boxes;
  platform::SetDialogPresenter([&](std::string_view text, std::string_view, bool) {
    boxes.emplace_back(text);
    return platform::DialogAnswer::Ok;
  });
  EXPECT_FALSE(SetupShadows(*form));
  platform::SetDialogPresenter({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(SHADOW_VERTEX_FILE), std::string::npos) << boxes[0];
  Draw();
  Draw();
  EXPECT_NEAR(Seen(kInShadow), Seen(kLitBeside), 25);
  EXPECT_GT(Seen(kLitBeside), 100);
}

}  // namespace
