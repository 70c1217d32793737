// Private to the platform's process code: each system's start of a program
// and wait for it (process.cpp on Linux, process_win.cpp on Windows), which
// RunProcess (process_run.cpp) wraps with the passing on of end signals.
#pragma once
#include "platform/core/process.h"

namespace platform::detail {

// RunProcess without passing on an end signal that came while it waited.
ProcessResult RunChild(const std::vector<std::string>& argv, const std::filesystem::path& workFolder,
                       const std::optional<std::string>& stdinData, double timeLimitSeconds,
                       std::uintmax_t maxFileBytes);

}  // namespace platform::detail
