/*
 * Lists a folder's entries and drives a modal ImGui file chooser over them. Start sets the mode,
 * the ending filter and the proposed name, then enters a folder. Enter normalises the path and
 * reloads the entry list through ListFolder. Draw must be called every frame while Active(): it
 * opens the popup once, handles clicks on entries, the name box and the buttons, and returns true
 * only on the frame a name is accepted. The current folder, the entry list and the name buffer
 * stay in the object between frames.
 */
#include "platform/render/file_chooser.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace fs = std::filesystem;

namespace {

// ASCII and Cyrillic (UTF-8, А-я, Ё/ё) folded to lower case, for sorting and endings.
std::string Lower(const std::string& s) {
  // Other bytes are copied unchanged. For example, the pair D0 94 becomes D0 B4, and D0 AF becomes
  // D1 8F. A lead byte at the very end has no second byte and is copied as it is.
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(std::tolower(c));
      continue;
    }
    if (i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xD0 && d >= 0x90 && d <= 0x9F) {  // А-П -> а-п
        out += static_cast<char>(0xD0);
        out += static_cast<char>(d + 0x20);
        ++i;
        continue;
      }
      if (c == 0xD0 && d >= 0xA0 && d <= 0xAF) {  // Р-Я -> р-я
        out += static_cast<char>(0xD1);
        out += static_cast<char>(d - 0x20);
        ++i;
        continue;
      }
      if (c == 0xD0 && d == 0x81) {  // Ё -> ё
        out += static_cast<char>(0xD1);
        out += static_cast<char>(0x91);
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<FolderEntry> ListFolder(const fs::path& folder, const std::vector<std::string>& endings) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // The first error stops the listing; entries read before it are kept.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    // If the type cannot be read, dir is false and the entry is filtered like a file.
    const bool dir = it->is_directory(e2);
    const std::string name = it->path().filename().string();
    // Folders always pass the filter.
    if (!dir && !endings.empty()) {
      const std::string low = Lower(name);
      // Both sides are folded, so "photo.PNG" matches ".png".
      if (std::none_of(endings.begin(), endings.end(), [&](const std::string& x) { return EndsWith(low, Lower(x)); }))
        continue;
    }
    out.push_back({name, dir});
  }
  // The comparator returns a.folder when only one entry is a folder, which puts folders first.
  // Names in each group are compared by their folded bytes.
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    if (a.folder != b.folder) return a.folder;
    return Lower(a.name) < Lower(b.name);
  });
  return out;
}

void FileChooser::Start(Mode mode, const fs::path& folder, const std::string& name, std::vector<std::string> endings) {
  mode_ = mode;
  endings_ = std::move(endings);
  // snprintf cuts the name to fit the 512-byte buffer, keeping it NUL-terminated.
  std::snprintf(name_, sizeof name_, "%s", name.c_str());
  active_ = true;
  opened_ = false;
  chosen_.clear();
  std::error_code ec;
  // A folder that is not a directory falls back to the working directory.
  Enter(fs::is_directory(folder, ec) ? folder : fs::current_path(ec));
}

void FileChooser::Enter(const fs::path& folder) {
  std::error_code ec;
  const fs::path abs = fs::absolute(folder, ec).lexically_normal();
  folder_ = ec ? folder : abs;
  // The normal form of "a/b/" ends in an empty filename; taking its parent drops the trailing
  // separator. A root such as "/" keeps it.
  if (folder_.has_filename() == false && folder_.has_parent_path() && folder_ != folder_.root_path())
    folder_ = folder_.parent_path();
  entries_ = ListFolder(folder_, endings_);
}

bool FileChooser::Draw(const char* title) {
  if (!active_) return false;
  // The popup is opened once. BeginPopupModal then shows it on every frame until it is closed.
  if (!opened_) {
    ImGui::OpenPopup(title);
    opened_ = true;
  }
  bool chosen = false;
  ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_Appearing);
  // This returns false once the popup has closed, for example on the frame after Cancel or a
  // choice.
  if (!ImGui::BeginPopupModal(title, nullptr)) {
    active_ = false;
    return false;
  }
  ImGui::TextWrapped("%s", folder_.string().c_str());
  if (ImGui::Button("..")) Enter(folder_.parent_path());
  // Leaves two rows of height below the list for the name box and the buttons.
  ImGui::BeginChild("entries", ImVec2(0, -ImGui::GetFrameHeightWithSpacing() * 2), true);
  // The entry is recorded here and entered only after the loop. Enter replaces entries_, which the
  // loop is iterating.
  fs::path enter;
  for (const FolderEntry& e : entries_) {
    const std::string label = e.folder ? "[" + e.name + "]" : e.name;
    // A file is shown as selected when its name matches the name box.
    if (ImGui::Selectable(label.c_str(), !e.folder && e.name == name_, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (e.folder) {
        enter = folder_ / fs::path(e.name);
      } else {
        std::snprintf(name_, sizeof name_, "%s", e.name.c_str());
        if (ImGui::IsMouseDoubleClicked(0)) chosen = true;
      }
    }
  }
  ImGui::EndChild();
  if (!enter.empty()) Enter(enter);
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText("##name", name_, sizeof name_);
  const char* ok = mode_ == Mode::Save ? "Сохранить" : "Открыть";
  // An empty name is never accepted.
  if (ImGui::Button(ok) && name_[0] != '\0') chosen = true;
  ImGui::SameLine();
  if (ImGui::Button("Отмена")) {
    active_ = false;
    ImGui::CloseCurrentPopup();
  }
  if (chosen && name_[0] != '\0') {
    const fs::path picked = folder_ / fs::path(name_);
    std::error_code ec;
    // Typing a folder's name enters that folder and clears the name instead of choosing it.
    if (fs::is_directory(picked, ec)) {
      Enter(picked);
      name_[0] = '\0';
      chosen = false;
    } else if (mode_ == Mode::Open && !fs::exists(picked, ec)) {
      chosen = false;  // nothing to open under that name
    } else {
      chosen_ = picked;
      active_ = false;
      ImGui::CloseCurrentPopup();
    }
  } else {
    chosen = false;
  }
  ImGui::EndPopup();
  return chosen;
}

}  // namespace platform
