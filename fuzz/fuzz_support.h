// Shared by the fuzz targets: the input as a file of its own (most loaders
// read files by name) and a quiet, box-free game.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/window/dialogs.h"

namespace fuzz {

// A scratch folder per process, so that parallel runs never share files;
// removed when the process ends normally.
inline const std::filesystem::path& Scratch() {
  struct Folder {
    std::filesystem::path path;
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder{[] {
    auto f = std::filesystem::temp_directory_path() / ("game-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }()};
  return folder.path;
}

// Writes bytes to <scratch>/name and returns the full path.
inline std::string WriteInput(std::string_view name, const uint8_t* data, size_t size) {
  const std::filesystem::path p = Scratch() / std::string(name);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p.string();
}

// No log output (millions of runs) and every box answered at once.
inline void QuietGame() {
  platform::SetLogSink([](std::string_view) {});
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);
}

}  // namespace fuzz
