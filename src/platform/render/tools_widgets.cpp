// The widgets of tool windows (tools_ui.h) on Dear ImGui: each a call of
// its own, with ImGui's flags and types kept in here.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "platform/render/tools_ui.h"

namespace platform {

// ImGuiCond_FirstUseEver applies only when ImGui has no position for the window yet. IniFilename
// is null in ToolsUi, so nothing persists and each run starts from here.
void SetNextWindowPosition(float x, float y) { ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_FirstUseEver); }
void SetNextWindowSize(float width, float height) {
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_FirstUseEver);
}
bool BeginWindow(const char* title, bool& open) { return ImGui::Begin(title, &open); }
void EndWindow() { ImGui::End(); }

bool BeginPanel(const char* id, float width, float height, PanelOptions options) {
  // When horizontalScroll is false the flags are 0. Width and height are passed unchanged, and
  // ImGui itself reads 0 and negative sizes.
  const ImGuiWindowFlags flags = options.horizontalScroll ? ImGuiWindowFlags_HorizontalScrollbar : 0;
  return ImGui::BeginChild(id, ImVec2(width, height), options.border, flags);
}
void EndPanel() { ImGui::EndChild(); }

void PushColor(UiColor what, Rgba8 color) {
  // Any UiColor other than WindowBackground maps to the text colour.
  const ImGuiCol which = what == UiColor::WindowBackground ? ImGuiCol_WindowBg : ImGuiCol_Text;
  ImGui::PushStyleColor(which, IM_COL32(color.r, color.g, color.b, color.a));
}
// count must not exceed the colours still pushed.
void PopColors(int count) { ImGui::PopStyleColor(count); }

void SameLine(float offset, float spacing) { ImGui::SameLine(offset, spacing); }
void Separator() { ImGui::Separator(); }
void BeginDisabled(bool disabled) { ImGui::BeginDisabled(disabled); }
void EndDisabled() { ImGui::EndDisabled(); }

void Label(const char* text) { ImGui::TextUnformatted(text); }
void Label(const std::string& text) { ImGui::TextUnformatted(text.c_str()); }
// Passing the text through "%s" keeps any % in it from being read as a format directive.
void WrappedText(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

namespace {
// A width of 0 leaves ImGui's default. Any other value, including a negative one, is passed on as
// given.
void NextWidth(float width) {
  if (width != 0) ImGui::SetNextItemWidth(width);
}
}  // namespace

bool Button(const char* label) { return ImGui::Button(label); }
bool TextInput(const char* label, std::string& text, float width) {
  NextWidth(width);
  return ImGui::InputText(label, &text);
}
bool IntInput(const char* label, int& value, float width) {
  NextWidth(width);
  return ImGui::InputInt(label, &value);
}
bool Checkbox(const char* label, bool& value) { return ImGui::Checkbox(label, &value); }

int EditableCombo(const char* id, std::string& text, const char* (*item)(int), int count, float width) {
  int picked = -1;
  // PushID scopes the fixed "##text" and "##list" ids, so several combos in one window do not
  // collide.
  ImGui::PushID(id);
  NextWidth(width);
  ImGui::InputText("##text", &text);
  // Zero offset and spacing put the list button flush against the text box.
  ImGui::SameLine(0, 0);
  // NoPreview shows only the arrow button, so the preview text is nullptr.
  if (ImGui::BeginCombo("##list", nullptr, ImGuiComboFlags_NoPreview | ImGuiComboFlags_PopupAlignLeft)) {
    for (int i = 0; i < count; ++i)
      if (ImGui::Selectable(item(i), text == item(i))) picked = i;
    ImGui::EndCombo();
  }
  // PopID runs whether or not the list was open, which keeps the ID stack balanced.
  ImGui::PopID();
  return picked;
}

}  // namespace platform
