// Unpacking archives with the external archiver (7-Zip).
// The password goes to the archiver's standard input, never on its command
// line. An archive is unpacked into a scratch folder first and moved into
// place only when the archiver succeeded, so a wrong password, a broken or
// a missing archive leave nothing behind.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Files an unpack put in place only for a moment (a level's scene and
// script, decrypted): removed when this goes out of scope, on every path.
// Until then a journal beside them (".unpacked-<pid>-<n>", one relative path
// a line) lists them, so that the start after a kill removes them as well.
struct UnpackedFiles {
  std::filesystem::path folder;               // where they were put
  std::vector<std::filesystem::path> files;   // relative to folder
  std::filesystem::path journal;              // empty: none written
  UnpackedFiles() = default;
  UnpackedFiles(const UnpackedFiles&) = delete;
  UnpackedFiles& operator=(const UnpackedFiles&) = delete;
  ~UnpackedFiles() { Remove(); }
  void Remove();
  // The files stay where they are, no longer listed (the load succeeded).
  void Keep();
};

// Starts program with args in workFolder, feeds it input, waits for it.
// Returns whether it was started; the exit code goes to exitCode when given.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& workFolder, const std::optional<std::string>& input = std::nullopt,
                int* exitCode = nullptr);

// The archiver for archives in folder: the setting, else 7zz or 7z in the
// folder, else 7zz or 7z on PATH. Empty when there is none.
std::filesystem::path FindArchiver(const std::filesystem::path& folder);

// Whether a member (its path relative to the archive's top, "/" between
// folders) is one the game reads from that archive; the others are left out.
using MemberRule = std::function<bool(const std::filesystem::path& member)>;

// Unpacks archiveName lying in folder into folder; true on success. Failures
// are logged with their cause and leave the folder as it was. An archive
// holding links or special files, or one that would put a file where a
// folder is or a folder where a file is, is refused. The archiver runs under
// the time limit of the settings, and a password longer than
// kMaxArchivePasswordBytes is refused before it starts. An archive whose
// listing gives its members more bytes in all than the archive bound of
// kFileBounds, or gives a member no size, is refused before anything is
// unpacked.
// beforeMove, when given, runs once the archiver succeeded, with the scratch
// folder holding the unpacked files, just before they are moved into place.
// temporary, when given, gets the files moved into place, to be removed again.
// expected, when given, keeps only the files it expects: each other one is
// removed before beforeMove runs, with a log line naming it.
bool UnpackArchive(const std::filesystem::path& folder, const std::string& archiveName,
                   const std::function<void(const std::filesystem::path&)>& beforeMove = {},
                   UnpackedFiles* temporary = nullptr, const MemberRule& expected = {});

}  // namespace platform
