// Dear ImGui set-up on the game window: context, Cyrillic font, back ends
// (Debian's libimgui carries the SDL2 and OpenGL3 ones) and event hook.
#include "platform/render/tools_ui.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/window/window.h"

namespace platform {

// Impl keeps ImGui's types out of the header. inFrame is true from NewFrame until Render, so a
// frame is never begun twice or left open when the object is destroyed.
struct ToolsUi::Impl {
  ImGuiContext* context = nullptr;
  ImVector<ImWchar> ranges;  // must outlive the font atlas build
  bool inFrame = false;
};

namespace {
bool g_active = false;  // ImGui's back ends keep global state: one set-up at a time
}

std::unique_ptr<ToolsUi> ToolsUi::Create(Window& window, float fontPixels) {
  // A second Create throws before touching ImGui, so the live instance's context and back ends
  // stay as they were.
  if (g_active) throw std::runtime_error("tools: tool windows are already set up");
  auto impl = std::make_unique<Impl>();
  IMGUI_CHECKVERSION();
  impl->context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // tool windows leave no files behind
  io.LogFilename = nullptr;

  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesCyrillic());
  // Latin-1 (« »), dashes and quotes, and the numero sign Russian texts use.
  static const ImWchar extra[] = {0x00A0, 0x00FF, 0x2010, 0x205E, 0x2116, 0x2116, 0};
  // ImGui reads this table as inclusive first/last pairs closed by 0, so the pair 0x2116, 0x2116
  // adds a single character.
  builder.AddRanges(extra);
  // The font keeps a pointer to ranges.Data, which is why the ranges live in Impl rather than on
  // this function's stack.
  builder.BuildRanges(&impl->ranges);
  std::error_code ec;
  // With the error_code overload, a failed check counts as a missing file instead of throwing; a
  // missing file only costs the Cyrillic glyphs.
  if (std::filesystem::exists(kDefaultFontFile, ec))
    io.Fonts->AddFontFromFileTTF(kDefaultFontFile, fontPixels, nullptr, impl->ranges.Data);
  else
    Log("TOOLS", std::string("no ") + kDefaultFontFile + ": tool windows use ImGui's own font (no Cyrillic)");

  auto* sdl = static_cast<SDL_Window*>(window.NativeWindow());
  if (!ImGui_ImplSDL2_InitForOpenGL(sdl, window.NativeContext()) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui::DestroyContext(impl->context);
    throw std::runtime_error("tools: the ImGui back ends refuse this window");
  }
  // g_active is set only once both back ends have accepted the window.
  g_active = true;
  // The constructor is private, so std::make_unique cannot reach it; new is called from inside the
  // class instead.
  std::unique_ptr<ToolsUi> ui(new ToolsUi(window, std::move(impl)));
  ToolsUi* self = ui.get();
  // The hook captures a raw pointer. The destructor clears the hook first, so the lambda never
  // runs after self is gone. Returning true keeps the event from the game. While hidden, events
  // reach neither ImGui nor the tool windows.
  window.SetEventHook([self](const void* event) {
    if (!self->visible) return false;
    const auto* e = static_cast<const SDL_Event*>(event);
    ImGui_ImplSDL2_ProcessEvent(e);
    switch (e->type) {
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      // With ownsMouse set, every mouse event is captured, even one away from any tool window.
      case SDL_MOUSEWHEEL: return self->ownsMouse || self->WantsMouse();
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT: return self->WantsKeyboard();
      default: return false;
    }
  });
  return ui;
}

ToolsUi::ToolsUi(Window& window, std::unique_ptr<Impl> impl) : window_(window), impl_(std::move(impl)) {}

ToolsUi::~ToolsUi() {
  window_.SetEventHook({});
  // An open frame is closed before the back ends shut down.
  if (impl_->inFrame) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(impl_->context);
  g_active = false;
}

void ToolsUi::NewFrame() {
  // A second NewFrame without Render ends the previous frame and drops its widgets, so ImGui never
  // sees two NewFrame calls in a row.
  if (impl_->inFrame) ImGui::EndFrame();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  impl_->inFrame = true;
}

void ToolsUi::Render() {
  // Render without a NewFrame does nothing.
  if (!impl_->inFrame) return;
  ImGui::Render();
  impl_->inFrame = false;
  // ImGui::Render runs even while hidden, so the frame is always closed; only the GL drawing is
  // skipped.
  if (visible) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Both require visible, which matches the event hook's early return.
bool ToolsUi::WantsMouse() const { return visible && ImGui::GetIO().WantCaptureMouse; }
bool ToolsUi::WantsKeyboard() const { return visible && ImGui::GetIO().WantCaptureKeyboard; }

}  // namespace platform
