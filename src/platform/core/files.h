// File access for Windows-style relative paths ("Levels\1\Level.3DS"):
// the resolver, code page 1251 text files, whole-or-nothing writes and the
// current folder.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

// Turns a path written with "\" or "/" into a real path. Relative paths start
// at the current folder. Each component is taken as written when it exists,
// otherwise matched case-insensitively (ASCII and Cyrillic) against the
// folder's entries; components that match nothing are kept as written, so
// the result can name a file that is about to be created.
fs::path ResolvePath(std::string_view path);
// Only the separators: "a\b" -> "a/b", no lookups.
std::string SlashPath(std::string_view path);
bool FileExists(std::string_view path);

// Reads a code page 1251 text file into UTF-8 lines; accepts CR LF and LF.
// Throws LoadError when the file cannot be read (missing, a folder, not a
// regular file).
std::vector<std::string> ReadTextLines(std::string_view path);
// The same for files that people edit by hand: a line that is valid UTF-8 and
// holds Cyrillic letters (saved by a modern editor) is taken as UTF-8, every
// other line as code page 1251.
std::vector<std::string> ReadTextLinesAnyCode(std::string_view path);
// Writes UTF-8 lines as code page 1251 with CR LF after every line, whole or
// not at all. Throws LoadError on failure (the old file is then untouched).
void WriteTextLines(std::string_view path, const std::vector<std::string>& lines);

std::string ReadFileBytes(std::string_view path);
// Writes to a temporary file beside the target, then renames it over the target.
void WriteFileAtomic(std::string_view path, std::string_view bytes);

// Removes a file if it is there; true when something was removed.
bool DeleteFileIfPresent(std::string_view path);

fs::path CurrentFolder();
// Throws LoadError when the folder cannot be entered.
void SetCurrentFolder(const fs::path& folder);

// Restores the current folder when it leaves scope.
class FolderGuard {
 public:
  FolderGuard() : saved_(CurrentFolder()) {}
  ~FolderGuard();
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

 private:
  fs::path saved_;
};

}  // namespace platform
