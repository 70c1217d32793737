// Program entry: reads the settings and options, then runs the game.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/settings.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    platform::LoadSettings(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Game: %s\n", e.what());
    return 2;
  }
  for (const auto& a : args) {
    if (a == "--version") {
      std::printf("Game %s\n", GAME_VERSION);
      return 0;
    }
  }
  platform::Log("GAME", "the game's window is not built yet; nothing to play");
  return 0;
}
