// level-check [--archive-password-file FILE] GAMEFOLDER [LEVEL...]: loads
// each level as the game does (from its archive, with the game's own loaders
// and settings) and reports whether it can be finished. Exit code 0 when
// every level passes, 1 when one does not, 2 on bad arguments or a game
// folder that cannot be read.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "engine/engine.h"
#include "level_check.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/window/dialogs.h"
#include "scripts/script_points.h"
#include "base/archives.h"
#include "base/asset_list.h"

namespace {

// The level's triangles where the game placed them.
LevelMesh WorldTriangles(const platform::FreeForm& form) {
  LevelMesh mesh;
  const glm::mat4 m = form.AbsoluteMatrix();
  const auto& data = form.Mesh();
  mesh.corners.reserve(data.indices.size());
  for (std::uint32_t i : data.indices) mesh.corners.push_back(glm::vec3(m * glm::vec4(data.vertices[i].position, 1.0f)));
  return mesh;
}

std::vector<CheckedPoint> LoadedPoints() {
  std::vector<CheckedPoint> points;
  for (int n = 1; n <= PointCount; ++n) {
    const T_Script_point& s = ScriptPoints[static_cast<size_t>(n)];
    points.push_back({n, glm::vec3(s.Position), s.Radius, s.Action, s.Model, platform::FileExists(s.Model)});
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::ProgramArguments(argc, argv, "level-check");
  if (!arguments) return 2;
  std::vector<std::string> args = *arguments;
  if (args.empty()) {
    std::fprintf(stderr, "usage: level-check [--archive-password-file FILE] GAMEFOLDER [LEVEL...]   (levels by their "
                         "asset name, e.g. LEVEL1)\n");
    return 2;
  }
  // Message boxes of the loaders go to the log, never to the screen.
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);
  std::vector<std::string> levels(args.begin() + 1, args.end());
  try {
    platform::SetCurrentFolder(platform::ResolvePath(args[0]));
    UnpackGameArchive(platform::CurrentFolder().string());
    LoadAssetList(Engine.Assets, "M_Patch.Game");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level-check: %s\n", e.what());
    return 2;
  }
  if (levels.empty())
    for (int d = 1; d <= 9; ++d)
      if (!FindAsset(Engine.Assets, "LEVEL" + std::to_string(d)).empty()) levels.push_back("LEVEL" + std::to_string(d));
  if (levels.empty()) {
    std::fprintf(stderr, "level-check: the asset list names no level\n");
    return 2;
  }

  platform::Scene scene;
  platform::MaterialLibrary materials;
  InitEngine(Engine);
  T_EngineComponents components;
  components.LinkWorld = &scene.AddChild<platform::DummyCube>("Link_wForm");
  components.GameMaterials = &materials;
  BindEngineComponents(Engine, components);
  ConnectGameHost();

  bool allPass = true;
  for (const std::string& level : levels) {
    std::vector<std::string> problems;
    LevelReport report;
    if (FindAsset(Engine.Assets, level).empty()) {
      problems.push_back("not in the asset list");
    } else {
      try {
        ClearScriptPoints();
        RunCommand(level);
        if (!LastLevelLoad.Loaded) {
          problems.push_back("cannot be loaded: " + LastLevelLoad.Error);
        } else {
          // The game plays such a level with the points before the bad line.
          if (!LastLevelLoad.ScriptProblem.empty()) problems.push_back(LastLevelLoad.ScriptProblem);
          report = CheckLevel(WorldTriangles(*Engine.LevelMeshes.at(0).SceneMesh), LoadedPoints(),
                              LastLoadLevel.ScriptFile);
        }
      } catch (const std::exception& e) {
        problems.push_back(std::string("cannot be loaded: ") + e.what());
      }
      platform::SetCurrentFolder(Engine.GameFolder);
    }
    problems.insert(problems.end(), report.problems.begin(), report.problems.end());
    for (const std::string& fact : report.facts) std::printf("%s: %s\n", level.c_str(), fact.c_str());
    for (const std::string& warning : report.warnings) std::printf("%s: WARNING: %s\n", level.c_str(), warning.c_str());
    for (const std::string& problem : problems) std::printf("%s: PROBLEM: %s\n", level.c_str(), problem.c_str());
    std::printf("%s: %s\n", level.c_str(), problems.empty() ? "can be finished" : "FAILS");
    allPass = allPass && problems.empty();
  }
  return allPass ? 0 : 1;
}
