// File access for Windows-style relative paths ("Levels\1\Level.3DS"):
// the resolver, code page 1251 text files, whole-or-nothing writes and the
// current folder.
#pragma once
#include <cstdint>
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

// The game folder, inside which every path that the game's data gives must
// lie. Until it is set (or after it is set empty) the current folder is taken.
void SetGameFolder(const fs::path& folder);
fs::path GameFolder();
// Why a path taken from a data file (an asset list entry, a page's picture,
// a level script's marker model, a folder typed into the test window) is
// refused, or empty when it resolves inside the game folder: a NUL byte, an
// absolute path (either slash), a drive letter, a ".." component, or a link
// that leads outside. resolved (when given) receives the resolved path.
std::string GamePathProblem(std::string_view path, fs::path* resolved = nullptr);
// The path resolved inside the game folder, or LoadError(where, "path '...'
// refused: <why>"); where names the file and the line the path came from.
fs::path GamePath(std::string_view path, std::string_view where);

// What a whole-file read is for: each kind has its size bound (kFileBounds),
// so that a huge or sparse file is refused before any of it is read.
enum class FileKind : std::uint8_t {
  Text,      // console file, asset list, menu page
  Script,    // level script (at most 999 points are read)
  Input,     // input script (a recorded play)
  Shader,
  Picture,
  Font,
  Scene,     // 3DS level or model
  Model,     // SMD model or animation
  Archive,   // all the members of an archive together, as its listing gives them
  Any,       // tools and tests
};
struct FileBound {
  FileKind kind;
  const char* what;  // for the refusal: "a menu page or console file"
  std::uintmax_t maxBytes;
};
// Bounds far above any file of the demo or of a real level, far below what
// would stall the game or exhaust its memory.
inline constexpr FileBound kFileBounds[] = {
    {FileKind::Text, "a console file, asset list or menu page", std::uintmax_t{1} << 20},
    {FileKind::Script, "a level script", std::uintmax_t{4} << 20},
    {FileKind::Input, "an input script", std::uintmax_t{64} << 20},
    {FileKind::Shader, "a shader", std::uintmax_t{1} << 20},
    {FileKind::Picture, "a picture", std::uintmax_t{64} << 20},
    {FileKind::Font, "a font", std::uintmax_t{32} << 20},
    {FileKind::Scene, "a 3DS scene", std::uintmax_t{128} << 20},
    {FileKind::Model, "an SMD model", std::uintmax_t{128} << 20},
    // The demo's archives unpack to a few megabytes, a real level's to some
    // tens: a gigabyte leaves room for far bigger ones, yet a tiny archive
    // that would unpack to terabytes is stopped before it fills the disk.
    {FileKind::Archive, "the members of an archive", std::uintmax_t{1} << 30},
    {FileKind::Any, "a file", std::uintmax_t{512} << 20},
};
const FileBound& BoundFor(FileKind kind);

// Throws LoadError(name, ...) unless real is a regular file or a link to one:
// missing (the reason given), a folder, or something else (a pipe, a device).
void RequireRegularFile(const fs::path& real, const std::string& name, const std::string& missing = "file not found");

// Reads a code page 1251 text file into UTF-8 lines; accepts CR LF, LF and
// a lone CR. Throws LoadError when the file cannot be read (missing, a folder,
// not a regular file, above its kind's bound, in UTF-16).
std::vector<std::string> ReadTextLines(std::string_view path, FileKind kind = FileKind::Text);
// The same for files that people edit by hand: a line that is valid UTF-8 and
// holds Cyrillic letters (saved by a modern editor) is taken as UTF-8, every
// other line as code page 1251.
std::vector<std::string> ReadTextLinesAnyCode(std::string_view path, FileKind kind = FileKind::Text);
// Writes UTF-8 lines as code page 1251 with CR LF after every line, whole or
// not at all. Throws LoadError on failure (the old file is then untouched).
void WriteTextLines(std::string_view path, const std::vector<std::string>& lines);

// The whole file; LoadError when it is not a regular file or is larger than
// its kind's bound (checked before reading).
std::string ReadFileBytes(std::string_view path, FileKind kind = FileKind::Any);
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
