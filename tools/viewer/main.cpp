// model-viewer: shows a 3DS (free-form) or SMD (actor with animations) model
// with its textures, for level designers. Drag to orbit, wheel to zoom,
// space/N next animation, +/- speed, W wireframe. With --screenshot it draws
// N frames, writes the PNG and exits.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/texts.h"
#include "platform/render/renderer.h"
#include "platform/render/tools_ui.h"
#include "platform/scene/scene.h"
#include "platform/window/window.h"
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Options {
  std::string file;
  std::vector<std::string> animations;
  WindowOptions window{.width = 1024, .height = 768, .caption = "Model viewer", .grabMouse = false};
  std::string screenshot;
  int frames = 30;
};

// Prints the reason and the usage line to stderr and exits with status 2, which keeps argument
// mistakes apart from the status 1 that main returns when opening, loading or saving fails.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "model-viewer: %s\nusage: model-viewer FILE [ANIM...] [--window WxH] [--screenshot OUT.png --frames N]\n",
               why.c_str());
  std::exit(2);
}

// Window options are parsed first, and an invalid_argument from them becomes a usage error. The
// loop then takes --screenshot and --frames with their values, the first other argument as the
// model and every later one as an animation file. For example, "a.smd walk.smd --frames 0" gives
// file a.smd, animations {walk.smd} and frames 1, because atoi's result is raised to at least 1.
Options ParseArgs(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  try {
    ParseWindowOptions(args, o.window);
  } catch (const std::invalid_argument& e) {
    Usage(e.what());
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--screenshot" || args[i] == "--frames") {
      // A flag given as the last argument has no value, so it is reported rather than read past
      // the end.
      if (i + 1 >= args.size()) Usage(args[i] + " needs a value");
      if (args[i] == "--screenshot") o.screenshot = args[++i];
      else o.frames = std::max(1, std::atoi(args[++i].c_str()));
    } else if (o.file.empty()) {
      o.file = args[i];
    } else {
      o.animations.push_back(args[i]);
    }
  }
  if (o.file.empty()) Usage("no model file given");
  return o;
}

// node is set for either kind of model, and actor only for SMD, so a null actor means a free-form
// model. centre and radius keep 0 and 1 when the mesh has no points.
struct Model {
  Node* node = nullptr;
  Actor* actor = nullptr;
  long long triangles = 0;
  glm::vec3 centre{0.0f};
  float radius = 1.0f;
};

// The model stands up as the game stands its Z-up files: direction (0, 1, 0).
Model LoadModel(Scene& scene, MaterialLibrary& materials, const Options& o) {
  Model m;
  // The extension is folded and compared, so ".SMD" also loads as an actor. Every other extension
  // goes to FreeForm.
  std::string ext = FoldCase(fs::path(SlashPath(o.file)).extension().string());
  std::vector<glm::vec3> points;
  if (ext == ".smd") {
    auto& actor = scene.AddChild<Actor>("model");
    actor.materials = &materials;
    actor.LoadMesh(o.file);
    for (const std::string& a : o.animations) actor.AddAnimation(a);
    // Starts on animation 1 when there are at least two, otherwise on 0.
    actor.SwitchToAnimation(actor.AnimationCount() > 1 ? 1 : 0);
    actor.PosedPositions(0, points);
    m.actor = &actor;
    m.node = &actor;
    m.triangles = static_cast<long long>(actor.Mesh().indices.size() / 3);
  } else {
    auto& ff = scene.AddChild<FreeForm>("model");
    ff.materials = &materials;
    ff.LoadFromFile(o.file);
    points = Positions(ff.Mesh());
    m.node = &ff;
    m.triangles = static_cast<long long>(ff.Mesh().indices.size() / 3);
  }
  // The direction is set before AbsoluteMatrix is read, so the bounds are measured in the turned
  // world frame.
  m.node->SetDirection(0, 1, 0);
  // Starting lo at the largest float and hi at its negative lets the first point set both.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  glm::mat4 world = m.node->AbsoluteMatrix();
  for (const glm::vec3& p : points) {
    glm::vec3 w(world * glm::vec4(p, 1.0f));
    lo = glm::min(lo, w), hi = glm::max(hi, w);
  }
  if (!points.empty()) {
    m.centre = (lo + hi) * 0.5f;
    // Half the box diagonal, floored at 0.01. A box from (-1,0,-1) to (1,2,1) gives centre (0,1,0)
    // and radius sqrt(12)/2 ≈ 1.73.
    m.radius = std::max(glm::length(hi - lo) * 0.5f, 0.01f);
  }
  return m;
}

struct Orbit {
  float yaw = 30, pitch = 20, distance = 1;
  void Place(Camera& camera, const glm::vec3& centre) const {
    float y = glm::radians(yaw), p = glm::radians(pitch);
    // A unit vector from yaw and pitch in degrees, so distance is exactly the camera's range. With
    // yaw 30 and pitch 20 it is about (0.47, 0.34, 0.81).
    glm::vec3 offset(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
    camera.SetPosition(centre + offset * distance);
    camera.PointTo(centre);
  }
};

// speed and wireframe are references, so the slider and checkbox edit main's values directly.
void Panel(const Model& model, const std::string& file, float& speed, bool& wireframe, double fps) {
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 0), ImGuiCond_FirstUseEver);
  ImGui::Begin("Модель");
  ImGui::TextUnformatted(fs::path(SlashPath(file)).filename().string().c_str());
  ImGui::Text("%lld triangles, %.1f FPS", model.triangles, fps);
  ImGui::Checkbox("Wireframe (W)", &wireframe);
  ImGui::SliderFloat("Speed (+/-)", &speed, 0.0f, 4.0f, "%.2f");
  if (Actor* a = model.actor) {
    ImGui::Text("Frame %d of %d", a->player.currentFrame, a->FrameCount());
    ImGui::Separator();
    int current = a->AnimationAtFrame(a->player.currentFrame);
    for (int i = 0; i < a->AnimationCount(); ++i) {
      const ActorAnimation& anim = a->Animation(i);
      // The count is inclusive: startFrame 10 and endFrame 19 show "(10)".
      std::string label = std::to_string(i) + ": " + anim.name + " (" + std::to_string(anim.endFrame - anim.startFrame + 1) + ")";
      if (ImGui::Selectable(label.c_str(), i == current)) a->SwitchToAnimation(i);
    }
  }
  ImGui::End();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  argv = platform::Utf8Argv(argv);  // argc stays: the same arguments
#endif
  Options o = ParseArgs(argc, argv);
  // A screenshot run draws into a hidden window.
  if (!o.screenshot.empty()) o.window.hidden = true;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  try {
    window = Window::Open(o.window);
    renderer = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "model-viewer: %s\n", e.what());
    return 1;
  }
  MaterialLibrary materials;
  // Textures are looked up in the model file's folder.
  materials.texturePaths = fs::path(SlashPath(o.file)).parent_path().string();
  Scene scene;
  Model model;
  try {
    model = LoadModel(scene, materials, o);
  } catch (const LoadError& e) {
    std::fprintf(stderr, "model-viewer: %s\n", e.what());
    return 1;
  }
  auto& camera = scene.AddChild<Camera>("camera");
  // The clip range scales with the model: radius 2 gives a near bias of 0.02 and a depth of 200.
  camera.nearPlaneBias = model.radius * 0.01f;
  camera.depthOfView = model.radius * 100.0f;
  auto& light = camera.AddChild<Light>("light");  // a head lamp, a little above
  light.SetPosition(0, model.radius, 0);
  Orbit orbit;
  orbit.distance = model.radius * 2.5f;

  auto ui = ToolsUi::Create(*window, 16.0f);
  ViewSettings view{.background = {0.25f, 0.28f, 0.32f, 1}, .fog = false};
  float speed = 1.0f;
  bool wireframe = false;
  double last = ClockSeconds();
  for (int frame = 0; window->PumpEvents(); ++frame) {
    double now = ClockSeconds();
    // Interactive time is real, capped at 0.1 s so a stall does not jump the animation.
    // Screenshots use a fixed 0.04 s, so 30 frames always show 1.2 s at speed 1.
    double dt = o.screenshot.empty() ? std::min(now - last, 0.1) : 0.04;
    last = now;
    ui->NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Input the panel takes does not orbit. A 10-pixel drag right turns yaw by -4 degrees, and
    // each wheel notch forward multiplies distance by 0.9.
    if (!io.WantCaptureMouse) {
      if (io.MouseDown[0]) orbit.yaw -= io.MouseDelta.x * 0.4f, orbit.pitch += io.MouseDelta.y * 0.4f;
      orbit.pitch = std::clamp(orbit.pitch, -89.0f, 89.0f);
      if (io.MouseWheel != 0) orbit.distance *= std::pow(0.9f, io.MouseWheel);
    }
    if (!io.WantCaptureKeyboard) {
      if (model.actor && (ImGui::IsKeyPressed(SDL_SCANCODE_SPACE) || ImGui::IsKeyPressed(SDL_SCANCODE_N))) {
        Actor& a = *model.actor;
        // Moves to the animation after the one holding the current frame, wrapping: with 3
        // animations, 2 goes to 0. The max keeps the modulus from being zero.
        a.SwitchToAnimation((a.AnimationAtFrame(a.player.currentFrame) + 1) % std::max(a.AnimationCount(), 1));
      }
      // Each press scales by 1.25, so two presses of + give 1.5625.
      if (ImGui::IsKeyPressed(SDL_SCANCODE_EQUALS) || ImGui::IsKeyPressed(SDL_SCANCODE_KP_PLUS)) speed *= 1.25f;
      if (ImGui::IsKeyPressed(SDL_SCANCODE_MINUS) || ImGui::IsKeyPressed(SDL_SCANCODE_KP_MINUS)) speed /= 1.25f;
      if (ImGui::IsKeyPressed(SDL_SCANCODE_W)) wireframe = !wireframe;
      if (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE)) window->RequestClose();
    }
    // The panel runs before the camera and scene update, so its changes show in this frame.
    Panel(model, o.file, speed, wireframe, renderer->FramesPerSecond());
    orbit.Place(camera, model.centre);
    scene.Update(dt * speed);

    // At width 1024 this is 1024 / 20 / tan 30° ≈ 88.7.
    camera.focalLength = window->Width() / 20.0f / std::tan(glm::radians(30.0f));  // 60 degrees across
    renderer->SetMaterials(&materials);
    renderer->SetWireframe(wireframe);
    renderer->BeginFrame(window->Width(), window->Height(), view);
    renderer->DrawScene(scene, camera);
    renderer->FinishScene();
    ui->Render();
    // The save happens after the UI is drawn and before Present. With frames 30, that is loop
    // index 29; a failed save ends with status 1.
    if (!o.screenshot.empty() && frame + 1 >= o.frames) {
      try {
        renderer->SaveScreenshot(o.screenshot);
      } catch (const LoadError& e) {
        std::fprintf(stderr, "model-viewer: %s\n", e.what());
        return 1;
      }
      std::printf("model-viewer: %s written after %d frames (%lld triangles)\n", o.screenshot.c_str(), o.frames,
                  model.triangles);
      return 0;
    }
    window->Present();
  }
  // Reached when PumpEvents returns false.
  return 0;
}
