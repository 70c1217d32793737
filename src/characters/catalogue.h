// The catalogue of character kinds: shared meshes of the bot kinds and the
// bots' weapon meshes, loaded from the character archive.
#pragma once
#include <string>
#include <vector>

namespace platform {
class MaterialLibrary;
class SoundLibrary;
class Node;
class Actor;
class FreeForm;
}  // namespace platform

struct T_Storage_Entry {
  std::string Folder;              // the kind's folder, relative to the game folder
  platform::Actor* Actor = nullptr;  // the kind's shared mesh
  float WalkAccel = 0;
  int Health = 0;
  int Kind = 0;
};

struct T_Storage {
  std::string Folder;  // the game folder
  platform::MaterialLibrary* MaterialLibrary = nullptr;
  platform::MaterialLibrary* LightmapLibrary = nullptr;
  platform::SoundLibrary* SoundLibrary = nullptr;
  platform::Node* ActorParent = nullptr;
  std::vector<T_Storage_Entry> Entries;
  std::vector<platform::FreeForm*> WeaponMeshes;
};

void InitStorage(T_Storage& storage);
void LoadCatalogue(T_Storage& storage);
// Deletes the menu pages and the asset list of the previous run.
void DeleteMenuFiles();
// Deletes the unpacked character files.
void DeleteModelFiles(T_Storage& storage);
