// The build the tests run in, and the demo game folder made there once per
// build for the tests that play it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/core/process.h"

namespace test_support {

// GAME_BINARY_DIR of the environment (ctest sets it), else of the build.
inline std::filesystem::path BinaryDir() {
  const char* dir = std::getenv("GAME_BINARY_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(GAME_BINARY_DIR);
}

// The generated folder, made again whenever the generator was rebuilt. A lock
// keeps parallel test programs from making it twice. Empty when the build
// has no generator, and in the Windows build (run under Wine, without one).
inline std::filesystem::path DemoData() {
#ifdef _WIN32
  return {};
#else
  namespace fs = std::filesystem;
  const fs::path generator = BinaryDir() / "tools" / "make-gamedata";
  const fs::path data = BinaryDir() / "e2e-data";
  const fs::path stamp = data / ".made";
  std::error_code ec;
  if (!fs::exists(generator, ec)) return {};
  const fs::path lock_file = BinaryDir() / "e2e-data.lock";
  const int lock = ::open(lock_file.c_str(), O_CREAT | O_RDWR, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  const bool fresh = fs::exists(stamp, ec) && fs::last_write_time(stamp, ec) >= fs::last_write_time(generator, ec);
  if (!fresh) {
    fs::remove_all(data, ec);
    const auto r = platform::RunProcess({generator.string(), data.string()}, BinaryDir(), std::nullopt, 0);
    if (!r.started || r.exitCode != 0) ADD_FAILURE() << "make-gamedata failed:\n" << r.output;
    std::ofstream(stamp) << "made\n";
  }
  if (lock >= 0) {
    ::flock(lock, LOCK_UN);
    ::close(lock);
  }
  return data;
#endif
}

}  // namespace test_support
