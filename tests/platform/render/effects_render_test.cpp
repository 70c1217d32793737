// Particles, the water grid, shadows through a depth map and a program read
// from files, and what happens with broken program files; drawn offscreen and
// checked by the colours in regions.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "../../support/offscreen_gl.h"
#include "platform/core/error.h"
#include "platform/render/depth_map.h"
#include "platform/render/gpu.h"
#include "platform/render/renderer.h"
#include "platform/render/shader_program.h"
#include "platform/scene/scene.h"
#include "platform/scene/particles.h"
#include "platform/scene/water.h"
#include "platform/window/window.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A shadow-mapped surface: the eye-space position goes through
// EyeToLightMatrix into the depth map.
constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 Position;
layout(location = 1) in vec3 Normal;
layout(location = 2) in vec2 TexCoord;
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
uniform mat3 NormalMatrix;
out vec4 EyePosition;
out vec3 EyeNormal;
out vec2 Uv;
void main() {
  EyePosition = ModelViewMatrix * vec4(Position, 1.0);
  EyeNormal = NormalMatrix * Normal;
  Uv = TexCoord;
  gl_Position = ProjectionMatrix * EyePosition;
}
)";
constexpr const char* kShadowFragment = R"(#version 330 core
uniform sampler2DShadow ShadowMap;
uniform sampler2D DiffuseMap;
uniform mat4 EyeToLightMatrix;
uniform vec3 LightDirection;
in vec4 EyePosition;
in vec3 EyeNormal;
in vec2 Uv;
out vec4 FragColor;
void main() {
  float lit = textureProj(ShadowMap, EyeToLightMatrix * EyePosition);
  float diffuse = max(dot(normalize(EyeNormal), normalize(LightDirection)), 0.0);
  vec4 colour = texture(DiffuseMap, Uv);
  FragColor = vec4(colour.rgb * (0.3 + 0.7 * diffuse * lit), 1.0);
}
)";

// A flat square of side 2 in the XY plane facing +Z, one part.
MeshData Square(const std::string& material) {
  MeshData m;
  m.vertices = {{{-1, -1, 0}, {0, 0, 1}, {0, 0}}, {{1, -1, 0}, {0, 0, 1}, {1, 0}},
                {{1, 1, 0}, {0, 0, 1}, {1, 1}},   {{-1, 1, 0}, {0, 0, 1}, {0, 1}}};
  m.indices = {0, 1, 2, 0, 2, 3};
  m.parts.push_back({material, 0, 6});
  return m;
}

// The same square cut into n x n cells: big enough to be drawn in pieces.
MeshData Grid(const std::string& material, int n) {
  MeshData m = MakePlaneData(n);  // the unit square
  for (MeshVertex& v : m.vertices) v.position *= 2.0f;
  m.parts.push_back({material, 0, static_cast<std::uint32_t>(m.indices.size())});
  return m;
}

class EffectsRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  fs::path dir = fs::temp_directory_path() / ("effects_test_" + std::to_string(::getpid()));
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  MaterialLibrary materials;
  Scene scene;
  Camera* camera = nullptr;
  std::vector<std::uint8_t> pixels;

  void SetUp() override {
    if (const std::string why = OpenOffscreen(kWidth, kHeight, window, renderer); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(dir);
    materials.texturePaths = dir.string();
    camera = &AddFrontCamera(scene, kWidth, 1000);  // x = 1 at distance 10 is 16 pixels off centre
  }
  void TearDown() override { fs::remove_all(dir); }

  void Draw(const std::string& screenshot = {}) {
    renderer->SetMaterials(&materials);
    renderer->BeginFrame(kWidth, kHeight, {.background = {0, 0, 0, 1}, .fog = false});
    renderer->DrawScene(scene, *camera);
    renderer->FinishScene();
    pixels = renderer->ReadPixels();
    const char* out = std::getenv("GAME_BINARY_DIR");
    if (!screenshot.empty()) renderer->SaveScreenshot((fs::path(out ? out : ".") / screenshot).string());
  }
  glm::ivec3 Mean(int x0, int y0, int x1, int y1) const {
    glm::ivec3 sum(0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        size_t i = (static_cast<size_t>(y) * kWidth + x) * 4;
        sum += glm::ivec3(pixels[i], pixels[i + 1], pixels[i + 2]);
      }
    return sum / ((x1 - x0) * (y1 - y0));
  }
  void WriteWhitePng(const std::string& name) {
    std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    stbi_write_png((dir / name).c_str(), 4, 4, 4, px.data(), 16);
  }
};

TEST_F(EffectsRenderTest, ParticlesGlowInTheirColoursWithEitherBlending) {
  struct Case {
    ParticleBlending blending;
    glm::vec4 background;
  };
  for (Case c : {Case{ParticleBlending::Additive, {0, 0, 0, 1}}, Case{ParticleBlending::Transparency, {0, 0, 0, 1}}}) {
    scene.DeleteChildren();
    camera = &scene.AddChild<Camera>("camera");
    camera->SetPosition(0, 0, 10);
    camera->SetDirection(0, 0, -1);
    camera->focalLength = kWidth / 20.0f;
    auto& fx = scene.AddChild<ParticleManager>("fx");
    fx.blending = c.blending;
    fx.particleSize = 2;
    fx.colorInner = {1, 0.2f, 0, 1};
    fx.colorOuter = {1, 0.2f, 0, 0};
    fx.lifeColors = {{.inner = {1, 0.2f, 0, 1}, .outer = {1, 0.2f, 0, 0}, .lifeTime = 5}};
    for (int i = 0; i < 5; ++i) fx.Emit({-4 + 2.0f * i, 0, 0}, {0, 0, 0});
    scene.Update(0.01);
    Draw();
    glm::ivec3 centre = Mean(155, 115, 165, 125);  // the middle particle
    EXPECT_GT(centre.r, 120) << static_cast<int>(c.blending);
    EXPECT_LT(centre.b, 40);
    glm::ivec3 above = Mean(155, 40, 165, 50);  // nothing there
    EXPECT_LT(above.r, 20);
  }
}

TEST_F(EffectsRenderTest, WaterGridShowsAndFollowsItsRipples) {
  auto& light = scene.AddChild<Light>("light");
  light.SetPosition(0, 20, 0);
  auto& water = scene.AddChild<WaterPlane>("water", 32);
  water.SetScale(glm::vec3(8, 40, 8));
  water.SetPosition(0, -2, 0);
  water.rainForce = 0;
  Draw("render_water.png");
  glm::ivec3 calm = Mean(150, 150, 170, 170);
  EXPECT_GT(calm.b, calm.r + 20) << "the water should look bluish";
  EXPECT_GT(calm.b, 40);
  for (int i = 0; i < 10; ++i) water.CreateRipple(16, 24, 2.0f);
  water.Iterate();
  Draw();
  glm::ivec3 rippled = Mean(120, 130, 200, 200);
  EXPECT_NE(rippled, Mean(0, 0, 1, 1)) << "sanity";
  EXPECT_GT(glm::length(glm::vec3(rippled - calm)), 0.0f) << "the ripple did not reach the picture";
  // Turned away from it, the water's grid is left out; turned back, it shows again.
  const long long seen = renderer->Stats().triangles;
  EXPECT_GT(seen, 0);
  camera->SetDirection(0, 0, 1);
  Draw();
  EXPECT_EQ(renderer->Stats().triangles, 0);
  camera->SetDirection(0, 0, -1);
  Draw();
  EXPECT_EQ(renderer->Stats().triangles, seen);
  EXPECT_EQ(Mean(120, 130, 200, 200), rippled);
}

TEST_F(EffectsRenderTest, DepthMapShadowFallsBehindTheBall) {
  fs::path cwd = fs::current_path();
  std::ofstream(dir / "shadow_vp.glsl") << kShadowVertex;
  std::ofstream(dir / "shadow_fp.glsl") << kShadowFragment;
  WriteWhitePng("white.png");
  materials.Add("ShadowMapped", "white.png");
  materials.Add("yellow").diffuse = {1, 1, 0, 1};

  // Order as the game has it: the depth map before the world it draws.
  auto& depthMap = scene.AddChild<DepthMapRenderer>("shadow map");
  auto& world = scene.AddChild<DummyCube>("world");
  auto& wall = world.AddChild<FreeForm>("wall");
  wall.SetMesh(Square("ShadowMapped"));
  wall.SetScale(10);
  auto& ball = world.AddChild<Sphere>("ball");
  ball.radius = 0.8f;
  ball.material = "yellow";
  ball.SetPosition(2, 0, 2);
  // The light stands where the ball's shadow falls on the wall's centre.
  auto& lightCamera = scene.AddChild<Camera>("light camera");
  lightCamera.SetPosition(10, 0, 10);
  lightCamera.target = &world;
  lightCamera.focalLength = 10;
  lightCamera.depthOfView = 100;
  lightCamera.nearPlaneBias = 1;
  lightCamera.AddChild<Light>("light");

  glm::mat4 lightView(1), lightProjection(1);
  int offsetCalls = 0;
  depthMap.camera = &lightCamera;
  depthMap.root = &world;
  depthMap.beforeRender = [&](const glm::mat4& view, const glm::mat4& projection) {
    lightView = view, lightProjection = projection;
    renderer->SetPolygonOffset(true, 2, 2);
    ++offsetCalls;
  };
  depthMap.afterRender = [&] { renderer->SetPolygonOffset(false); };

  ShaderProgram program;
  fs::current_path(dir);  // program files are read from the current folder, as the game does
  program.LoadFromFiles("SHADOW_VP.GLSL", "shadow_fp.glsl");
  fs::current_path(cwd);
  program.onApply = [&](ShaderProgram& p) {
    glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    p.SetMat4("EyeToLightMatrix", bias * lightProjection * lightView * glm::inverse(renderer->ViewMatrix()));
    p.SetTexture("ShadowMap", 8, depthMap.DepthTexture());
  };
  renderer->SetMaterialProgram(*materials.Find("ShadowMapped"), &program);
  Draw("render_shadow.png");
  EXPECT_EQ(offsetCalls, 1);
  EXPECT_NE(depthMap.DepthTexture(), 0u);
  EXPECT_EQ(lightView, lightCamera.ViewMatrix());
  auto expectShadow = [&] {
    glm::ivec3 shadow = Mean(150, 112, 160, 128);  // the wall's centre, behind the ball
    glm::ivec3 lit = Mean(70, 112, 80, 128);
    EXPECT_GT(lit.r, shadow.r + 50) << "lit " << lit.r << ", shadow " << shadow.r;
    glm::ivec3 ball_seen = Mean(200, 115, 210, 125);  // (2, 0, 2) maps to (200, 120); lit from the right
    EXPECT_GT(ball_seen.g, 100);
    EXPECT_LT(ball_seen.b, ball_seen.g / 2);
  };
  expectShadow();

  // A wall far wider than the light's view, drawn in pieces: the depth map
  // takes only the pieces the light sees, and the shadow falls as before.
  constexpr int kCells = 128;
  wall.SetMesh(Grid("ShadowMapped", kCells));
  wall.SetScale(2000);
  Draw();
  expectShadow();
  const long long withMap = renderer->Stats().triangles;
  depthMap.SetVisible(false);
  Draw();
  depthMap.SetVisible(true);
  const long long inDepthMap = withMap - renderer->Stats().triangles;
  EXPECT_GT(inDepthMap, 0);
  EXPECT_LT(inDepthMap, kCells * kCells * 2 / 2);  // the light sees about a third of it
  wall.SetMesh(Square("ShadowMapped"));
  wall.SetScale(10);

  // Without the program the wall is plain white: no shadow.
  renderer->SetMaterialProgram(*materials.Find("ShadowMapped"), nullptr);
  Draw();
  EXPECT_NEAR(Mean(150, 112, 160, 128).r, Mean(70, 112, 80, 128).r, 40);
}

// A material's own program is compiled with ALPHA_TEST 1 and 0, and draws
// with the second where its alpha test can drop nothing: red marks the first,
// green the second. The file has a comment before its #version line.
TEST_F(EffectsRenderTest, ProgramsDiscardOnlyWhereTheAlphaTestCanDropSomething) {
  std::ofstream(dir / "vp.glsl") << kShadowVertex;
  std::ofstream(dir / "fp.glsl") << R"(// red where fragments may be dropped
#version 330 core
uniform sampler2D DiffuseMap;
uniform float AlphaTest;
in vec2 Uv;
out vec4 FragColor;
void main() {
  vec4 c = texture(DiffuseMap, Uv);
#if ALPHA_TEST
  if (c.a < AlphaTest) discard;
  FragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
  FragColor = vec4(0.0, 1.0, 0.0, 1.0);
#endif
}
)";
  // 8 x 8: the left half see-through, the right half solid.
  std::vector<std::uint8_t> half(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) half[(y * 8 + x) * 4 + 3] = 0;
  stbi_write_png((dir / "half.png").c_str(), 8, 8, 4, half.data(), 32);
  WriteWhitePng("white.png");
  ShaderProgram program;
  program.LoadFromFiles((dir / "vp.glsl").string(), (dir / "fp.glsl").string());
  auto& wall = scene.AddChild<FreeForm>("wall");
  wall.SetScale(5);  // x from -5 to 5: pixels 80 to 240
  struct Case {
    Blending blending;
    const char* picture;
    glm::ivec3 left, right;
  };
  const glm::ivec3 red(255, 0, 0), green(0, 255, 0), none(0, 0, 0);
  const Case cases[] = {
      {Blending::Opaque, "half.png", green, green},
      {Blending::AlphaTest50, "white.png", green, green},  // the test passes everything
      {Blending::AlphaTest50, "half.png", none, red},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("m") + c.picture + std::to_string(static_cast<int>(c.blending));
    Material& m = materials.Add(name, c.picture);
    m.blending = c.blending;
    wall.SetMesh(Square(name));
    renderer->SetMaterialProgram(m, &program);
    Draw();
    SCOPED_TRACE(name);
    EXPECT_EQ(Mean(95, 100, 145, 140), c.left);
    EXPECT_EQ(Mean(175, 100, 225, 140), c.right);
  }
}

TEST_F(EffectsRenderTest, BrokenProgramFilesAreReportedAndTheMaterialFallsBack) {
  std::ofstream(dir / "vp.glsl") << kShadowVertex;
  std::ofstream(dir / "bad_fp.glsl") << "#version 330 core\nvoid main() { this is not GLSL }\n";
  std::ofstream(dir / "empty.glsl") << "\n";
  struct Case {
    std::string vertex, fragment, namedFile;
  };
  const Case cases[] = {
      {(dir / "missing.glsl").string(), (dir / "bad_fp.glsl").string(), (dir / "missing.glsl").string()},
      {(dir / "vp.glsl").string(), (dir / "empty.glsl").string(), (dir / "empty.glsl").string()},
      {(dir / "vp.glsl").string(), (dir / "bad_fp.glsl").string(), (dir / "vp.glsl").string()},
  };
  for (const Case& c : cases) {
    ShaderProgram p;
    try {
      p.LoadFromFiles(c.vertex, c.fragment);
      ADD_FAILURE() << "loaded " << c.fragment;
    } catch (const LoadError& e) {
      EXPECT_EQ(e.file(), c.namedFile);
    }
  }
  // A program that failed to compile is switched off; its material draws plainly.
  ShaderProgram broken;
  broken.SetSources(kShadowVertex, "#version 330 core\nnonsense\n", "broken");
  WriteWhitePng("white.png");
  materials.Add("wall", "white.png");
  auto& wall = scene.AddChild<FreeForm>("wall");
  wall.SetMesh(Square("wall"));
  wall.SetScale(10);
  renderer->SetMaterialProgram(*materials.Find("wall"), &broken);
  EXPECT_THROW(Draw(), LoadError);
  EXPECT_FALSE(broken.enabled);
  Draw();
  EXPECT_GT(Mean(150, 110, 170, 130).r, 50);
}

TEST_F(EffectsRenderTest, ChangedFreeFormMeshIsDrawnAnew) {
  materials.Add("red").diffuse = {1, 0, 0, 1};
  materials.Add("green").diffuse = {0, 1, 0, 1};
  scene.AddChild<Light>("light").SetPosition(0, 0, 20);
  auto& mesh = scene.AddChild<FreeForm>("mesh");
  mesh.SetMesh(Square("red"));
  mesh.SetScale(2);
  Draw();
  EXPECT_GT(Mean(155, 115, 165, 125).r, 150);
  MeshData wider = Square("green");
  for (auto& v : wider.vertices) v.position.x *= 3;
  mesh.SetMesh(std::move(wider));
  Draw();
  glm::ivec3 centre = Mean(155, 115, 165, 125), side = Mean(225, 115, 235, 125);  // x = 4.4
  EXPECT_GT(centre.g, 150);
  EXPECT_LT(centre.r, 50);
  EXPECT_GT(side.g, 150) << "the old mesh is still drawn";
}

}  // namespace
}  // namespace platform
