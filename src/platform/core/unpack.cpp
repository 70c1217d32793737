// Unpacking archives through 7-Zip, whole or not at all.
#include "platform/core/unpack.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/core/texts.h"

namespace fs = std::filesystem;

namespace platform {

bool RunAndWait(const std::string& program, const std::vector<std::string>& args, const fs::path& workFolder,
                const std::optional<std::string>& input, int* exitCode) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const ProcessResult r = RunProcess(argv, workFolder, input);
  if (exitCode) *exitCode = r.exitCode;
  return r.started;
}

fs::path FindArchiver(const fs::path& folder) {
  const auto& setting = GetSettings().Archiver;
  if (!setting.empty()) return FindProgram(setting);
  for (const char* name : {"7zz", "7z"})
    if (auto p = FindProgram(name, folder); !p.empty()) return p;
  for (const char* name : {"7zz", "7z"})
    if (auto p = FindProgram(name); !p.empty()) return p;
  return {};
}

namespace {

// What would the move of from into to replace by something of another kind?
// A file where a folder is, or a folder where a file is: the first such path
// (relative to the top), empty when there is none.
fs::path KindClash(const fs::path& from, const fs::path& to, const fs::path& rel = {}) {
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path name = entry.path().filename();
    const fs::path target = to / name;
    std::error_code ec;
    const fs::file_status have = fs::status(target, ec);
    if (!fs::exists(have)) continue;
    const bool folder = entry.is_directory();
    if (folder != fs::is_directory(have) || (!folder && !fs::is_regular_file(have))) return rel / name;
    if (folder) {
      if (fs::path inner = KindClash(entry.path(), target, rel / name); !inner.empty()) return inner;
    }
  }
  return {};
}

// The first entry under folder that is neither a plain file nor a folder
// (a symbolic link, a pipe, a device), relative to folder.
fs::path OddEntry(const fs::path& folder) {
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const fs::file_status s = it->symlink_status();
    if (!fs::is_regular_file(s) && !fs::is_directory(s)) return fs::relative(it->path(), folder);
  }
  return {};
}

// Moves every entry of from into to, merging folders and replacing files
// (KindClash has ruled out anything else).
void MergeInto(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    std::error_code ec;
    if (entry.is_directory() && fs::is_directory(target, ec))
      MergeInto(entry.path(), target);
    else
      fs::rename(entry.path(), target);
  }
}

// The plain files under folder, relative to it.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& f : fs::recursive_directory_iterator(folder))
    if (f.is_regular_file()) files.push_back(fs::relative(f.path(), folder));
  std::sort(files.begin(), files.end());
  return files;
}

// The archive's real file name in folder, matched case-insensitively.
fs::path FindArchive(const fs::path& folder, const std::string& name) {
  return ResolvePath((folder / name).string());
}

// The first line of the archiver's output that holds text, trimmed.
std::string FirstLineWith(const std::string& output, const std::string& text) {
  const size_t at = output.find(text);
  if (at == std::string::npos) return {};
  size_t begin = output.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  size_t end = output.find('\n', at);
  if (end == std::string::npos) end = output.size();
  std::string line = output.substr(begin, end - begin);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Why the archiver failed, as far as its exit and its output tell. 7-Zip
// names system errors by errno ("errno=28 : No space left on device") and
// its own findings in words; the checks go from the most certain cause down.
std::string ArchiverFailure(const ProcessResult& r, double limit) {
  if (r.timedOut) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limit);
    return std::string("the archiver did not finish within ") + seconds + " s and was ended";
  }
  if (r.endSignal != 0) return "the archiver was ended: the game is ending";
#ifdef SIGXFSZ
  if (r.termSignal == SIGXFSZ) return "the file size limit was reached while unpacking";
#endif
  if (r.termSignal != 0) return "the archiver was killed by signal " + std::to_string(r.termSignal);
  const std::string& out = r.output;
  struct Cause {
    const char* text;
    const char* why;
  };
  static const Cause system_causes[] = {
      {"No space left on device", "the disk is full"},
      {"Disk quota exceeded", "the disk quota is used up"},
      {"Permission denied", "permission denied"},
      {"Read-only file system", "the folder is on a read-only file system"},
      {"File too large", "the file size limit was reached while unpacking"},
      {"No such file or directory", "a file is missing"},
      {"Input/output error", "the disk cannot be read (input/output error)"},
  };
  for (const auto& c : system_causes)
    if (std::string line = FirstLineWith(out, c.text); !line.empty()) return std::string(c.why) + " (" + line + ")";
  if (r.exitCode == 8) return "the archiver ran out of memory";
  // With the headers encrypted, a wrong password shows before any data; in
  // the data, a wrong password and damaged data look the same to 7-Zip.
  if (out.find("Cannot open encrypted archive") != std::string::npos) return "wrong password";
  if (std::string line = FirstLineWith(out, "Wrong password"); !line.empty())
    return "wrong password, or damaged data (" + line + ")";
  static const Cause archive_causes[] = {
      {"Is not archive", "not an archive"},
      {"Unexpected end of archive", "the archive is cut short (damaged)"},
      {"Headers Error", "the archive's headers are damaged"},
      {"CRC Failed", "damaged data"},
      {"Data Error", "damaged data"},
      {"Unsupported Method", "the archive uses a method this archiver does not know"},
  };
  for (const auto& c : archive_causes)
    if (std::string line = FirstLineWith(out, c.text); !line.empty()) return std::string(c.why) + " (" + line + ")";
  return "the archiver failed (exit " + std::to_string(r.exitCode) + ")";
}

// What the archiver's technical listing ("l -slt") says the members hold.
struct Listing {
  std::uintmax_t bytes = 0;  // in all, at most UINTMAX_MAX
  std::string unsized;       // the first member given no size, if any
};

// The listing starts with a block on the archive itself; after the line of
// dashes comes one block per member ("Path = ", "Size = ", "Folder = +" or
// "Attributes = D..." for a folder), blocks parted by an empty line. A
// stream format that does not record its size (bzip2) lists an empty size.
Listing ReadListing(const std::string& output) {
  Listing listing;
  size_t at = output.find("\n----------");
  if (at == std::string::npos) return listing;
  at = output.find('\n', at + 1);
  std::string path, size;
  bool folder = false, sized = false;
  auto endBlock = [&] {
    if (sized && size.empty() && !folder && listing.unsized.empty()) listing.unsized = path.empty() ? "(no name)" : path;
    path.clear();
    size.clear();
    folder = sized = false;
  };
  while (at != std::string::npos && at < output.size()) {
    const size_t begin = at + 1;
    size_t end = output.find('\n', begin);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end < output.size() ? end : std::string::npos;
    auto value = [&](const char* key) -> std::optional<std::string> {
      const size_t n = std::strlen(key);
      if (line.compare(0, n, key) != 0) return std::nullopt;
      return line.substr(n);
    };
    if (line.empty()) {
      endBlock();
    } else if (auto v = value("Path = ")) {
      path = *v;
    } else if (auto v = value("Size = ")) {
      sized = true;
      size = *v;
      std::uintmax_t n = 0;
      for (const char c : size) {
        if (c < '0' || c > '9') break;
        const unsigned digit = static_cast<unsigned>(c - '0');
        n = n > (UINTMAX_MAX - digit) / 10 ? UINTMAX_MAX : n * 10 + digit;
      }
      listing.bytes = n > UINTMAX_MAX - listing.bytes ? UINTMAX_MAX : listing.bytes + n;
    } else if (auto v = value("Folder = ")) {
      folder = folder || *v == "+";
    } else if (auto v = value("Attributes = ")) {
      folder = folder || (!v->empty() && v->front() == 'D');
    }
  }
  endBlock();
  return listing;
}

// Removes every plain file under scratch that expected does not take, with
// one log line each, and the folders that held only such files.
void LeaveOut(const fs::path& scratch, const MemberRule& expected, const std::string& archive) {
  for (const fs::path& member : FilesUnder(scratch)) {
    if (expected(member)) continue;
    Log("ARCHIVE", archive + ": left out " + Printable(member.generic_string()) +
        ": not a file the game reads from this archive");
    fs::remove(scratch / member);
    for (fs::path up = member.parent_path(); !up.empty(); up = up.parent_path()) {
      std::error_code ec;
      if (!fs::is_empty(scratch / up, ec) || !fs::remove(scratch / up, ec)) break;
    }
  }
}

}  // namespace

void UnpackedFiles::Remove() {
  std::error_code ec;
  for (const auto& f : files) fs::remove(folder / f, ec);
  files.clear();
  if (!journal.empty()) fs::remove(journal, ec);
  journal.clear();
}

void UnpackedFiles::Keep() {
  files.clear();
  Remove();
}

bool UnpackArchive(const fs::path& folderIn, const std::string& archiveName,
                   const std::function<void(const fs::path&)>& beforeMove, UnpackedFiles* temporary,
                   const MemberRule& expected) {
  const fs::path folder = ResolvePath(folderIn.string());
  const fs::path archive = FindArchive(folder, archiveName);
  std::error_code ec;
  const fs::file_status status = fs::status(archive, ec);
  if (!fs::exists(status)) {
    Log("ARCHIVE", "missing " + (folder / archiveName).string());
    return false;
  }
  if (!fs::is_regular_file(status)) {
    Log("ARCHIVE", archive.string() + ": not a file");
    return false;
  }
  // An archive we cannot read would reach the archiver only to be called broken.
#ifdef _WIN32
  if (std::ifstream(archive, std::ios::binary)) {
#else
  if (const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
    ::close(fd);
#endif
  } else {
    Log("ARCHIVE", archive.string() + ": cannot read: " + std::strerror(errno));
    return false;
  }
  const std::string& password = GetSettings().ArchivePassword;
  if (password.size() > kMaxArchivePasswordBytes) {
    Log("ARCHIVE", archive.string() + ": not unpacked: the password is " + std::to_string(password.size()) +
        " bytes long, more than " + std::to_string(kMaxArchivePasswordBytes));
    return false;
  }
  const fs::path archiver = FindArchiver(folder);
  if (archiver.empty()) {
    Log("ARCHIVE", "no archiver (7zz or 7z) found to unpack " + archive.string());
    return false;
  }

  static std::atomic<int> counter{0};
  const fs::path scratch =
      folder / (".unpack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(scratch, ec);
  if (!fs::create_directory(scratch, ec)) {
    Log("ARCHIVE", "cannot create " + scratch.string() + ": " + ec.message());
    return false;
  }

  // The archiver's own listing tells what unpacking would write, before a
  // byte of it is written; it runs in the scratch folder too, so that even
  // an archiver that writes where it lists leaves nothing.
  const double limit = GetSettings().ProcessTimeLimit;
  // The password is asked for on stdin only when the archive is encrypted,
  // and a wrong one fails instead of waiting. A stream format may list less
  // than it holds (gzip keeps the size modulo 4 GB, and any number can be
  // written there): no file the archiver writes gets past the bound either.
  const std::uintmax_t bound = BoundFor(FileKind::Archive).maxBytes;
  std::string failure;
  auto runArchiver = [&](const char* command, const char* option) {
    ProcessResult r = RunProcess({archiver.string(), command, fs::absolute(archive).string(), option}, scratch,
                                 password + "\n", -1, true, bound);
    if (!r.started)
      failure = "cannot start " + archiver.string();
    else if (r.exitCode != 0 || r.timedOut || r.endSignal != 0)
      failure = archive.string() + ": not unpacked: " + ArchiverFailure(r, limit);
    return r;
  };
  ProcessResult r = runArchiver("l", "-slt");
  if (failure.empty()) {
    const Listing listing = ReadListing(r.output);
    if (!listing.unsized.empty())
      failure = archive.string() + ": refused: its listing gives no size for " + Printable(listing.unsized);
    else if (listing.bytes > bound)
      failure = archive.string() + ": refused: its members hold " + std::to_string(listing.bytes) + " bytes in all; " +
                BoundFor(FileKind::Archive).what + " may hold at most " + std::to_string(bound);
  }
  // "-y" answers every question.
  if (failure.empty()) r = runArchiver("x", "-y");
  bool ok = false;
  if (!failure.empty()) {
    Log("ARCHIVE", failure);
  } else {
    try {
      // 7-Zip keeps "..", absolute names and links inside the scratch folder;
      // what it keeps there must still not reach out of the game folder, nor
      // replace one of its folders by a file or a file by a folder.
      if (const fs::path odd = OddEntry(scratch); !odd.empty()) {
        Log("ARCHIVE", archive.string() + ": refused: " + odd.string() +
            " is a link or a special file, not a plain file or folder");
      } else if (const fs::path clash = KindClash(scratch, folder); !clash.empty()) {
        const bool folderComes = fs::is_directory(scratch / clash, ec);
        const fs::file_status have = fs::status(folder / clash, ec);
        const char* there = fs::is_directory(have) ? "folder " : fs::is_regular_file(have) ? "file " : "special file ";
        Log("ARCHIVE", archive.string() + ": refused: it would replace the " + there +
            (folder / clash).string() + " by a " + (folderComes ? "folder" : "file"));
      } else {
        if (expected) LeaveOut(scratch, expected, archive.string());
        if (beforeMove) beforeMove(scratch);
        if (temporary) {
          temporary->Remove();
          temporary->folder = fs::absolute(folder);
          temporary->files = FilesUnder(scratch);
          temporary->journal = folder / (".unpacked-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
          std::string lines;
          for (const auto& f : temporary->files) lines += f.string() + "\n";
          WriteFileAtomic(temporary->journal.string(), lines);
        }
        MergeInto(scratch, folder);
        Log("ARCHIVE", "unpacked " + archive.string());
        ok = true;
      }
    } catch (const std::exception& e) {
      Log("ARCHIVE", archive.string() + ": cannot move unpacked files into place: " + e.what());
    }
  }
  fs::remove_all(scratch, ec);
  RaiseEndSignal(r);
  return ok;
}

}  // namespace platform
