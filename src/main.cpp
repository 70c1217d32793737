// Program entry: reads the settings, then runs the game.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "shell/app.h"

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) would kill us with SIGXFSZ;
  // ignored, it fails with EFBIG and is reported like any failed write.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const auto arguments = platform::ProgramArguments(argc, argv, "Game");
  if (!arguments) return kExitBadOptions;
  std::vector<std::string> args = *arguments;
  for (const auto& a : args) {
    if (a == "--version") {
      std::printf("Game %s\n", GAME_VERSION);
      return 0;
    }
  }
  return RunGame(std::move(args));
}
