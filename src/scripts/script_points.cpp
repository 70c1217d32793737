// Script points: the point table, the level script file, the marker cache and
// the per-frame trigger pass. The actions themselves are in
// commands/script_actions.cpp.
#include "scripts/script_points.h"

#include <exception>

#include <glm/geometric.hpp>

#include "base/host.h"
#include "characters/world.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"
#include "platform/core/random.h"
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/sprites.h"
#include "platform/window/dialogs.h"
#include "base/fields.h"

// Slot 0 is never filled: the loader and AddScriptPoint write from slot 1, and every pass walks
// slots 1 to PointCount. Slots past PointCount keep their scene objects for the next load.
std::array<T_Script_point, SCRIPT_SLOTS> ScriptPoints;
// The highest filled slot. It is reset by LoadScriptFile and ClearScriptPoints, and raised by
// AddScriptPoint.
int PointCount = 0;
// Files and Actors are parallel: the actor at index i shows the file at index i. Count is raised
// with each push.
T_Script_point_Storage ModelStore;
// Set by LoadScriptFile only.
std::string ScriptLoadProblem;

namespace {

// A point counts as due when its time since the last processing is this close
// to the period: summed single-precision frame times fall just short of it.
constexpr float kPeriodSlack = 1e-4f;

// Keeps everything up to and including the last slash or backslash. "Models\Key\key.3ds" gives
// "Models\Key\", and a bare "key.3ds" gives an empty string.
std::string Folder(const std::string& file) {
  const size_t cut = file.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
}

// Marker textures lie beside the model; the game library is shared with the
// level and the hero, so the files found there are pinned to full paths
// instead of changing the library's search folder for everyone.
void PinMarkerTextures(platform::MaterialLibrary& lib, const std::string& folder) {
  // Restored at the end, so the library's own search folder is unchanged after the pinning.
  const std::string saved = lib.texturePaths;
  lib.texturePaths = folder;
  for (size_t i = 0; i < lib.Count(); ++i) {
    platform::Material& m = lib.At(i);
    // A material with no texture, or with an absolute texture path, needs no pinning.
    if (m.textureFile.empty() || std::filesystem::path(platform::SlashPath(m.textureFile)).is_absolute()) continue;
    const std::string found = lib.FindTextureFile(m.textureFile);
    // A texture not found beside the model keeps its relative name, so the library's usual search
    // still applies to it.
    if (!platform::FileExists(found)) continue;
    m.textureFile = std::filesystem::absolute(platform::ResolvePath(found)).string();
    platform::MaterialLibrary::Forget(m);
    lib.Picture(m);  // read now, with the script, not when a marker first comes into view
  }
  lib.texturePaths = saved;
}

// Makes the slot's scene objects when missing and places them, hidden.
void PlaceObjects(T_Game_World& world, T_Script_point& p, int sphereDetail) {
  // Without a DynamicRoot the slot gets no objects. UpdateScriptPoints skips any point without a
  // Sphere, so such a point is never processed.
  platform::Node* root = world.DynamicRoot;
  if (!root) return;
  const glm::vec3 at(p.Position);
  // Each object is made once per slot and kept through reloads and ClearScriptPoints. A slot's
  // later point reuses and re-places it.
  if (!p.Sprite) p.Sprite = &root->AddChild<platform::Sprite>("ScriptSprite");
  p.Sprite->SetPosition(at);
  p.Sprite->width = p.Sprite->height = p.Size;
  p.Sprite->SetVisible(false);

  if (!p.Proxy) p.Proxy = &root->AddChild<platform::ActorProxy>("ScriptMarker");
  // The marker's scale is a tenth of the point's size: Size 20 gives scale 2.
  p.Proxy->SetScale(glm::vec3(p.Size / 10.0f));
  p.Proxy->SetPosition(at);
  p.Proxy->ResetRotations();
  p.Proxy->SetDirection(0, 1, 0);
  p.Proxy->SetVisible(false);
  p.Proxy->master = ModelFor(world, p.Model);

  if (!p.Sphere) p.Sphere = &root->AddChild<platform::Sphere>("ScriptSphere");
  p.Sphere->SetPosition(at);
  p.Sphere->radius = p.Radius;
  p.Sphere->material = "Hit";
  // The loader passes 4 and AddScriptPoint passes 8.
  p.Sphere->slices = p.Sphere->stacks = sphereDetail;
  p.Sphere->SetVisible(false);
}

void HideObjects(T_Script_point& p) {
  if (p.Proxy) p.Proxy->SetVisible(false);
  if (p.Sphere) p.Sphere->SetVisible(false);
  if (p.Sprite) p.Sprite->SetVisible(false);
}

// A fresh point in a slot: no countdown or report is carried over from what
// the slot held before. Points are spread over the period so that their
// processing does not all fall on one frame.
void ResetSlot(T_Script_point& p, int number) {
  p.Active = true;
  p.Countdown = 0;
  // Slots are put into ten groups by number % 10. With SCRIPT_PERIOD 0.2, slot 13 starts at 0.06
  // s, so it is first processed about 0.14 s later.
  p.SinceProcessed = SCRIPT_PERIOD * static_cast<float>(number % 10) / 10.0f;
  p.BadActionReported = false;
  p.Dropped = false;
}

void ScriptLoadFailed(int line) {
  platform::ShowMessage("Ошибки в скриптах(Шмуры)" + std::to_string(line), " проверте спкрипты ");
}

}  // namespace

std::string ActionVerb(std::string_view action) { return GetFieldBy(action, 1, '>'); }
std::string ActionArgument(std::string_view action) { return GetFieldBy(action, 2, '>'); }
bool BotKindValid(std::string_view action) {
  const std::string kind = ActionArgument(action);
  // Only one to three digits pass, so std::stoi never sees a sign or overflows. "07" counts as 7,
  // while "" and "-1" are refused.
  if (kind.empty() || kind.size() > 3 || kind.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(kind) < KIND_COUNT;
}
// Skips n - 1 '>' separators, then needs a closing '>'. In "GameKey>5>", field 1 is "GameKey",
// field 2 is "5", and field 3 is empty. For n below 1 the loop does not run and the check after it
// gives an empty view.
std::string_view ActionField(std::string_view action, int n) {
  size_t begin = 0;
  for (int k = 1; k < n; ++k) {
    begin = action.find('>', begin);
    if (begin == std::string_view::npos) return {};
    ++begin;
  }
  const size_t end = action.find('>', begin);
  if (n < 1 || end == std::string_view::npos) return {};
  std::string_view field = action.substr(begin, end - begin);
  // Trimmed of codes below 33, as every field is.
  while (!field.empty() && static_cast<unsigned char>(field.front()) < 33) field.remove_prefix(1);
  while (!field.empty() && static_cast<unsigned char>(field.back()) < 33) field.remove_suffix(1);
  return field;
}
bool ActionVerbIs(std::string_view action, std::string_view verb) { return ActionField(action, 1) == verb; }

platform::Actor* ModelFor(T_Game_World& world, const std::string& file) {
  // Count follows Actors, so an empty cache starts again from 0.
  if (ModelStore.Actors.empty()) ModelStore.Count = 0;
  for (size_t i = 0; i < ModelStore.Files.size(); ++i)
    if (ModelStore.Files[i] == file) return ModelStore.Actors[i];
  // A cached file is found even without a root. An uncached one gives null and is not cached.
  if (!world.DynamicRoot) return nullptr;

  // The actor is cached before anything is loaded. A file that is empty, refused, missing or
  // failing to load therefore keeps its empty actor and is not tried again.
  auto& actor = world.DynamicRoot->AddChild<platform::Actor>("ScriptModel");
  ++ModelStore.Count;
  ModelStore.Files.push_back(file);
  ModelStore.Actors.push_back(&actor);
  actor.SetDirection(0, 1, 0);
  actor.materials = world.Storage.MaterialLibrary;
  actor.autoCentering = true;
  actor.SetVisible(false);

  // Marker paths are relative to the game folder, wherever the loader stands.
  platform::FolderGuard guard;
  if (!world.GameFolder.empty()) platform::SetCurrentFolder(world.GameFolder);
  if (file.empty()) return &actor;
  if (const std::string why = platform::GamePathProblem(file); !why.empty()) {
    platform::Log("SCRIPT", "marker model path '" + platform::Printable(file) + "' refused: " + why);
    return &actor;
  }
  if (!platform::FileExists(file)) {
    platform::Log("SCRIPT", "marker model " + file + " not found: its points have no visible marker");
    return &actor;
  }
  try {
    actor.LoadMesh(file);
    // Textures are pinned against the model's own folder, made absolute.
    if (actor.materials) PinMarkerTextures(*actor.materials, std::filesystem::absolute(platform::ResolvePath(Folder(file))).string());
  } catch (const std::exception& e) {
    platform::Log("SCRIPT", std::string("marker model: ") + e.what());
  }
  return &actor;
}

// Position, Model and the scene objects stay in the slots. With PointCount at 0, every pass sees
// no points.
void ClearScriptPoints() {
  for (auto& p : ScriptPoints) {
    HideObjects(p);
    p.Active = false;
    p.Action.clear();
  }
  PointCount = 0;
}

bool LoadScriptFile(T_Game_World& world, std::string_view fileView) {
  const std::string file(fileView);
  // Cleared first, so a load that reads every line leaves it empty.
  ScriptLoadProblem.clear();
  std::vector<std::string> lines;
  try {
    // A file that cannot be read returns before PointCount is reset, so the old points stay live.
    lines = platform::ReadTextLines(file, platform::FileKind::Script);
  } catch (const std::exception& e) {
    platform::Log("SCRIPT", e.what());
    ScriptLoadProblem = e.what();
    ScriptLoadFailed(0);
    return false;
  }
  PointCount = 0;
  world.KeysLeft = 0;
  bool ok = true;
  int n = 0;
  for (const std::string& line : lines) {
    if (n == SCRIPT_MAX_POINTS) {
      ScriptLoadProblem = file + " line " + std::to_string(n + 1) + ": only " + std::to_string(SCRIPT_MAX_POINTS) +
                          " points fit; the lines from here on are left out";
      platform::Log("SCRIPT", ScriptLoadProblem);
      break;
    }
    ++n;
    T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    try {
      // Fields 2 to 9 are read and the first is not used. All floats are read before ResetSlot, so
      // a bad number throws before the slot is reset.
      const glm::vec4 at(GetFieldFloat(line, 2), GetFieldFloat(line, 3), GetFieldFloat(line, 4), 0.0f);
      const float size = GetFieldFloat(line, 5), radius = GetFieldFloat(line, 6), recharge = GetFieldFloat(line, 7);
      ResetSlot(p, n);
      p.Position = at;
      p.Size = size;
      p.Radius = radius;
      p.Recharge = recharge;
      p.Action = GetField(line, 8);
      p.Model = GetField(line, 9);
      // A refused path is cleared, so ModelFor gives the cached empty actor for "".
      if (const std::string why = platform::GamePathProblem(p.Model); !why.empty()) {
        platform::Log("SCRIPT", file + " line " + std::to_string(n) + ": marker model path '" +
                                    platform::Printable(p.Model) + "' refused: " + why + "; the point has no marker");
        p.Model.clear();
      }
    } catch (const std::exception& e) {
      // PointCount counts only the lines before this one. The clean-up loop below then switches
      // off this line's slot along with the rest.
      ScriptLoadProblem = file + " line " + std::to_string(n) + ": " + e.what();
      platform::Log("SCRIPT", ScriptLoadProblem);
      ScriptLoadFailed(n);
      ok = false;
      break;
    }
    const std::string verb = ActionVerb(p.Action);
    // The start point only places the hero. It stays in its slot but is never active.
    if (verb == "GameStart") {
      world.Hero.PendingPosition = p.Position;
      p.Active = false;
    }
    // Counts every key line as it is read. LiveKeyCount counts only the active ones.
    if (verb == "GameKey") ++world.KeysLeft;
    if (verb == "БОТ" && !BotKindValid(p.Action)) {
      // Kept in its slot (so the lines keep their numbers and a save keeps the
      // line) but never spawned.
      platform::Log("SCRIPT", file + " line " + std::to_string(n) + ": bot kind '" + ActionArgument(p.Action) +
                                  "' is not 0 to " + std::to_string(KIND_COUNT - 1) + "; the point is skipped");
      p.Active = false;
    }
    PlaceObjects(world, p, 4);
    ++PointCount;
  }
  // A shorter script leaves nothing of a longer one behind.
  for (size_t k = static_cast<size_t>(PointCount) + 1; k < ScriptPoints.size(); ++k) {
    HideObjects(ScriptPoints[k]);
    ScriptPoints[k].Active = false;
    ScriptPoints[k].Action.clear();
  }
  platform::Log("SCRIPT", "loaded " + file + ": " + std::to_string(PointCount) + " points, " +
                              std::to_string(world.KeysLeft) + " keys");
  return ok;
}

int LiveKeyCount() {
  int keys = 0;
  for (int n = 1; n <= PointCount; ++n) {
    const T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    keys += p.Active && ActionVerbIs(p.Action, "GameKey") ? 1 : 0;
  }
  return keys;
}

int AddScriptPoint(T_Game_World& world, const glm::vec4& position, const std::string& action, const std::string& model, float recharge,
                   float radius, float size) {
  // When the table is full, the point is not added and nothing changes.
  if (PointCount >= SCRIPT_MAX_POINTS) {
    platform::Log("SCRIPT", "the point table is full (" + std::to_string(SCRIPT_MAX_POINTS) + "): " + action +
                                " is not added");
    return 0;
  }
  const int n = ++PointCount;
  T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
  ResetSlot(p, n);
  p.Position = position;
  p.Size = size;
  p.Radius = radius;
  p.Recharge = recharge;
  p.Action = action;
  p.Model = model;
  PlaceObjects(world, p, 8);
  return n;
}

int DropScriptPoint(T_Game_World& world, const glm::vec4& position, const std::string& action, const std::string& model,
                    float recharge, float radius, float size) {
  const int n = AddScriptPoint(world, position, action, model, recharge, radius, size);
  // AddScriptPoint returns 0 when the table is full, so nothing is marked then.
  if (n > 0) ScriptPoints[static_cast<size_t>(n)].Dropped = true;  // a save of the level leaves it out
  return n;
}

void ProcessScriptPoint(T_Game_World& world, T_Script_point& p, int number, float elapsed) {
  // The countdown stops near -999, so it cannot drift without end. It still reads as recharged,
  // because firing needs only <= 0.
  if (p.Countdown > -999.0f) p.Countdown -= elapsed;
  const glm::vec3 at(p.Position);
  // The objects follow any edit of Position, Size or Radius at each processing.
  if (p.Sphere) {
    p.Sphere->SetPosition(at);
    p.Sphere->radius = p.Radius;
  }
  if (p.Proxy) {
    p.Proxy->SetPosition(at);
    p.Proxy->SetScale(glm::vec3(p.Size / 10.0f));
  }
  if (p.Sprite) {
    p.Sprite->SetPosition(at);
    p.Sprite->width = p.Sprite->height = p.Size;
  }
  const T_Player_smd& hero = world.Hero;
  // Without a hero nothing is near and nothing can be taken.
  if (hero.Body) {
    const glm::vec3 heroAt = hero.Body->AbsolutePosition();
    // The marker is only shown here, never hidden by distance. One shown once stays shown when the
    // hero walks away, until it fires or goes inactive.
    if (p.Proxy && p.Countdown <= 0 && glm::length(heroAt - at) <= SCRIPT_SHOW_DISTANCE) p.Proxy->SetVisible(true);
    if (p.Countdown <= 0 && p.Active) {
      const glm::vec3 centre = p.Sphere ? p.Sphere->AbsolutePosition() : at;
      // The trigger needs the hero within Radius of the sphere and a true result from the action.
      // A refused action leaves the countdown at or below 0, so it is tried again at the next
      // processing.
      if (glm::length(heroAt - centre) <= p.Radius && GameHost.RunScriptAction(p.Action, number)) {
        p.Countdown = p.Recharge;
        if (p.Proxy) p.Proxy->SetVisible(false);
      }
    }
  }
  if (!p.Active && p.Proxy) p.Proxy->SetVisible(false);
  // An end point is active only once no keys are left. This overrides Active at each processing,
  // and its marker is shown at any distance.
  if (ActionVerbIs(p.Action, "GameEnd")) {
    p.Active = world.KeysLeft <= 0;
    if (p.Proxy) p.Proxy->SetVisible(p.Active);
  }
  // The trigger sphere and the sprite are hidden at each processing, so they are never left
  // visible.
  if (p.Sphere) p.Sphere->SetVisible(false);
  if (p.Sprite) p.Sprite->SetVisible(false);
}

void UpdateScriptPoints(T_Game_World& world, float dt) {
  for (int n = 1; n <= PointCount; ++n) {
    T_Script_point& p = ScriptPoints[static_cast<size_t>(n)];
    // A point placed without a DynamicRoot has no sphere and is never processed or spun.
    if (!p.Sphere) continue;
    p.SinceProcessed += dt;
    // Ten frames of 0.02 s summed in float can come to just under 0.2. The slack still lets such a
    // point count as due.
    if (p.SinceProcessed >= SCRIPT_PERIOD - kPeriodSlack) {
      const float elapsed = p.SinceProcessed;
      p.SinceProcessed = 0;
      ProcessScriptPoint(world, p, n, elapsed);
    }
    // Spins every frame, not only at processing. The turn is scaled by the frame time, with a
    // random part added each frame.
    if (p.Proxy) p.Proxy->Roll(static_cast<float>(150 + platform::Random(50)) * dt);
  }
}
