// The catalogue of character kinds: one invisible master mesh per bot kind and
// the bots' weapon mesh, loaded from the unpacked character archive; and the
// clean-up of unpacked menu and character files.
#pragma once
#include <string>
#include <vector>

namespace platform {
class MaterialLibrary;
class SoundLibrary;
struct SoundSample;
class Node;
class Actor;
}  // namespace platform

// One bot kind.
struct T_Actors_Storage_X {
  std::string Folder;  // the kind's folder as the system reports it (absolute)
  std::string Name;    // always "BOT"
  int Kind = 0;        // 1 to 11: the entry's position plus 1
  int Health = 0;
  float WalkAccel = 0;
  platform::Actor* Actor = nullptr;  // invisible master, owned by the scene
};

struct T_Storage {
  std::string Folder;  // the game folder, no closing separator
  platform::MaterialLibrary* MaterialLibrary = nullptr;
  platform::MaterialLibrary* LightmapLibrary = nullptr;
  platform::SoundLibrary* SoundLibrary = nullptr;
  platform::Node* ActorParent = nullptr;  // Link_wForm: every catalogue mesh is its child
  int EntryCount = 0;
  int WeaponCount = 0;
  std::vector<T_Actors_Storage_X> Entries;
  std::vector<platform::Actor*> WeaponMeshes;  // 0: the pistol
};

// A row of the kinds table.
struct T_Kind_Row {
  const char* Folder;  // under the game folder, Windows style
  const char* Mesh;
  int Health;
  float WalkAccel;
  bool InvertNormals;
  bool GameMaterials;  // takes its materials from the catalogue's library
};

constexpr int KIND_COUNT = 11;
extern const T_Kind_Row KindTable[KIND_COUNT];
// The animation files of every kind, appended in this order (indexes 1 to 4).
extern const char* const KindAnimations[4];
// The hero's folder and mesh: not in the catalogue, but cleaned with it.
extern const char* const HeroFolder;
extern const char* const HeroMesh;

// Sets the counts to 0; the rest is left alone.
void InitStorage(T_Storage& storage);
// Appends the eleven kinds and the bot weapon mesh. Every kind gets its entry
// even when its files fail to load (its mesh is then empty, so proxies draw
// nothing); the first failure is thrown as a LoadError once all are done.
// The current folder is the game folder afterwards.
void LoadCatalogue(T_Storage& storage);
void AddActorAnimation(T_Storage& storage, platform::Actor& actor, int index, const std::string& file);
// "Sounds\Weapons\Pistol-01.wav" as one more sample; null without a library.
platform::SoundSample* AddWeaponSound(T_Storage& storage);
// Deletes the menu pages and the asset list of the previous run from the
// current folder; missing files are fine.
void DeleteMenuFiles();
// Deletes the unpacked character meshes and animations (the hero's too).
// Never fails; the current folder is the game folder afterwards.
void DeleteModelFiles(T_Storage& storage);
