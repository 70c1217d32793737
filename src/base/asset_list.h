// The asset list "M_Patch.Game": level, music and voice names with their paths.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum T_TYPE_patch : std::uint8_t { TP_LEVELS = 0, TP_MUSICS = 1, TP_SOUNDS = 2 };

struct T_GAME_PATCH {
  int Count = 0;  // next free slot; slot 0 is never used
  std::vector<T_TYPE_patch> Kinds;
  std::vector<std::string> Names;
  std::vector<std::string> Paths;
};

// Reads the list; a failure shows the box "Ошибки!!!" and keeps what was read.
void LoadAssetList(T_GAME_PATCH& list, std::string_view fileName);
// The path of the last entry named exactly name; empty when it is not listed.
std::string FindAsset(const T_GAME_PATCH& list, std::string_view name);
// "Levels\1\Level.3DS" -> "Levels\1\"; empty without a "\".
std::string AssetFolder(std::string_view path);
// "Levels\1\Level.3DS" -> "Level.3DS"; the whole text without a "\".
std::string AssetFileName(std::string_view path);
