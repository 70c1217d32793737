// Character catalogue: the kinds table, loading the master meshes, and the
// deletion of unpacked menu and character files.
#include "characters/catalogue.h"

#include <exception>
#include <optional>
#include <system_error>

#include "base/host.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/actor.h"
#include "platform/scene/material.h"
#include "platform/scene/sound.h"

// "Pirat" (kind 2) and "пират" (kind 9) are two different folders.
const T_Kind_Row KindTable[KIND_COUNT] = {
    {"\\Models\\Players\\LowPoly\\", "stafaz.smd", 66, 2000, false, true},
    {"\\Models\\Players\\Pirat\\", "пират.smd", 90, 2000, false, false},
    {"\\Models\\Players\\6Солдат\\", "6солдат.smd", 160, 2000, true, false},
    {"\\Models\\Players\\ЖелезРук\\", "3киберРук.smd", 240, 3000, true, false},
    {"\\Models\\Players\\капитан\\", "1капитан.smd", 170, 3000, true, false},
    {"\\Models\\Players\\Босс\\", "8 Босс.smd", 1200, 3000, true, false},
    {"\\Models\\Players\\кибор\\", "2кибер.smd", 180, 3000, true, false},
    {"\\Models\\Players\\лои\\", "7лои.smd", 110, 3000, true, false},
    {"\\Models\\Players\\пират\\", "5 пират.smd", 120, 3000, true, false},
    {"\\Models\\Players\\праврук!!\\", "9 праврук.smd", 111, 3000, true, false},
    {"\\Models\\Players\\Вампирка!!\\", "4вамп.smd", 90, 3000, true, false},
};

// LoadCatalogue appends these after each kind's mesh in this order. kModelFiles repeats the names,
// so DeleteModelFiles removes them again.
const char* const KindAnimations[4] = {"Walk_Stop.smd", "Fire.smd", "Walk.smd", "Death01.smd"};
// The hero is not in KindTable, so DeleteModelFiles cleans this folder in a separate call.
const char* const HeroFolder = "\\Models\\Players\\Hero";
const char* const HeroMesh = "7773.smd";

namespace {

// Every animation file a character folder may hold, bots' and hero's.
const char* const kModelFiles[] = {"Walk_Stop.smd", "Fire.smd",  "Walk.smd",       "Death01.smd",
                                   "Stand.smd",     "run.smd",   "walk.smd",       "Death01.smd",
                                   "Fire.smd",      "Granate002.SMD", "Use2.smd", "Walk_Fire.smd"};

// Unlike the kind folders, this tail has no leading separator. Under adds "/" before any tail.
const char* const kWeaponFolder = "Models\\Weapons\\";
const char* const kWeaponMesh = "WeaponPistol.3DS";

// The storage's folder joined with a Windows-style tail, as a real path.
platform::fs::path Under(const T_Storage& storage, const std::string& tail) {
  // The same resolved path is used both to enter a folder for loading and to test that a folder
  // exists before deleting from it.
  return platform::ResolvePath(storage.Folder + "/" + platform::SlashPath(tail));
}

// Runs one loading step; keeps the first failure for the caller.
template <class F>
void Attempt(std::optional<platform::LoadError>& first, F&& step) {
  // LoadError is caught before std::exception, so it is kept unchanged. Other std::exceptions are
  // wrapped in a LoadError. Exceptions of any other type are not caught and end the loading.
  // Failures after the first are only logged.
  try {
    step();
  } catch (const platform::LoadError& e) {
    platform::Log("CATALOGUE", e.what());
    if (!first) first = e;
  } catch (const std::exception& e) {
    platform::Log("CATALOGUE", e.what());
    if (!first) first = platform::LoadError("character catalogue", e.what());
  }
}

}  // namespace

// Entries and WeaponMeshes keep their contents. LoadCatalogue sizes Entries from EntryCount.
void InitStorage(T_Storage& storage) {
  storage.EntryCount = 0;
  storage.WeaponCount = 0;
}

// The storage argument is not used. Loop mode is set before the switch, so the animation switched
// to loops.
void AddActorAnimation(T_Storage&, platform::Actor& actor, int index, const std::string& file) {
  actor.AddAnimation(file);
  // Always the given index, not the one just added: with index 1 it is the
  // first animation that keeps its root in place.
  actor.MakeSkeletalTranslationStatic(index);
  actor.player.mode = platform::AnimationMode::Loop;
  actor.SwitchToAnimation(index);
}

// The sample is added to the library for later playing. LoadCatalogue discards the returned
// pointer.
platform::SoundSample* AddWeaponSound(T_Storage& storage) {
  if (!storage.SoundLibrary) return nullptr;
  return &storage.SoundLibrary->AddFile("Sounds\\Weapons\\Pistol-01.wav");
}

// A missing parent throws at once, before any entry exists. File failures are deferred until all
// rows are done. Progress advances twelve times: once per kind, then once for the weapon.
void LoadCatalogue(T_Storage& storage) {
  if (!storage.ActorParent) throw platform::LoadError("character catalogue", "no scene object to hold the meshes");
  std::optional<platform::LoadError> first;
  AddWeaponSound(storage);

  for (int i = 0; i < KIND_COUNT; ++i) {
    const T_Kind_Row& row = KindTable[i];
    GameHost.StepLoadingProgress(1);
    // The count grows first and Entries is resized to match, so back() is this kind's entry, with
    // Kind equal to its index plus 1.
    storage.EntryCount += 1;
    storage.Entries.resize(static_cast<size_t>(storage.EntryCount));
    T_Actors_Storage_X& entry = storage.Entries.back();
    entry.Name = "BOT";
    entry.Kind = i + 1;
    entry.Health = row.Health;
    entry.WalkAccel = row.WalkAccel;
    // The actor is made outside Attempt, so a kind whose files fail still has an invisible actor,
    // named "Kind1" to "Kind11".
    platform::Actor& actor = storage.ActorParent->AddChild<platform::Actor>(std::string("Kind") + std::to_string(i + 1));
    entry.Actor = &actor;
    actor.SetVisible(false);
    // Set here so a kind whose loading throws still has the interval. It is set again after
    // loading.
    actor.player.interval = 50;
    Attempt(first, [&] {
      // The mesh and animation names are bare file names, given while the kind's folder is the
      // current folder.
      platform::SetCurrentFolder(Under(storage, row.Folder));
      entry.Folder = platform::CurrentFolder().string();
      // Only kind 1 has GameMaterials set. The other kinds keep the actor's own materials.
      if (row.GameMaterials) actor.materials = storage.MaterialLibrary;
      // Its pictures are decoded when first drawn, long after the loading.
      if (row.GameMaterials && storage.MaterialLibrary) storage.MaterialLibrary->AddTextureFolder(entry.Folder);
      actor.LoadMesh(row.Mesh);
      actor.reference = platform::ActorReference::Skeleton;
      actor.autoCentering = true;  // takes effect on a later load, as the mesh is already in
      actor.player.mode = platform::AnimationMode::Loop;
      // Every file is added with index 1, so each call switches back to animation 1 and makes it
      // static again.
      for (const char* file : KindAnimations) AddActorAnimation(storage, actor, 1, file);
      actor.player.interval = 50;
      // The flag is only ever set, never cleared. Kinds 3 to 11 set it.
      if (row.InvertNormals) actor.normalsInverted = true;
    });
    // Restored after every row, whether or not the step threw, so the next row and the weapon
    // start from the game folder.
    platform::SetCurrentFolder(storage.Folder);
  }

  GameHost.StepLoadingProgress(1);
  // Counted and added before its files load, so WeaponMeshes[0] exists even when the pistol mesh
  // fails.
  storage.WeaponCount += 1;
  platform::Actor& weapon = storage.ActorParent->AddChild<platform::Actor>("BotWeapon");
  storage.WeaponMeshes.push_back(&weapon);
  weapon.SetVisible(false);
  Attempt(first, [&] {
    platform::SetCurrentFolder(Under(storage, kWeaponFolder));
    weapon.materials = storage.MaterialLibrary;
    if (storage.MaterialLibrary) storage.MaterialLibrary->AddTextureFolder(platform::CurrentFolder().string());
    weapon.LoadMesh(kWeaponMesh);
  });
  platform::SetCurrentFolder(storage.Folder);

  // The summary is logged only when nothing failed.
  if (first) throw *first;
  platform::Log("CATALOGUE", std::to_string(storage.EntryCount) + " kinds, " + std::to_string(storage.WeaponCount) +
                                 " weapon mesh" + (storage.WeaponCount == 1 ? "" : "es"));
}

// Bare names, so they are deleted from whatever folder is current.
void DeleteMenuFiles() {
  for (const char* f : {"GameOver.Menu_Save", "M_Patch.Game", "Menu_BY.Menu_Save", "Menu_test.Menu_Save",
                        "Menu_Авторы.Menu_Save", "Menu_ВЫХОД.Menu_Save", "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save",
                        "Menu_ГРАФИКА.Menu_Save", "Menu_ЗАГРУЗКА.Menu_Save", "Menu_ЗВУКИ.Menu_Save",
                        "Menu_НАСТРОЙКИ.Menu_Save", "Menu_УПРАВЛЕНИЕ.Menu_Save"})
    platform::DeleteFileIfPresent(f);
}

void DeleteModelFiles(T_Storage& storage) {
  auto clean = [&](const std::string& folder, const char* mesh) {
    std::error_code ec;
    const platform::fs::path dir = Under(storage, folder);
    // A folder that is not there is skipped: the names below must never hit
    // files of another folder.
    if (!platform::fs::is_directory(dir, ec)) return;
    // Every name in kModelFiles is tried in every folder, whether or not that kind uses it.
    const std::string base = dir.string() + "/";
    platform::DeleteFileIfPresent(base + mesh);
    for (const char* f : kModelFiles) platform::DeleteFileIfPresent(base + f);
  };
  for (const T_Kind_Row& row : KindTable) clean(row.Folder, row.Mesh);
  clean(HeroFolder, HeroMesh);
  // Errors here are only logged. With an empty Folder the current folder is left as it is.
  if (!storage.Folder.empty()) {
    try {
      platform::SetCurrentFolder(storage.Folder);
    } catch (const std::exception& e) {
      platform::Log("CATALOGUE", e.what());
    }
  }
}
