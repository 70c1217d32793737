// Program entry: reads the settings, then runs the game.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif
#include "shell/app.h"

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) would kill us with SIGXFSZ;
  // ignored, it fails with EFBIG and is reported like any failed write.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  argv = platform::Utf8Argv(argv);  // argc stays: the same arguments
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    platform::LoadSettings(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Game: %s\n", e.what());
    return kExitBadOptions;
  }
  for (const auto& a : args) {
    if (a == "--version") {
      std::printf("Game %s\n", GAME_VERSION);
      return 0;
    }
  }
  return RunGame(std::move(args));
}
