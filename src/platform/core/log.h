// Log lines tagged with their subsystem: "LEVEL: loaded ...". Written to
// stderr, and to a sink that tests can install to read what was logged.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

void Log(std::string_view tag, std::string_view message);

// Replaces the output (stderr) with a function; an empty function restores stderr.
using LogSink = std::function<void(std::string_view line)>;
void SetLogSink(LogSink sink);
// Also append every line to a file (empty path: stop).
void SetLogFile(const std::string& path);

}  // namespace platform
