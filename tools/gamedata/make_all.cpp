// The whole demo game folder, in the order its parts depend on each other.
#include "make_all.h"

#include "gamedata.h"
#include "platform/core/log.h"
#include "characters.h"

namespace gamedata {

void MakeGameFolder(const std::filesystem::path& outDir) {
  std::filesystem::create_directories(outDir);
  Output out{std::filesystem::absolute(outDir)};
#ifdef GAMEDATA_HAVE_CHARACTERS
  MakeCharacters(out);
#endif
#ifdef GAMEDATA_HAVE_MODELS
  MakeModels(out);
#endif
#ifdef GAMEDATA_HAVE_SOUNDS
  MakeSounds(out);
#endif
  platform::Log("GAMEDATA", "game folder written to " + out.root.string());
}

}  // namespace gamedata
