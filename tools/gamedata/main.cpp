// make-gamedata [--archive-password-file FILE] OUTDIR: writes the demo game
// folder, its archives made with the game's password setting.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "gamedata.h"
#include "make_all.h"
#include "platform/core/settings.h"

int main(int argc, char** argv) {
  const auto arguments = platform::ProgramArguments(argc, argv, "make-gamedata");
  if (!arguments) return 2;
  std::vector<std::string> args = *arguments;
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
