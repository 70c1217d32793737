// Developer tool windows drawn over the scene with Dear ImGui (its SDL2 and
// OpenGL3 back ends), with a Cyrillic font. One at a time per process. Code
// that draws tool windows calls the widgets below between NewFrame and
// Render; ImGui itself stays inside the platform.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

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

// The widgets of tool windows, each one call of ImGui's (or a few). Texts
// and labels are UTF-8. As in ImGui, the part of a label from "##" on is
// not shown: it tells apart widgets of one window whose shown labels are
// alike ("##id" shows no label at all). Places and sizes are in pixels.

// Windows. The next window's place (its top left corner in the game's
// window) and size count the first time it is shown; after that it stays
// where the user puts it. A window has a title bar and a close box, which
// clears open. EndWindow must follow BeginWindow whatever it returned;
// false: the window is folded up, leave out its contents.
void SetNextWindowPosition(float x, float y);
void SetNextWindowSize(float width, float height);
bool BeginWindow(const char* title, bool& open);
void EndWindow();

// A region of the window laid out and scrolled on its own, width by height
// (0: all that is left; a negative size: all that is left but that much).
// EndPanel must follow BeginPanel whatever it returned.
struct PanelOptions {
  bool border = false;
  bool horizontalScroll = false;  // a scroll bar for lines wider than the panel
};
bool BeginPanel(const char* id, float width, float height, PanelOptions options = {});
void EndPanel();

// Colours of what is drawn after, until PopColors takes them back (the last
// pushed first). A window's background counts for the windows begun after.
enum class UiColor { WindowBackground, Text };
struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
void PushColor(UiColor what, Rgba8 color);
void PopColors(int count = 1);

// Layout. SameLine puts the next widget on the line of the last one:
// offset from the window's left edge (0: just after the last widget),
// spacing from the last widget (negative: the usual spacing).
void SameLine(float offset = 0, float spacing = -1);
void Separator();  // a line across the window (or panel)
// The widgets between these two are greyed out and take no input (when
// disabled is false they are as usual).
void BeginDisabled(bool disabled = true);
void EndDisabled();

// Texts, as they are (no formatting): line breaks break the line.
void Label(const char* text);
void Label(const std::string& text);
// Text that wraps at the window's right edge.
void WrappedText(const std::string& text);

// Input widgets. width: of the box (0: the usual width, about two thirds
// of the window's). Each returns true on the frame the user clicked it or
// changed its value.
bool Button(const char* label);
bool TextInput(const char* label, std::string& text, float width = 0);
bool IntInput(const char* label, int& value, float width = 0);  // with - and + buttons
bool Checkbox(const char* label, bool& value);
// A text box (width wide) with a button beside it that opens a list of
// count choices, item(i) being the i-th; the choice equal to the text is
// marked. Returns the index chosen this frame, or -1. Choosing leaves the
// text as it is: the caller does what the choice means.
int EditableCombo(const char* id, std::string& text, const char* (*item)(int), int count, float width);

}  // namespace platform
