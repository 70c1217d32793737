// The game's one window on SDL2 with an OpenGL 3.3 core context: borderless
// and maximised, or a windowed size from "--window WxH". Its event pump feeds
// the input state (input.h); it shows message boxes for dialogs.h.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct WindowOptions {
  int width = 0, height = 0;  // 0: borderless and maximised over the whole screen
  std::string caption = "Borvik";
  bool hidden = false;        // never shown (tools, tests)
  bool grabMouse = true;      // relative mouse mode while focused
  bool vsync = false;         // wait for the display's refresh when presenting
};

// Takes "--window WxH" out of args into options. Throws std::invalid_argument
// for a missing or malformed size.
void ParseWindowOptions(std::vector<std::string>& args, WindowOptions& options);

class Window {
 public:
  // Throws std::runtime_error naming what SDL or GL refused.
  static std::unique_ptr<Window> Open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels.
  int Width() const;
  int Height() const;

  // Handles every pending event. False once closing was asked for.
  bool PumpEvents();
  bool CloseRequested() const;
  void RequestClose();
  bool Focused() const;

  void SetCaption(std::string_view caption);
  std::string Caption() const;

  // Shows the finished frame.
  void Present();

  // Borderless over the whole screen, or a framed window of that size in the
  // middle of the screen (no wider or taller than the screen).
  void SetMode(bool fullScreen, int width, int height);
  // Presenting waits for the display's refresh (when the driver can).
  void SetVSync(bool on);
  // The display's own sizes (its modes and its whole size), each once.
  std::vector<std::pair<int, int>> DisplaySizes() const;

  // "4.5 (Core Profile) Mesa ..." as the driver reports it.
  std::string GlVersion() const;
  // Sees every event (a const SDL_Event*) before the window does; returning
  // true keeps it from the game's input (a tool window has the mouse). An
  // empty function removes the hook. Quit and window events always reach
  // the window.
  void SetEventHook(std::function<bool(const void* sdlEvent)> hook);
  // While free, the system cursor is shown and not held by the window (a tool
  // window is open); otherwise the window grabs it as it was opened to.
  void SetMouseFree(bool free);

  // The SDL_Window* and SDL_GLContext behind this window, for the tool windows.
  void* NativeWindow() const;
  void* NativeContext() const;

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A short tone through SDL audio; nothing (logged once) when no device opens.
void Beep();

}  // namespace platform
