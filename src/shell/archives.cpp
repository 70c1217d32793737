// Archive unpacking through 7-Zip, whole or not at all.
#include "shell/archives.h"

#include <unistd.h>

#include <atomic>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "shell/fields.h"

namespace fs = std::filesystem;

// Puts program in front of args as argv[0] and returns only whether the process started, not
// whether it succeeded. The exit code is written only when exitCode is not null, so callers must
// check both the result and the code.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args, const fs::path& workFolder,
                const std::optional<std::string>& input, int* exitCode) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const platform::ProcessResult r = platform::RunProcess(argv, workFolder, input);
  if (exitCode) *exitCode = r.exitCode;
  return r.started;
}

// A non-empty Archiver setting is the only thing tried, with no fallback when it does not resolve.
// Otherwise 7zz is preferred over 7z, and the archive's own folder is searched before PATH.
fs::path FindArchiver(const fs::path& folder) {
  const auto& setting = platform::GetSettings().Archiver;
  if (!setting.empty()) return platform::FindProgram(setting);
  for (const char* name : {"7zz", "7z"})
    if (auto p = platform::FindProgram(name, folder); !p.empty()) return p;
  for (const char* name : {"7zz", "7z"})
    if (auto p = platform::FindProgram(name); !p.empty()) return p;
  return {};
}

namespace {

// Moves every entry of from into to, merging folders and replacing files.
void MergeInto(const fs::path& from, const fs::path& to) {
  // Recursive. A folder whose target is also a folder is merged entry by entry. A target of the
  // other kind (file against folder) is removed first, since rename cannot put one kind in the
  // place of the other. fs::rename throws on failure, and UnpackArchive catches that.
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    std::error_code ec;
    if (entry.is_directory() && fs::is_directory(target, ec)) {
      MergeInto(entry.path(), target);
    } else {
      if (fs::is_directory(target, ec) != entry.is_directory()) fs::remove_all(target, ec);
      fs::rename(entry.path(), target);
    }
  }
}

// The archive's real file name in folder, matched case-insensitively.
fs::path FindArchive(const fs::path& folder, const std::string& name) {
  // Returns an empty path for anything that is not a regular file, which the caller takes as a
  // missing archive.
  const fs::path p = platform::ResolvePath((folder / name).string());
  std::error_code ec;
  return fs::is_regular_file(p, ec) ? p : fs::path();
}

}  // namespace

bool UnpackArchive(const fs::path& folderIn, const std::string& archiveName,
                   const std::function<void(const fs::path&)>& beforeMove) {
  // The folder is resolved too, so the scratch folder and the merge target use its real name.
  const fs::path folder = platform::ResolvePath(folderIn.string());
  const fs::path archive = FindArchive(folder, archiveName);
  if (archive.empty()) {
    platform::Log("ARCHIVE", "missing " + (folder / archiveName).string());
    return false;
  }
  const fs::path archiver = FindArchiver(folder);
  if (archiver.empty()) {
    platform::Log("ARCHIVE", "no archiver (7zz or 7z) found to unpack " + archive.string());
    return false;
  }

  // Process id plus a per-process counter gives a distinct name to every call, ".unpack-4242-0",
  // ".unpack-4242-1". leftovers.cpp recognises this form and removes it after a killed run.
  static std::atomic<int> counter{0};
  const fs::path scratch =
      folder / (".unpack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::error_code ec;
  // Clears a folder of the same name that a killed process with the same id may have left behind.
  fs::remove_all(scratch, ec);
  if (!fs::create_directory(scratch, ec)) {
    platform::Log("ARCHIVE", "cannot create " + scratch.string() + ": " + ec.message());
    return false;
  }

  // "-y" answers every question; the password is asked for on stdin only when
  // the archive is encrypted, and a wrong one fails instead of waiting.
  int code = -1;
  // The archive path is made absolute because the archiver's working folder is scratch, where a
  // relative path would not resolve. With an empty password only a newline is sent.
  const bool started = RunAndWait(archiver.string(), {"x", fs::absolute(archive).string(), "-y"}, scratch,
                                  platform::GetSettings().ArchivePassword + "\n", &code);
  bool ok = started && code == 0;
  if (!started) {
    platform::Log("ARCHIVE", "cannot start " + archiver.string());
  } else if (code != 0) {
    platform::Log("ARCHIVE", archive.filename().string() + ": archiver failed (exit " + std::to_string(code) +
                                 "): wrong password, or a broken archive");
  } else {
    // Both the callback and the merge may throw; either way ok becomes false.
    try {
      if (beforeMove) beforeMove(scratch);
      MergeInto(scratch, folder);
      platform::Log("ARCHIVE", "unpacked " + archive.string());
    } catch (const std::exception& e) {
      platform::Log("ARCHIVE", std::string("cannot move unpacked files into place: ") + e.what());
      ok = false;
    }
  }
  // Reached on every path after the scratch folder was created, so it never stays behind.
  fs::remove_all(scratch, ec);
  return ok;
}

void UnpackGameArchive(const std::string& folder, const std::function<void(const fs::path&)>& beforeMove) {
  UnpackArchive(platform::SlashPath(folder), "1-Game-1.7z", beforeMove);
}

void UnpackPlayersArchive(const std::string& folder) { UnpackArchive(platform::SlashPath(folder), "Players.7z"); }

void UnpackLevelArchive(const std::string& levelFolder) {
  // "Levels\1\" -> ".\Levels\1\" -> parent ".\Levels\": the current folder
  // stands in front, so a one-component name still has a parent.
  std::string full = ".\\" + levelFolder;
  // Backslashes throughout, so that ParentFolder splits on a single separator, "Levels/1/"
  // becoming ".\Levels\1\".
  for (auto& c : full)
    if (c == '/') c = '\\';
  UnpackArchive(platform::SlashPath(ParentFolder(full, '\\')), LevelDigit(levelFolder) + ".7z");
}
