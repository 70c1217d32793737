// The console file: the run flag and the start command read at start.
#include <string>

#include "commands/commands.h"
#include "fuzz_support.h"
#include "platform/core/files.h"
#include "base/asset_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static T_GAME_PATCH assets = [] {
    T_GAME_PATCH a;
    a.Count = 2;
    a.Kinds = {TP_LEVELS, TP_LEVELS};
    a.Names = {"", "LEVEL1"};
    a.Paths = {"", "Levels\\1\\Level.3DS"};
    return a;
  }();
  const std::string path = fuzz::WriteInput("Console", data, size);
  try {
    std::vector<std::string> lines = ReadConsoleFile(path);
    (void)IsStartCommand(StartCommand(lines), assets);
    // The game writes the memo back with its first two lines replaced.
    if (lines.size() < 2) lines.resize(2);
    lines[0] = "1";
    platform::WriteTextLines(path, lines);
    (void)ReadConsoleFile(path);
  } catch (const std::exception&) {
  }
  return 0;
}
