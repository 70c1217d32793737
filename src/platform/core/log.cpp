// Log output: one line per call, "TAG: message".
#include "platform/core/log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace platform {
namespace {
struct LogState {
  std::mutex mutex;
  LogSink sink;
  std::ofstream file;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log(std::string_view tag, std::string_view message) {
  std::string line;
  line.reserve(tag.size() + message.size() + 2);
  line.append(tag).append(": ").append(message);
  // A NUL from a damaged file would cut the line short on stderr.
  for (size_t at = line.find('\0'); at != std::string::npos; at = line.find('\0', at + 2)) line.replace(at, 1, "\\0");
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.sink) {
    s.sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (s.file.is_open()) s.file << line << '\n' << std::flush;
}

void SetLogSink(LogSink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

void SetLogFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

}  // namespace platform
