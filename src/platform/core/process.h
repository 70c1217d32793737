// Starting another program: an argument vector (never a shell), a working
// folder and data for its standard input. The program runs in a process group
// of its own, under a time limit; the whole group is ended when the limit
// passes, when this program is asked to end while it waits, or when this
// program dies (the direct child is then killed by the kernel).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;   // false: the program could not be started at all
  int exitCode = -1;      // the program's exit code; -1 when it did not exit normally
  int termSignal = 0;     // the signal that ended it, when one did
  bool timedOut = false;  // it outlived its time limit and was ended
  // SIGTERM, SIGINT, SIGHUP or SIGQUIT came for us while we waited: the
  // program's group was killed, and the signal is passed on when RunProcess
  // returns, or, when the caller asked to hold it, left for the caller to
  // pass on with RaiseEndSignal once it has tidied up.
  int endSignal = 0;
  std::string output;     // what it wrote to stdout and stderr
};

// Seconds a program may run before its group gets SIGTERM, and after that
// before it gets SIGKILL.
inline constexpr double kTermGraceSeconds = 1.0;

// Runs argv[0] (a path, or a name looked up on PATH) in workFolder and waits
// for it. stdinData is written to its standard input, which is then closed;
// without it the input is /dev/null, so the program never waits on a terminal.
// timeLimitSeconds: negative takes the setting (GetSettings().ProcessTimeLimit),
// 0 means no limit. maxFileBytes, when not 0, is the largest file the
// program may write (a write past it ends it with SIGXFSZ; not on Windows,
// which has no such limit). One program at
// a time: called from one thread only.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& workFolder,
                         const std::optional<std::string>& stdinData = std::nullopt,
                         double timeLimitSeconds = -1, bool holdEndSignal = false,
                         std::uintmax_t maxFileBytes = 0);

// Passes on a signal held back by RunProcess (nothing when there is none):
// the disposition it had before RunProcess applies (the default ends us).
void RaiseEndSignal(const ProcessResult& result);

// The full path of an executable file named name in folder, or on PATH when
// folder is empty; empty when there is none.
std::filesystem::path FindProgram(const std::string& name, const std::filesystem::path& folder = {});

}  // namespace platform
