// Developer tool windows drawn over the scene with Dear ImGui (its SDL2 and
// OpenGL3 back ends), with a Cyrillic font. One at a time per process. Code
// that draws tool windows includes <imgui.h> in its own .cpp file and calls
// ImGui between NewFrame and Render.
#pragma once
#include <memory>

namespace platform {

class Window;

class ToolsUi {
 public:
  // Sets ImGui up on the window's GL context and hooks it into the window's
  // events. fontPixels: the height of DejaVu Sans (ImGui's own font, logged,
  // when that file is missing). Throws std::runtime_error when the back ends
  // refuse the context or another ToolsUi exists.
  static std::unique_ptr<ToolsUi> Create(Window& window, float fontPixels = 18.0f);
  ~ToolsUi();
  ToolsUi(const ToolsUi&) = delete;
  ToolsUi& operator=(const ToolsUi&) = delete;

  // Hidden tool windows still run their frame (so code may call ImGui every
  // frame) but draw nothing and take no input.
  bool visible = true;
  // While true (and visible), every mouse event goes to the tool windows,
  // not only those over a window: the game behind them stands still.
  bool ownsMouse = false;

  void NewFrame();
  // Draws this frame's tool windows over whatever was drawn.
  void Render();

  // While true, the game should ignore the mouse or the keyboard: a tool
  // window has them (events are then not passed on to the game's input).
  bool WantsMouse() const;
  bool WantsKeyboard() const;

  struct Impl;

 private:
  ToolsUi(Window& window, std::unique_ptr<Impl> impl);
  Window& window_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
