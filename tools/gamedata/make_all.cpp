// The whole demo game folder, in the order its parts depend on each other.
#include "make_all.h"

#include "gamedata.h"
#include "interface_pictures.h"
#include "level_files.h"
#include "menu_pages.h"
#include "shader_files.h"
#include "platform/core/log.h"
#include "characters.h"

namespace gamedata {

void MakeGameFolder(const std::filesystem::path& outDir) {
  std::filesystem::create_directories(outDir);
  Output out{std::filesystem::absolute(outDir)};
  MakeLevels(out);
  MakeInterfacePictures(out);
  MakeShaders(out);
  // The start-up deletes the page files and the asset list, then unpacks
  // them again from the main archive.
  PackArchive(out, "1-Game-1.7z", "", MakeMenus(out), true);
  out.WriteText("Console", {"1", "LEVEL1"});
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
