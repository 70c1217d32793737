// Test helpers for runs that are killed or gone, and level archives made on
// the spot with the game's password.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "base/archives.h"

namespace testsupport {

// A process id that surely no longer runs.
inline pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Gone, or a zombie that only waits for init to reap it.
inline bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t paren = text.rfind(')');
  return text.empty() || (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z');
}

// Packs entries (relative to source) into archive with the settings'
// password, names encrypted as the game's archives are. The archiver's exit
// code and output.
inline platform::ProcessResult PackArchive(const std::filesystem::path& source, const std::filesystem::path& archive,
                                           const std::vector<std::string>& entries) {
  const std::string& pw = platform::GetSettings().ArchivePassword;
  std::vector<std::string> argv{platform::FindArchiver({}).string(), "a", "-p", "-mhe=on", archive.string(), "-y"};
  argv.insert(argv.end(), entries.begin(), entries.end());
  return platform::RunProcess(argv, source, pw + "\n" + pw + "\n");
}

}  // namespace testsupport
