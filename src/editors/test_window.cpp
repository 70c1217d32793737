#include "editors/test_window.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "commands/commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/scene/freeform.h"
#include "base/archives.h"

void DefaultTestWindow(T_TestWindow& w) {
  if (LastLoadLevel.LevelFolder.empty()) return;
  w.Folder = LastLoadLevel.LevelFolder;
  w.File = LastLoadLevel.SceneFile;
}

bool TestLoadScene(T_GameEngine_01& engine, T_TestWindow& w) {
  w.Depth = std::clamp(w.Depth, TEST_MIN_DEPTH, TEST_MAX_DEPTH);
  w.Scale = std::clamp(w.Scale, TEST_MIN_SCALE, TEST_MAX_SCALE);
  // The folder is typed by hand, and a missing scene is unpacked there and
  // deleted again: only ever inside the game folder.
  if (const std::string why = platform::GamePathProblem(w.Folder + w.File); !why.empty()) {
    w.Message = "Не загружено: path '" + platform::Printable(w.Folder + w.File) + "' refused: " + why;
    platform::Log("TEST", w.Message);
    return false;
  }
  const T_Last_Load_Level before = LastLoadLevel;
  // A level's scene and script are deleted once it is loaded: a missing scene
  // is taken from the level's archive, and what was unpacked goes again.
  // Until then the unpack's journal lists it, so a kill meanwhile leaves
  // nothing decrypted to the next start. A failed load removes all the
  // archive put in place; a loaded scene keeps what it may still read.
  platform::UnpackedFiles fromArchive;
  std::vector<std::string> unpacked;
  const std::string scene = w.Folder + w.File, script = w.Folder + "Levels.Script";
  auto tidy = [&] {
    for (const std::string& f : unpacked) platform::DeleteFileIfPresent(f);
  };
  try {
    if (!platform::FileExists(scene)) {
      const bool hadScript = platform::FileExists(script);
      UnpackLevelArchive(w.Folder, &fromArchive);
      if (platform::FileExists(scene)) unpacked.push_back(scene);
      if (!hadScript && platform::FileExists(script)) unpacked.push_back(script);
    }
    LoadLevelScene(engine, w.Folder, w.File, w.Materials, w.LightMaps, static_cast<float>(w.Scale) / 100.0f, w.Depth);
    tidy();
    fromArchive.Keep();
  } catch (const std::exception& e) {
    tidy();
    fromArchive.Remove();
    // The loader may stop inside the level's folder, having named the new
    // level as loaded: put both back.
    LastLoadLevel = before;
    try {
      if (!engine.GameFolder.empty()) platform::SetCurrentFolder(engine.GameFolder);
    } catch (const std::exception&) {
    }
    w.Message = std::string("Не загружено: ") + e.what();
    platform::Log("TEST", w.Message);
    return false;
  }
  w.Message = "Загружено " + w.Folder + w.File + ", оптимизация " + std::to_string(w.Depth);
  return true;
}

bool CanRebuildOctree(const T_Game_World& world) { return !world.LevelMeshes.empty() && world.LevelMeshes[0].SceneMesh; }

bool TestRebuildOctree(T_Game_World& world, T_TestWindow& w) {
  if (!CanRebuildOctree(world)) {
    w.Message = "Нет загруженного уровня";
    return false;
  }
  w.Depth = std::clamp(w.Depth, TEST_MIN_DEPTH, TEST_MAX_DEPTH);
  world.LevelMeshes[0].SceneMesh->BuildOctree(w.Depth);
  w.Message = "Октодерево перестроено, глубина " + std::to_string(w.Depth);
  platform::Log("TEST", w.Message);
  return true;
}
