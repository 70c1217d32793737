// Start-up removal of what runs that were killed left behind.
#include "shell/leftovers.h"

#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {

// Journal files are named "<prefix><pid>-<n>" and list files unpacked by that process.
constexpr std::string_view kJournalPrefix = ".unpacked-";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "123" -> 123; 0 for anything that is not a plain positive process id.
pid_t ParsePid(std::string_view digits) {
  // At most nine digits, so the value fits a 32-bit pid_t. "0" gives 0, which callers take as no
  // leftover.
  if (!AllDigits(digits) || digits.size() > 9) return 0;
  long value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return static_cast<pid_t>(value);
}

// "<prefix><pid>-<n>" -> pid; 0 for other names.
pid_t PrefixedPid(const std::string& name, std::string_view prefix) {
  // For ".unpack-4242-0": the prefix matches, rest is "4242-0", the dash is at 4, and "0" is all
  // digits, giving 4242.
  if (name.rfind(prefix, 0) != 0) return 0;
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(dash + 1))) return 0;
  return ParsePid(rest.substr(0, dash));
}

// The process id in a leftover's name, 0 when the name is not a leftover's.
pid_t LeftoverPid(const std::string& name, bool folder) {
  if (folder) return PrefixedPid(name, ".unpack-");
  if (const pid_t pid = PrefixedPid(name, kJournalPrefix)) return pid;
  // "<file>.tmp-<pid>"
  const size_t at = name.rfind(".tmp-");
  // The last ".tmp-" is used, so "save.dat.tmp-77" gives 77. A name that starts with ".tmp-" is
  // refused.
  if (at == std::string::npos || at == 0) return 0;
  return ParsePid(std::string_view(name).substr(at + 5));
}

// The files a journal lists, when they lie under its folder: a journal is
// ours, but a damaged one must not name anything else.
void RemoveJournalFiles(const fs::path& journal) {
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    const fs::path rel(line);
    // Empty lines, absolute paths and paths with a ".." component are skipped, so only files
    // inside the journal's folder are reached.
    if (line.empty() || rel.is_absolute()) continue;
    bool inside = true;
    for (const auto& part : rel) inside &= part != "..";
    std::error_code ec;
    const fs::path file = journal.parent_path() / rel;
    // symlink_status keeps a symbolic link from being followed: only real regular files are
    // removed.
    if (inside && fs::is_regular_file(fs::symlink_status(file, ec))) {
      fs::remove(file, ec);
      platform::Log("START", "removed " + file.string() + ", unpacked by a run that was killed");
    }
  }
}

#ifdef _WIN32
bool Gone(pid_t pid) {
  if (pid == ::getpid()) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // Only ERROR_INVALID_PARAMETER means the process does not exist. Other failures, such as access
  // denied, count as still running.
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}
#else
// Signal 0 only probes for the process. EPERM means it exists, so only ESRCH counts as gone.
bool Gone(pid_t pid) { return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH); }
#endif

}  // namespace

int RemoveStaleLeftovers(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  // Permission-denied folders are skipped. Any other iteration error ends the walk, and the return
  // value counts only successful removals.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  while (!ec && it != end) {
    const fs::directory_entry& entry = *it;
    const fs::file_status s = entry.symlink_status(ec);
    const bool isFolder = fs::is_directory(s);
    const pid_t pid = (isFolder || fs::is_regular_file(s)) ? LeftoverPid(entry.path().filename().string(), isFolder) : 0;
    if (pid > 0 && Gone(pid)) {
      const fs::path path = entry.path();
      // Recursion is disabled before removal, so the iterator does not try to enter a folder that
      // no longer exists.
      if (isFolder) it.disable_recursion_pending();
      std::error_code rm;
      // The files a journal lists are removed before the journal itself.
      if (path.filename().string().rfind(kJournalPrefix, 0) == 0) RemoveJournalFiles(path);
      fs::remove_all(path, rm);
      platform::Log("START", (rm ? "cannot remove the stale leftover " : "removed the stale leftover ") + path.string() +
                                 " (process " + std::to_string(pid) + " no longer runs)" +
                                 (rm ? ": " + rm.message() : std::string()));
      if (!rm) ++removed;
    } else if (isFolder && it.depth() >= 2) {
      it.disable_recursion_pending();
    }
    it.increment(ec);
  }
  return removed;
}
