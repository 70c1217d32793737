// make-gamedata OUTDIR: writes the demo game folder.
#include <cstdio>
#include <exception>

#include "gamedata.h"
#include "make_all.h"
#ifdef _WIN32
#include "platform/core/windows_text.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  argv = platform::Utf8Argv(argv);  // argc stays: the same arguments
#endif
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-gamedata OUTDIR\n");
    return 2;
  }
  try {
    gamedata::MakeGameFolder(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-gamedata: %s\n", e.what());
    return 1;
  }
  return 0;
}
