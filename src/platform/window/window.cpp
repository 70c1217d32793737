// SDL2 window, GL context and event pump.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"

namespace platform {

Key KeyFromScancode(int scancode);  // keymap.cpp

// All SDL state behind one Window; the destructor deletes the GL context before destroying the SDL
// window.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool closeRequested = false;
  // Updated from focus events; while false, mouse motion is not applied.
  bool focused = true;
  // Fixed at Open: the caller's choice, but always off for a hidden window.
  bool grabMouse = true;
  // Set through SetMouseFree; while true, regaining focus does not grab the mouse.
  bool mouseFree = false;  // a tool window has the mouse
  // Sees every event first; returning true takes it from the game, except for the events
  // PumpEvents always handles.
  std::function<bool(const void*)> eventHook;
};

namespace {

// Appends SDL's last error to the message and throws std::runtime_error.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("window: " + what + ": " + SDL_GetError());
}

// A failed switch-on only clears SDL's error, so no later Fail message reports it.
void SetGrab(Window::Impl& w, bool on) {
  // Some drivers (offscreen) have no relative mode; the cursor then follows motion events.
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && on) SDL_ClearError();
  (void)w;
}

// Shows a modal box parented to the window and maps SDL's button id back to an answer: 1 is OK, 0
// is Cancel. A plain message gets only the OK button and a warning icon; a question gets both
// buttons. Relative mouse mode is dropped while the box is up and restored only if it was on.
DialogAnswer PresentBox(SDL_Window* parent, std::string_view text, std::string_view caption, bool question) {
  // The views are copied into strings because SDL needs NUL-terminated text.
  std::string t(text), c(caption);
  SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxData data{};
  data.flags = question ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
  data.window = parent;
  data.title = c.c_str();
  data.message = t.c_str();
  data.numbuttons = question ? 2 : 1;
  data.buttons = buttons;
  bool relative = SDL_GetRelativeMouseMode();
  SDL_SetRelativeMouseMode(SDL_FALSE);
  // Starts at OK and is forced back to OK when SDL cannot show the box, so a failed question
  // counts as confirmed.
  int pressed = 1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    Log("DIALOG", std::string("cannot show a message box: ") + SDL_GetError());
    pressed = 1;
  }
  if (relative) SDL_SetRelativeMouseMode(SDL_TRUE);
  // Keys held when the box opened were released inside it.
  ReleaseAllKeys();
  return pressed == 1 ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

// Accepts only a whole positive decimal number; a '+', trailing characters, an out-of-range value,
// zero or a negative value all give 0, which callers treat as invalid.
int ParseInt(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v <= 0) return 0;
  return v;
}

}  // namespace

// Removes each "--window WxH" pair from args and stores the size, so a later pair overwrites an
// earlier one. Example: "--window 800x600" sets 800 by 600, while "800x" or "800" throws because
// one side parses to 0.
void ParseWindowOptions(std::vector<std::string>& args, WindowOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--window") continue;
    if (i + 1 >= args.size()) throw std::invalid_argument("--window needs a size such as 1280x1024");
    const std::string& size = args[i + 1];
    auto x = size.find_first_of("xX");
    int w = x == std::string::npos ? 0 : ParseInt(std::string_view(size).substr(0, x));
    int h = x == std::string::npos ? 0 : ParseInt(std::string_view(size).substr(x + 1));
    if (w <= 0 || h <= 0) throw std::invalid_argument("--window size '" + size + "' is not WIDTHxHEIGHT");
    options.width = w;
    options.height = h;
    args.erase(args.begin() + i, args.begin() + i + 2);
    // Steps back so the loop revisits index i, which now holds the argument after the removed
    // pair; at i = 0 the unsigned wrap is undone by the loop's ++i.
    --i;
  }
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("SDL video");
  // Static so the GL library is loaded once per process, even when a window is opened again.
  static bool glLoaded = false;
  if (!glLoaded && SDL_GL_LoadLibrary(nullptr) != 0) Fail("cannot load OpenGL");
  glLoaded = true;
  // These attributes apply to the window and context created below, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  int w = options.width, h = options.height;
  // Without a positive size the window covers the display: it takes the display's bounds
  // (1280x1024 if SDL cannot report them) and opens borderless and maximized.
  if (w <= 0 || h <= 0) {
    SDL_Rect bounds{0, 0, 1280, 1024};
    SDL_GetDisplayBounds(0, &bounds);
    w = bounds.w;
    h = bounds.h;
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_MAXIMIZED;
  }
  auto impl = std::make_unique<Impl>();
  impl->grabMouse = options.grabMouse && !options.hidden;
  impl->window = SDL_CreateWindow(options.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->window) Fail("cannot create the window");
  impl->context = SDL_GL_CreateContext(impl->window);
  // The SDL error is copied before the window is destroyed, and the window is not left behind by
  // the throw.
  if (!impl->context) {
    std::string err = SDL_GetError();
    SDL_DestroyWindow(impl->window);
    throw std::runtime_error("window: no OpenGL 3.3 core context: " + err);
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // Without vsync the frame loop paces itself.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) SDL_ClearError();

  std::unique_ptr<Window> window(new Window(std::move(impl)));
  // Width and Height report the drawable size in pixels, which with high DPI can differ from the
  // size asked for.
  SetCursorBounds(window->Width(), window->Height());
  // SDL knows the unshifted character of each key; shifted ones ("+", "~")
  // come from our table of the layout SDL reports (Russian when it types "ц").
  auto sdlKey = [](char32_t ch) { return KeyFromScancode(SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(ch))); };
  // If SDL finds a key that types 'ц' in the system layout, shifted characters use the Russian
  // table. The choice is fixed for this window's life.
  std::string layout = sdlKey(U'ц') != Key::None ? "ru" : "us";
  SetLayoutMapper([sdlKey, layout](char32_t ch) {
    Key key = sdlKey(ch);
    // SDL's answer wins; the table only covers characters SDL cannot place.
    return key != Key::None ? key : KeyForCharInLayout(layout, ch);
  });
  SDL_Window* sdl = window->impl_->window;
  // The lambda holds the raw SDL window, so it must be removed before that window is destroyed.
  SetDialogPresenter([sdl](std::string_view text, std::string_view caption, bool question) {
    return PresentBox(sdl, text, caption, question);
  });
  if (window->impl_->grabMouse) SetGrab(*window->impl_, true);
  Log("WINDOW", "opened " + std::to_string(window->Width()) + "x" + std::to_string(window->Height()) + ", GL " +
                    window->GlVersion() + " (" + SDL_GetCurrentVideoDriver() + ")");
  return window;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
  // Removed first because the presenter holds the SDL window destroyed below; clearing the mapper
  // returns KeyForChar to the built-in tables.
  SetDialogPresenter({});
  SetLayoutMapper({});
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_GL_DeleteContext(impl_->context);
  SDL_DestroyWindow(impl_->window);
  // SDL's video stays up and the GL library loaded until the process ends:
  // unloading Mesa would hide its on-purpose leaks from the suppressions.
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The hook runs on every event, including the ones handled anyway below.
    bool taken = impl_->eventHook && impl_->eventHook(&e);
    // Releases always reach the game, so no key stays held behind a tool window.
    bool always = e.type == SDL_QUIT || e.type == SDL_WINDOWEVENT || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP;
    // A taken event is skipped only when it is not quit, a window event, key-up or button-up.
    if (taken && !always) continue;
    switch (e.type) {
      case SDL_QUIT: impl_->closeRequested = true; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Key key = KeyFromScancode(e.key.keysym.scancode);
        SetKeyHeld(key, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        Key key = e.button.button == SDL_BUTTON_LEFT    ? Key::MouseLeft
                  : e.button.button == SDL_BUTTON_RIGHT ? Key::MouseRight
                  : e.button.button == SDL_BUTTON_MIDDLE ? Key::MouseMiddle
                                                         : Key::None;
        SetKeyHeld(key, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEMOTION:
        // Motion counts only while focused and moves the virtual cursor by its relative amount,
        // clamped to the bounds.
        if (impl_->focused) InjectEvent({.type = InputEvent::Type::MouseMove, .dx = e.motion.xrel, .dy = e.motion.yrel});
        break;
      case SDL_WINDOWEVENT:
        // Losing focus lets go of every key, because their releases may never arrive here, and
        // frees the mouse.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          impl_->focused = false;
          ReleaseAllKeys();
          SetGrab(*impl_, false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          impl_->focused = true;
          // Grabs again only when grabbing is on and no tool window has the mouse.
          if (impl_->grabMouse && !impl_->mouseFree) SetGrab(*impl_, true);
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          SetCursorBounds(Width(), Height());
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          impl_->closeRequested = true;
        }
        break;
      default: break;
    }
  }
  // closeRequested is never reset, so after a close request every later call returns false.
  return !impl_->closeRequested;
}

void Window::SetMouseFree(bool free) {
  impl_->mouseFree = free;
  // While unfocused only the flag changes; the grab follows on the next focus gain.
  if (impl_->grabMouse && impl_->focused) SetGrab(*impl_, !free);
}

bool Window::CloseRequested() const { return impl_->closeRequested; }
void Window::RequestClose() { impl_->closeRequested = true; }
bool Window::Focused() const { return impl_->focused; }

void Window::SetCaption(std::string_view caption) { SDL_SetWindowTitle(impl_->window, std::string(caption).c_str()); }
std::string Window::Caption() const { return SDL_GetWindowTitle(impl_->window); }

void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

void Window::SetMode(bool fullScreen, int width, int height) {
  SDL_Window* w = impl_->window;
  // A negative display index falls back to display 0, whose bounds stay 1280x1024 if SDL cannot
  // read them.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(w));
  SDL_Rect bounds{0, 0, 1280, 1024};
  SDL_GetDisplayBounds(display, &bounds);
  // Full screen here is a borderless window covering the display, not an SDL full-screen mode.
  if (fullScreen) {
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
  } else {
    SDL_RestoreWindow(w);
    SDL_SetWindowBordered(w, SDL_TRUE);
    // The windowed size is capped at the display's size and then centred on that display.
    const int ww = std::min(width, bounds.w), hh = std::min(height, bounds.h);
    SDL_SetWindowSize(w, ww, hh);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  SetCursorBounds(Width(), Height());
  Log("WINDOW", fullScreen ? "full screen" : "window " + std::to_string(width) + "x" + std::to_string(height));
}

void Window::SetVSync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    Log("WINDOW", std::string("vsync cannot be changed here: ") + SDL_GetError());
    SDL_ClearError();
  }
}

std::vector<std::pair<int, int>> Window::DisplaySizes() const {
  std::vector<std::pair<int, int>> sizes;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(impl_->window));
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(display, &bounds) == 0) sizes.emplace_back(bounds.w, bounds.h);
  // Sizes come from the desktop bounds plus every display mode. Modes that differ only in refresh
  // rate or format repeat a size; sort and unique remove the repeats and leave the list ascending
  // by width, then height.
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0) sizes.emplace_back(mode.w, mode.h);
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::string Window::GlVersion() const {
  using GetString = const unsigned char* (*)(unsigned);
  // glGetString is fetched through SDL at run time; a missing function or a null result gives
  // "unknown".
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kVersion = 0x1F02;
  const unsigned char* v = get ? get(kVersion) : nullptr;
  return v ? reinterpret_cast<const char*>(v) : "unknown";
}

void Window::SetEventHook(std::function<bool(const void*)> hook) { impl_->eventHook = std::move(hook); }

// Raw SDL_Window and SDL_GLContext handles owned by this Window; they stay valid only while it
// lives.
void* Window::NativeWindow() const { return impl_->window; }
void* Window::NativeContext() const { return impl_->context; }

}  // namespace platform
