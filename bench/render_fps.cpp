// Frames per second of a reference scene drawn offscreen at 1280x1024: a
// ~10k-triangle textured level, 3 skinned actors, 60 sprites, a HUD of
// sprites and texts, motion blur 0.19, with and without a 512x512 shadow
// depth pass. Everything is made in a temporary folder. Run a Release build:
//   SDL_VIDEODRIVER=offscreen bench_render_fps [--frames N] [--window WxH] [--screenshot OUT.png]
#include <stb_image_write.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/error.h"
#include "platform/render/depth_map.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Fills a size x size RGBA image where red follows x, green follows y and blue follows x xor y,
// with seed shifting red and green so each texture differs. With alpha, opacity falls linearly
// from 255 at the centre to 0 at the inscribed circle and stays 0 in the corners; for example,
// size 64 at pixel (32,0) gives r = 32/32 = 1 and alpha 0.
void WritePicture(const fs::path& path, int size, int seed, bool alpha) {
  // Four bytes a pixel; size becomes size_t before the multiply so the byte count is computed in
  // size_t rather than int.
  std::vector<std::uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 7 + seed * 40) & 255);
      p[1] = static_cast<std::uint8_t>((y * 5 + seed * 90) & 255);
      p[2] = static_cast<std::uint8_t>(((x ^ y) * 3) & 255);
      float r = std::hypot(x - size / 2.0f, y - size / 2.0f) / (size / 2.0f);
      p[3] = alpha ? static_cast<std::uint8_t>(std::max(0.0f, 1 - r) * 255) : 255;
    }
  // The row stride is size * 4 bytes because rows are tightly packed RGBA.
  stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4);
}

// A rolling floor of n x n quads (2 n^2 triangles) and a ring of walls, in
// the level's Z-up file coordinates.
MeshData Level(int n) {
  MeshData m;
  // The floor spans 4000 units centred on the origin; for example, n = 71 gives step ≈ 56.3.
  float size = 4000, step = size / n;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      float px = x * step - size / 2, py = y * step - size / 2;
      // Height stays within ±60 units; the stored normal is the flat {0,0,1} whatever the height.
      float h = 60 * std::sin(px * 0.004f) * std::cos(py * 0.003f);
      // Texture coordinates advance 0.25 a vertex, so the picture repeats every four cells.
      m.vertices.push_back({{px, py, h}, {0, 0, 1}, {x * 0.25f, y * 0.25f}});
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // There are n + 1 vertices a row, so b is the vertex above a; each cell becomes the
      // triangles (a, a+1, b) and (a+1, b+1, b).
      std::uint32_t a = y * (n + 1) + x, b = a + n + 1;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  // A single part covers every index and uses material "floor", white, textured with floor.png.
  m.parts.push_back({"floor", 0, static_cast<std::uint32_t>(m.indices.size())});
  m.materials.push_back({"floor", "floor.png", glm::vec4(1)});
  return m;
}

// A skinned column of rings on a chain of bones that sways over 20 frames.
std::string Character(int bones, int segments) {
  std::ostringstream s;
  s << "version 1\nnodes\n";
  // Each bone's parent is the previous bone, so bone 0 gets parent -1 and the bones form one
  // chain.
  for (int b = 0; b < bones; ++b) s << b << " \"bone" << b << "\" " << b - 1 << "\n";
  s << "end\nskeleton\n";
  for (int t = 0; t < 20; ++t) {
    s << "time " << t << "\n";
    for (int b = 0; b < bones; ++b)
      s << b << " 0 0 " << (b ? 20 : 0) << " " << 0.15 * std::sin(t * 0.3 + b) << " 0 0\n";
  }
  s << "end\ntriangles\n";
  auto ring = [&](int level, int i) {
    // 6.2832 is about 2π, so i = segments lands on i = 0 and closes the ring.
    float a = 6.2832f * i / segments;
    return glm::vec3(15 * std::cos(a), 15 * std::sin(a), level * 20.0f);
  };
  // Quads join consecutive rings: (bones - 1) * segments quads of two triangles, so 12 bones and
  // 24 segments give 528 triangles.
  for (int level = 0; level + 1 < bones; ++level)
    for (int i = 0; i < segments; ++i) {
      glm::vec3 q[4] = {ring(level, i), ring(level, i + 1), ring(level + 1, i + 1), ring(level + 1, i)};
      int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (auto& t : tri) {
        s << "skin.png\n";
        for (int k : t) {
          // Corners 2 and 3 lie on the upper ring, so they follow the next bone; corners 0 and 1
          // follow the lower one.
          int bone = level + (k >= 2 ? 1 : 0);
          glm::vec3 p = q[k];
          // After the position come p / 15, which is the unit outward normal for radius 15, and u
          // and v, which run 0 to 1 across each quad.
          s << bone << " " << p.x << " " << p.y << " " << p.z << " " << p.x / 15 << " " << p.y / 15 << " 0 "
            << (k == 1 || k == 2 ? 1 : 0) << " " << (k >= 2 ? 1 : 0) << "\n";
        }
      }
    }
  s << "end\n";
  return s.str();
}

struct Result {
  double fps = 0;
  long long triangles = 0;
};

// Draws untimed warm-up frames, then times frames frames and reports their rate.
Result Run(Window& window, Renderer& renderer, Scene& scene, Camera& camera, MaterialLibrary& materials,
           int frames) {
  // Background and fog share one colour, so geometry fades into the background towards 3000 units.
  ViewSettings view{.background = {0.75f, 0.75f, 0.5f, 1}, .fog = true, .fogStart = 1, .fogEnd = 3000,
                    .fogColor = {0.75f, 0.75f, 0.5f, 1}, .motionBlur = 0.19f};
  renderer.SetMaterials(&materials);
  auto frame = [&] {
    // The scene advances a fixed 0.02 s a frame whatever the real frame time, so each run animates
    // the same way.
    scene.Update(0.02);
    renderer.BeginFrame(window.Width(), window.Height(), view);
    renderer.DrawScene(scene, camera);
    renderer.FinishScene();
    window.Present();
  };
  for (int i = 0; i < 10; ++i) frame();  // uploads, first-use compiles
  // Waits for the warm-up frames to finish, so their work is not timed.
  renderer.ReadPixels();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  renderer.ReadPixels();  // waits for the last frame
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // For example, 150 frames in 2.5 s give 60 FPS.
  return {frames / seconds, renderer.TrianglesDrawn()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // These defaults are used unless ParseWindowOptions changes them from the arguments.
  WindowOptions options{.width = 1280, .height = 1024, .caption = "render_fps", .hidden = true, .grabMouse = false};
  int frames = 150;
  std::string screenshot;
  try {
    ParseWindowOptions(args, options);
    // A flag given last, with no value after it, is ignored; stoi throws on a non-number, which
    // ends the run with exit code 2.
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--frames") frames = std::max(1, std::stoi(args[i + 1]));
      else if (args[i] == "--screenshot") screenshot = args[i + 1];
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_fps: %s\n", e.what());
    return 2;
  }
  // The process id in the name keeps runs that happen at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("render_fps_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Floor and skin are opaque; the flare has the radial alpha that the additive sprites draw with.
  WritePicture(dir / "floor.png", 256, 1, false);
  WritePicture(dir / "skin.png", 128, 2, false);
  WritePicture(dir / "flare.png", 64, 3, true);
  std::ofstream(dir / "guy.smd") << Character(12, 24);

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  try {
    window = Window::Open(options);
    renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render_fps: no GL: %s\n", e.what());
    return 1;
  }

  MaterialLibrary materials;
  // Texture names such as "floor.png" are looked up in the temporary folder.
  materials.texturePaths = dir.string();
  Scene scene;
  auto& camera = scene.AddChild<Camera>("camera");
  camera.SetPosition(0, 300, 1200);
  camera.PointTo({0, 0, 0});
  // Focal length follows the window width: 1280 gives 64.
  camera.focalLength = options.width / 20.0f;
  camera.depthOfView = 90000;
  camera.nearPlaneBias = 30;
  // The shadow pass draws from the light camera and covers only the world subtree; sprites and HUD
  // items hang off the scene itself.
  auto& depthMap = scene.AddChild<DepthMapRenderer>("shadow map");
  auto& world = scene.AddChild<DummyCube>("world");
  auto& lightCamera = scene.AddChild<Camera>("light camera");
  lightCamera.SetPosition(1500, 2500, 1500);
  lightCamera.target = &world;
  lightCamera.depthOfView = 10000;
  lightCamera.focalLength = 100;
  lightCamera.nearPlaneBias = 100;
  lightCamera.AddChild<Light>("light");
  depthMap.camera = &lightCamera;
  depthMap.root = &world;
  // Polygon offset (2, 2) is on only during the depth pass; afterRender turns it off so the main
  // pass draws without it.
  depthMap.beforeRender = [&](const glm::mat4&, const glm::mat4&) { renderer->SetPolygonOffset(true, 2, 2); };
  depthMap.afterRender = [&] { renderer->SetPolygonOffset(false); };

  auto& level = world.AddChild<FreeForm>("level");
  level.materials = &materials;
  MeshData floor = Level(71);  // 10 082 triangles
  // Materials are added before SetMesh takes floor by move.
  AddMissingMaterials(materials, floor);
  level.SetMesh(std::move(floor));
  level.SetDirection(0, 1, 0);
  for (int i = 0; i < 3; ++i) {
    auto& actor = world.AddChild<Actor>("bot" + std::to_string(i));
    actor.materials = &materials;
    actor.LoadMesh((dir / "guy.smd").string());
    actor.SetDirection(0, 1, 0);
    // The actors stand at x = -300, 0 and 300 and play every frame of the clip at intervals of 40,
    // 50 and 60, so they stay out of step.
    actor.SetPosition(-300.0f + 300 * i, 0, 300);
    actor.player.SetRange(0, actor.FrameCount() - 1);
    actor.player.interval = 40 + 10 * i;
  }
  Material& flare = materials.Add("flare", "flare.png");
  flare.blending = Blending::Additive;
  for (int i = 0; i < 60; ++i) {
    auto& s = scene.AddChild<Sprite>("sprite" + std::to_string(i));
    s.material = "flare";
    s.width = s.height = 60;
    s.noZWrite = true;
    // Sprites run from x = -900 to 870 in 30-unit steps, sway 100 ± 40 in y, and fall into five
    // depth rows from 0 to -800.
    s.SetPosition(-900.0f + 30 * i, 100 + 40 * std::sin(i * 0.7f), -200.0f * (i % 5));
  }
  materials.Add("hud").diffuse = {0, 0, 0, 0.5f};
  for (int i = 0; i < 4; ++i) {
    auto& h = scene.AddChild<HudSprite>("panel" + std::to_string(i));
    // Only the first panel uses the half-transparent black "hud" material; the others reuse the
    // flare.
    h.material = i == 0 ? "hud" : "flare";
    h.width = 200, h.height = 60;
    h.SetPosition(120.0f + 220 * i, options.height - 40.0f, 0);
  }
  // The strings include non-ASCII UTF-8 letters and an embedded CR LF.
  const char* texts[] = {"FPS: 59.87new buttons F1, F5, F10", " Process Time: 16\r\n Num_BOT: 3", "Здоровье: 100",
                         "Патроны: 35", "Деньги: 1200"};
  for (int i = 0; i < 5; ++i) {
    auto& t = scene.AddChild<HudText>("text" + std::to_string(i));
    t.text = texts[i];
    t.SetPosition(10, 10.0f + 40 * i, 0);
  }

  // Bots as the game draws them: proxies of invisible masters, three of the
  // full mesh near the camera and twenty of a low-detail mesh farther away.
  std::ofstream(dir / "far.smd") << Character(6, 8);
  auto& bots = world.AddChild<DummyCube>("bots");
  auto& nearMaster = bots.AddChild<Actor>("near master");
  auto& farMaster = bots.AddChild<Actor>("far master");
  for (auto* m : {&nearMaster, &farMaster}) {
    m->materials = &materials;
    // Masters are hidden and show only through their proxies.
    m->SetVisible(false);
  }
  nearMaster.LoadMesh((dir / "guy.smd").string());
  farMaster.LoadMesh((dir / "far.smd").string());
  for (int i = 0; i < 23; ++i) {
    const bool near = i < 3;
    auto& proxy = bots.AddChild<ActorProxy>("bot" + std::to_string(i));
    proxy.master = near ? &nearMaster : &farMaster;
    proxy.storeBonesMatrix = near;
    proxy.SetDirection(0, 1, 0);
    // Near proxies stand at x = -200, 0 and 200, z = 100; far ones run from x = -1400 to 1260 in
    // four depth rows from -900 to -1080.
    proxy.SetPosition(near ? -200.0f + 200 * i : -1400.0f + 140 * (i - 3), 0, near ? 100.0f : -900.0f - 60 * (i % 4));
    proxy.player.SetRange(0, proxy.master->FrameCount() - 1);
    proxy.player.interval = 50;
  }
  // Bots stay hidden for the first two runs.
  bots.SetVisible(false);

  std::printf("render_fps: %dx%d, %s\n", window->Width(), window->Height(), window->GlVersion().c_str());
  // The three runs share one scene, so animation carries on from run to run; only the shadow pass
  // or the bots are switched between them.
  depthMap.SetVisible(false);
  Result plain = Run(*window, *renderer, scene, camera, materials, frames);
  std::printf("render_fps: without shadow pass: %.1f FPS (%lld triangles a frame)\n", plain.fps, plain.triangles);
  depthMap.SetVisible(true);
  Result shadowed = Run(*window, *renderer, scene, camera, materials, frames);
  std::printf("render_fps: with 512x512 shadow pass: %.1f FPS (%lld triangles a frame)\n", shadowed.fps,
              shadowed.triangles);
  depthMap.SetVisible(false);
  bots.SetVisible(true);
  Result withBots = Run(*window, *renderer, scene, camera, materials, frames);
  std::printf("render_fps: with 3 full-detail and 20 far bots, no shadow pass: %.1f FPS (%lld triangles a frame)\n",
              withBots.fps, withBots.triangles);
  // The screenshot shows the last run, with bots and without the shadow pass.
  if (!screenshot.empty()) renderer->SaveScreenshot(screenshot);
  fs::remove_all(dir);
  return 0;
}
