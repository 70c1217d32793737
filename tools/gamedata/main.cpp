// make-gamedata [--archive-password-file FILE] OUTDIR: writes the demo game
// folder, its archives made with the game's password setting.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gamedata.h"
#include "make_all.h"
#include "platform/core/settings.h"
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  argv = platform::Utf8Argv(argv);  // argc stays: the same arguments
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    platform::LoadSettings(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-gamedata: %s\n", e.what());
    return 2;
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: make-gamedata [--archive-password-file FILE] OUTDIR\n");
    return 2;
  }
  try {
    gamedata::MakeGameFolder(args[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-gamedata: %s\n", e.what());
    return 1;
  }
  return 0;
}
