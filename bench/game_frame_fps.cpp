// Frames per second of the real game at 1280x1024 on level 1, drawn as the
// game draws (fog, motion blur, HUD): shadows off, shadows on, and a burst in
// view (a grenade and eight pellets, drawn at the height of their smoke and
// debris with the world held still). The shadow pass's share of a frame is
// the difference of the first two. Run a Release build in a game folder made
// by make-gamedata, under X (Xvfb) or with SDL_VIDEODRIVER=offscreen. Wall
// time depends on what else runs; the CPU time of the process with one
// rasterizer thread (LP_NUM_THREADS=1) hardly does:
//   LP_NUM_THREADS=1 bench_game_frame_fps FOLDER [--frames N] [--window WxH] [--screenshot PREFIX]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/window/dialogs.h"
#include "platform/window/window.h"
#include "shell/main_window.h"
#include "shots/blasts.h"
#include "shots/bullet_pool.h"

namespace {

struct Bench {
  platform::Window& window;
  platform::Renderer& renderer;
  T_MainWindow& form;
  platform::ViewSettings view{.background = {0.0f, 0.5f, 0.75f, 1.0f}, .fog = true, .fogStart = 1.0f,
                              .fogEnd = 3000.0f, .fogColor = {0.0f, 0.5f, 0.75f, 1.0f}, .motionBlur = 0.19f};

  void Draw() {
    renderer.BeginFrame(form.Width, form.Height, view);
    renderer.DrawScene(form.Scene, *form.GLCamera1);
    renderer.FinishScene();
    window.Present();
  }
  // The game's frame: handler, scene update, drawing.
  void Step() {
    GLCadencer1Progress(form, 0.02);
    form.Scene.Update(0.02);
    Draw();
  }
  struct Figures {
    double fps = 0, cpuMs = 0;  // wall-clock frames a second; CPU ms of the process a frame
  };
  static double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  }
  // Over n frames; the world moves unless held.
  Figures Measure(int n, bool held) {
    for (int i = 0; i < 5; ++i) held ? Draw() : Step();
    renderer.ReadPixels();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    for (int i = 0; i < n; ++i) {
      held ? Draw() : Step();
      renderer.ReadPixels();  // every frame drawn whole before the next
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {n / wall, (CpuSeconds() - cpu) * 1000 / n};
  }
};

// A grenade at rest and eight pellets at a wall, all bursting now, ahead of the hero.
void Bursts(const glm::vec3& at) {
  T_Nucleus_Bullets& pool = BulletPool;
  SpawnModelShot(pool, Engine.DynamicRoot, "models\\Weapons\\Granate.3DS", 1.4f, "Player1",
                 "models\\Weapons\\granate-green4.jpg");
  AimShot(pool, at, {0, 0, 1}, 50);
  ArmShot(pool, SHOT_GRENADE, 0, 2);
  CheckBlast(pool.Bullets[static_cast<size_t>(pool.Current)]);
  for (int i = 0; i < 8; ++i) {
    SpawnSpriteShot(pool, Engine.DynamicRoot, "2q.jpg", 44, "Player1");
    AimShot(pool, at + glm::vec3(30.0f * (i - 4), 20.0f * (i % 3), 0), {0, 0, 1}, 0);
    ArmShot(pool, SHOT_PELLET, 0, 1);
    AddShotEffect(pool, Engine.RedTrailPFX, 0.1f, 0.01f, 100.0f);
    CheckBlast(pool.Bullets[static_cast<size_t>(pool.Current)]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::WindowOptions options{.width = 1280, .height = 1024, .caption = "game_frame_fps", .hidden = false,
                                  .grabMouse = false};
  int frames = 100;
  std::string folder, screenshot;
  try {
    platform::ParseWindowOptions(args, options);
    for (size_t i = 0; i < args.size(); ++i)
      if (args[i] == "--frames" && i + 1 < args.size()) frames = std::max(1, std::stoi(args[++i]));
      else if (args[i] == "--screenshot" && i + 1 < args.size()) screenshot = args[++i];
      else folder = args[i];
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_frame_fps: %s\n", e.what());
    return 2;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: bench_game_frame_fps FOLDER [--frames N] [--window WxH] [--screenshot PREFIX]\n");
    return 2;
  }
  platform::SetCurrentFolder(folder);
  platform::SetFixedSeed(1);
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);

  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::Renderer> renderer;
  try {
    window = platform::Window::Open(options);
    renderer = std::make_unique<platform::Renderer>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_frame_fps: no GL: %s\n", e.what());
    return 1;
  }
  auto form = std::make_unique<T_MainWindow>();
  Form1 = form.get();
  form->Width = window->Width();
  form->Height = window->Height();
  renderer->SetMaterials(&form->GLMatLib2);
  CreateMainWindow(*form);
  form->Renderer = renderer.get();
  BindCommandHost(*form);
  FormResize(*form, form->Width, form->Height);
  Bench bench{*window, *renderer, *form};
  try {
    Timer1Timer(*form);  // the start-up: level 1 from the console file
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_frame_fps: start-up failed: %s\n", e.what());
    return 1;
  }
  form->Panel3.Root->SetVisible(false);
  form->GLSkyBox1->SetVisible(true);
  auto shot = [&](const char* name) {
    if (!screenshot.empty()) renderer->SaveScreenshot(screenshot + name);
  };

  std::printf("game_frame_fps: %dx%d, %s, level %s\n", window->Width(), window->Height(),
              window->GlVersion().c_str(), LastLoadLevel.LevelFolder.c_str());
  const auto off = bench.Measure(frames, false);
  shot("_off.png");
  std::printf("game_frame_fps: level 1, shadows off: %.1f FPS, %.1f ms CPU a frame\n", off.fps, off.cpuMs);
  if (!SetupShadows(*form)) return 1;
  const auto on = bench.Measure(frames, false);
  shot("_on.png");
  std::printf("game_frame_fps: level 1, shadows on: %.1f FPS, %.1f ms CPU a frame\n", on.fps, on.cpuMs);
  std::printf("game_frame_fps: the 512x512 shadow pass: %.1f ms CPU, %.0f %% of a frame\n", on.cpuMs - off.cpuMs,
              100 * (on.cpuMs - off.cpuMs) / on.cpuMs);

  // The bursts 500 units ahead of the hero's head, at the height of their smoke.
  const glm::vec3 ahead =
      Engine.Hero.HeadPoint->AbsolutePosition() + glm::normalize(HeroAimVector(Engine.Hero)) * 500.0f;
  const auto still = bench.Measure(frames, true);
  Bursts(ahead);
  for (int i = 0; i < 25; ++i) bench.Step();  // 0.5 s: debris flying, smoke at its thickest
  const auto burst = bench.Measure(frames, true);
  shot("_burst.png");
  std::printf("game_frame_fps: level 1, shadows on, the world held still: %.1f FPS, %.1f ms CPU a frame\n", still.fps,
              still.cpuMs);
  std::printf("game_frame_fps: the same with a grenade and 8 pellets bursting in view (%zu smoke and %zu debris "
              "particles): %.1f FPS, %.1f ms CPU a frame\n",
              form->Boom_PFX->Count(), form->Boom_Trail->Count(), burst.fps, burst.cpuMs);
  Form1 = nullptr;
  form->Renderer = nullptr;
  renderer.reset();
  form.reset();
  return 0;
}
