// Render tests draw into a hidden window of SDL's offscreen driver (EGL, no
// display needed). Where no OpenGL 3.3 context can be had the tests are
// skipped, with the reason.
#pragma once
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/render/renderer.h"
#include "platform/scene/objects.h"
#include "platform/window/window.h"

// Opens the window and its renderer; the reason when it cannot, else empty.
inline std::string OpenOffscreen(int width, int height, std::unique_ptr<platform::Window>& window,
                                 std::unique_ptr<platform::Renderer>& renderer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  try {
    window = platform::Window::Open({.width = width, .height = height, .hidden = true});
    renderer = std::make_unique<platform::Renderer>();
  } catch (const std::exception& e) {
    return std::string("no OpenGL 3.3 context (EGL) here, render tests skipped: ") + e.what();
  }
  return {};
}

// The render tests' camera: at (0, 0, 10) looking down -Z, its field 90
// degrees across a frame `width` pixels wide (x = 1 at distance 10 lies
// width / 20 pixels off the middle).
inline platform::Camera& AddFrontCamera(platform::Node& scene, int width, float depthOfView) {
  auto& camera = scene.AddChild<platform::Camera>("camera");
  camera.SetPosition(0, 0, 10);
  camera.SetDirection(0, 0, -1);
  camera.focalLength = static_cast<float>(width) / 20.0f;
  camera.depthOfView = depthOfView;
  camera.nearPlaneBias = 0.1f;
  return camera;
}
