// Starting another program: an argument vector (never a shell), a working
// folder and data for its standard input.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;  // false: the program could not be started at all
  int exitCode = -1;     // the program's exit code; -1 when it did not exit normally
  std::string output;    // what it wrote to stdout and stderr
};

// Runs argv[0] (a path, or a name looked up on PATH) in workFolder and waits
// for it. stdinData is written to its standard input, which is then closed;
// without it the input is /dev/null, so the program never waits on a terminal.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& workFolder,
                         const std::optional<std::string>& stdinData = std::nullopt);

// The full path of an executable file named name in folder, or on PATH when
// folder is empty; empty when there is none.
std::filesystem::path FindProgram(const std::string& name, const std::filesystem::path& folder = {});

}  // namespace platform
