// A small file chooser drawn with ImGui inside a tool window: a folder's
// entries (folders first), a name box, a filter of name endings. Names are
// UTF-8, so Cyrillic files and folders work.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FolderEntry {
  std::string name;  // UTF-8
  bool folder = false;
};

// The entries of folder: subfolders first, then files whose names end with
// one of endings (any case; all files when endings is empty), each group by
// name. An unreadable folder gives no entries.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder, const std::vector<std::string>& endings);

class FileChooser {
 public:
  enum class Mode { Open, Save };
  // Starts the chooser (shown from the next Draw) in folder with a proposed name.
  void Start(Mode mode, const std::filesystem::path& folder, const std::string& name = {},
             std::vector<std::string> endings = {});
  bool Active() const { return active_; }
  // Draws the chooser as a modal window titled title; true on the frame a
  // file was chosen (then Chosen() gives it). Cancel closes it, choosing nothing.
  bool Draw(const char* title);
  const std::filesystem::path& Chosen() const { return chosen_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  void Enter(const std::filesystem::path& folder);
  Mode mode_ = Mode::Open;
  bool active_ = false;
  bool opened_ = false;  // the popup was opened
  std::filesystem::path folder_, chosen_;
  std::vector<std::string> endings_;
  std::vector<FolderEntry> entries_;
  char name_[512] = {};
};

}  // namespace platform
