// Path resolution, code page 1251 text files and atomic writes.
#include "platform/core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"

namespace platform {

std::string SlashPath(std::string_view path) {
  std::string s(path);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

namespace {

// Splits on '/', dropping empty parts and "." but keeping ".." for the callers to handle. The loop
// runs while pos <= size so that a last part without a trailing slash is still taken: "/a//./b/"
// gives {"a", "b"}, and "" gives nothing.
std::vector<std::string> SplitComponents(const std::string& slashed) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= slashed.size()) {
    size_t next = slashed.find('/', pos);
    if (next == std::string::npos) next = slashed.size();
    std::string part = slashed.substr(pos, next - pos);
    pos = next + 1;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// The other entries of folder whose names match part ignoring case.
std::vector<fs::path> OtherCases(const fs::path& folder, const std::string& part) {
  std::vector<fs::path> found;
  std::error_code ec;
  // An empty folder means a relative start: "." is listed, but results are built as folder / name,
  // so they stay relative.
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  // A missing or unreadable folder yields no matches rather than an error.
  if (!fs::is_directory(where, ec)) return found;
  const std::string folded = FoldCase(part);
  for (const auto& entry : fs::directory_iterator(where, ec)) {
    const std::string name = entry.path().filename().string();
    // The exact name is left out because FindExisting tries it first with fs::exists.
    if (name != part && FoldCase(name) == folded) found.push_back(folder / name);
  }
  return found;
}

// Depth first, the exact name before the other cases, so that
// "models\Weapons" is found in "Models" when a folder "models" also exists
// (on a case-insensitive disk they would be one folder). Empty when no
// match exists whole.
fs::path FindExisting(const fs::path& base, const std::vector<std::string>& parts, size_t i) {
  if (i == parts.size()) return base;
  // ".." is appended literally, with no lookup or case matching.
  if (parts[i] == "..") return FindExisting(base / "..", parts, i + 1);
  std::error_code ec;
  // If the exact name exists but the rest of the path does not match under it, the loop below
  // still tries its case variants, so the search backtracks.
  if (fs::exists(base / parts[i], ec))
    if (fs::path full = FindExisting(base / parts[i], parts, i + 1); !full.empty()) return full;
  for (const fs::path& other : OtherCases(base, parts[i]))
    if (fs::path full = FindExisting(other, parts, i + 1); !full.empty()) return full;
  // The empty path tells ResolvePath that no complete match exists, so it falls back to a partial
  // match.
  return {};
}

}  // namespace

fs::path ResolvePath(std::string_view path) {
  std::string slashed = SlashPath(path);
  // With a leading slash, FindExisting builds an absolute path. Otherwise the root stays empty and
  // every lookup is relative to the current folder.
  fs::path root = (!slashed.empty() && slashed[0] == '/') ? fs::path("/") : fs::path();
#ifdef _WIN32
  // "C:\..." starts at that drive's root.
  if (slashed.size() >= 3 && slashed[1] == ':' && slashed[2] == '/' && std::isalpha(static_cast<unsigned char>(slashed[0]))) {
    root = fs::path(slashed.substr(0, 3));
    slashed.erase(0, 3);
  }
#endif
  const std::vector<std::string> parts = SplitComponents(slashed);
  if (fs::path found = FindExisting(root, parts, 0); !found.empty()) return found;
  // Not all there: match what exists from the front, keep the rest as written,
  // so the result can name a file or folder that is about to be made.
  fs::path result = root;
  size_t i = 0;
  std::error_code ec;
  for (; i < parts.size(); ++i) {
    // ".." and exact names that exist are taken without listing the folder.
    if (parts[i] == ".." || fs::exists(result / parts[i], ec)) {
      result /= parts[i];
      continue;
    }
    const auto others = OtherCases(result, parts[i]);
    // From the first component that matches nothing, the loop below appends the rest as written.
    // With only "models" on disk, "Models/new/x.txt" becomes "models/new/x.txt".
    if (others.empty()) break;
    // When several case variants exist, the first one in directory iteration order is taken.
    result = others.front();
  }
  for (; i < parts.size(); ++i) result /= parts[i];
  return result;
}

bool FileExists(std::string_view path) {
  std::error_code ec;
  // A lookup error counts as absent.
  return fs::exists(ResolvePath(path), ec);
}

namespace {

fs::path& GameFolderSlot() {
  // An empty path means unset. GameFolder then falls back to the current folder at each call.
  static fs::path folder;
  return folder;
}

bool IsDriveLetter(std::string_view s) {
  // Only an ASCII letter followed by ':' is checked. What comes after the colon does not matter.
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

}  // namespace

void SetGameFolder(const fs::path& folder) {
  std::error_code ec;
  // The folder is made absolute when it is set, so a later SetCurrentFolder does not move it.
  GameFolderSlot() = folder.empty() ? fs::path() : fs::absolute(folder, ec);
}

fs::path GameFolder() { return GameFolderSlot().empty() ? CurrentFolder() : GameFolderSlot(); }

std::string GamePathProblem(std::string_view path, fs::path* resolved) {
  // This is checked on the raw text, before the path reaches any filesystem call.
  if (path.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  const std::string slashed = SlashPath(path);
  if (!slashed.empty() && slashed[0] == '/') return "it is absolute; paths are relative to the game folder";
  if (IsDriveLetter(slashed)) return "it names a drive; paths are relative to the game folder";
  for (const std::string& part : SplitComponents(slashed))
    if (part == "..") return "'..' leads out of the game folder";
  const fs::path root = GameFolder();
  const fs::path full = ResolvePath((root / slashed).string());
  // Links are followed as far as the path exists: one that points outside
  // the game folder is refused like "..".
  std::error_code ec;
  // weakly_canonical follows links in the part of the path that exists and normalises the rest
  // lexically.
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return "the game folder cannot be resolved: " + ec.message();
  const fs::path real = fs::weakly_canonical(full, ec);
  if (ec) return "it cannot be resolved: " + ec.message();
  const auto [r, f] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
  // realRoot must be a component-wise prefix of real. The one exception is a final empty component
  // of realRoot, which comes from a trailing slash. With root "/game", "/game/x" is accepted and
  // "/other/x" is refused.
  if (r != realRoot.end() && !(std::next(r) == realRoot.end() && r->empty()))
    return "a link leads out of the game folder";
  // The caller receives the case-resolved path, not its link-free form.
  if (resolved) *resolved = full;
  return {};
}

fs::path GamePath(std::string_view path, std::string_view where) {
  fs::path resolved;
  if (std::string why = GamePathProblem(path, &resolved); !why.empty())
    throw LoadError(std::string(where), "path '" + Printable(path) + "' refused: " + why);
  return resolved;
}

const FileBound& BoundFor(FileKind kind) {
  for (const FileBound& b : kFileBounds)
    if (b.kind == kind) return b;
  // An unknown kind falls back to the last entry, which in kFileBounds is FileKind::Any.
  return kFileBounds[std::size(kFileBounds) - 1];
}

void RequireRegularFile(const fs::path& real, const std::string& name, const std::string& missing) {
  std::error_code ec;
  // fs::status follows links, so a link to a regular file passes.
  const fs::file_status status = fs::status(real, ec);
  if (fs::is_regular_file(status)) return;
  if (fs::is_directory(status)) throw LoadError(name, "cannot read: it is a folder, not a file");
  if (fs::exists(status)) throw LoadError(name, "cannot read: not a regular file");
  // A missing file or a failed status call both end here.
  throw LoadError(name, missing);
}

std::string ReadFileBytes(std::string_view path, FileKind kind) {
  const fs::path p = ResolvePath(path);
  // A folder would read as an empty file and a named pipe would block: only
  // regular files (or links to them) are read.
  std::error_code ec;
  const fs::file_status status = fs::status(p, ec);
  if (fs::is_directory(status)) throw LoadError(std::string(path), "cannot read: it is a folder, not a file");
  // A missing file is not refused here. It falls through to the open below, which fails with
  // "cannot open file".
  if (fs::exists(status) && !fs::is_regular_file(status))
    throw LoadError(std::string(path), "cannot read: not a regular file");
  const FileBound& bound = BoundFor(kind);
  const auto tooBig = [&](std::uintmax_t size) {
    return LoadError(std::string(path), "the file is " + std::to_string(size) + " bytes; " + bound.what +
                                            " may be at most " + std::to_string(bound.maxBytes) + " bytes");
  };
  const std::uintmax_t size = fs::file_size(p, ec);
  // If the size cannot be read, ec is set and the whole file is read through the chunk loop
  // instead.
  if (!ec && size > bound.maxBytes) throw tooBig(size);
  std::ifstream in(p, std::ios::binary);
  if (!in) throw LoadError(std::string(path), "cannot open file");
  // Read no more than the bound, even from a file that grows meanwhile.
  std::string bytes;
  bytes.resize(ec ? 0 : static_cast<size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // gcount trims the buffer when the file shrank after its size was taken.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) throw LoadError(std::string(path), "read error");
  char chunk[65536];
  // Reading continues past the expected size to catch growth. It stops at most one chunk beyond
  // the bound: a 1 MiB Text file that grew reaches 1 MiB plus 64 KiB and is refused below.
  while (in && bytes.size() <= bound.maxBytes) {
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) throw LoadError(std::string(path), "read error");
  if (bytes.size() > bound.maxBytes) throw tooBig(bytes.size());
  return bytes;
}

namespace {

// The file's lines without their CR LF, LF or lone CR, each converted by decode.
template <class Decode>
std::vector<std::string> ReadLinesWith(std::string_view path, FileKind kind, Decode decode) {
  const std::string bytes = ReadFileBytes(path, kind);
  // Notepad's "Unicode": every other byte a NUL, which no line would survive.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    throw LoadError(std::string(path), "the file is in UTF-16; save it in code page 1251");
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(decode(std::string_view(bytes).substr(pos, end - pos)));
    // "a\r\nb\n" gives "a" and "b": CR LF counts as one break, and a final break adds no empty
    // line. "a\n\nb" keeps the empty middle line, and "\n\r" counts as two breaks.
    pos = end + 1;
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++pos;
  }
  return lines;
}

}  // namespace

std::vector<std::string> ReadTextLines(std::string_view path, FileKind kind) {
  // Each line is converted on its own, after splitting on raw bytes.
  return ReadLinesWith(path, kind, [](std::string_view line) { return Cp1251ToUtf8(line); });
}

namespace {

// Valid UTF-8 (no stray or overlong sequences) holding at least one Cyrillic
// letter: code page 1251 text is almost never both.
bool IsCyrillicUtf8(std::string_view s) {
  bool cyrillic = false;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the number of continuation bytes. A continuation byte or 0xF8 and above
    // cannot start a sequence, and either one makes the whole line code page 1251.
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return false;
    size_t at = i;
    const char32_t c = NextCodepoint(s, at);
    // The index must move past exactly the lead byte and its continuation bytes.
    if (at != i + static_cast<size_t>(extra) + 1) return false;  // cut short
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    // This refuses overlong forms (two-byte encodings below 0x80 and so on), values beyond
    // Unicode, and surrogates.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // U+0400 to U+04FF is the Cyrillic block. A pure ASCII line therefore returns false.
    if (c >= 0x0400 && c <= 0x04FF) cyrillic = true;
    i = at;
  }
  return cyrillic;
}

}  // namespace

std::vector<std::string> ReadTextLinesAnyCode(std::string_view path, FileKind kind) {
  return ReadLinesWith(path, kind, [](std::string_view line) {
    // The choice is made per line, so one file may mix both encodings.
    return IsCyrillicUtf8(line) ? std::string(line) : Cp1251ToUtf8(line);
  });
}

void WriteTextLines(std::string_view path, const std::vector<std::string>& lines) {
  std::string bytes;
  // The last line also ends in CR LF. An empty list writes an empty file.
  for (const auto& line : lines) bytes.append(Utf8ToCp1251(line)).append("\r\n");
  WriteFileAtomic(path, bytes);
}

#ifndef _WIN32  // atomic_write_win.cpp
void WriteFileAtomic(std::string_view path, std::string_view bytes) {
  const fs::path target = ResolvePath(path);
  const std::string name = std::string(path);
  fs::path tmp = target;
  // The temporary file sits beside the target, because rename cannot move it to another
  // filesystem.
  tmp += ".tmp-" + std::to_string(::getpid());
  // O_TRUNC clears a temporary file left by an earlier failed write in this process. O_CLOEXEC
  // keeps the descriptor out of programs started meanwhile. The mode is reduced by the umask.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw LoadError(name, std::string("cannot create: ") + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    // write may store fewer bytes than asked, so the loop resumes at done. EINTR is retried.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      throw LoadError(name, "write failed: " + why);
    }
    done += static_cast<size_t>(n);
  }
  // The descriptor is closed whether or not fsync failed.
  const bool synced = ::fsync(fd) == 0;
  // errno is saved here because close can overwrite it.
  const int syncErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    const std::string why = std::strerror(synced ? errno : syncErrno);
    ::unlink(tmp.c_str());
    throw LoadError(name, "write failed: " + why);
  }
  // The data is flushed to disk before the rename makes it visible. If the rename fails, the old
  // target is left as it was.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    throw LoadError(name, "cannot replace: " + why);
  }
}
#endif

bool DeleteFileIfPresent(std::string_view path) {
  std::error_code ec;
  // Returns false both when nothing was there and when removal failed.
  return fs::remove(ResolvePath(path), ec);
}

fs::path CurrentFolder() {
  std::error_code ec;
  // Returns an empty path when the current folder cannot be read.
  return fs::current_path(ec);
}

void SetCurrentFolder(const fs::path& folder) {
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) throw LoadError(folder.string(), "cannot enter folder: " + ec.message());
}

FolderGuard::~FolderGuard() {
  std::error_code ec;
  // A destructor must not throw, so a failure to return is only logged and the current folder
  // stays where it is.
  fs::current_path(saved_, ec);
  if (ec) Log("FILES", "cannot return to " + saved_.string() + ": " + ec.message());
}

}  // namespace platform
