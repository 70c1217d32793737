// The game's own archives: their names, where they lie, and which of their
// members the game keeps.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/unpack.h"


// What the game reads from its archives, by the kind of file (its extension,
// in any case) and where it lies:
// - the main archive: menu pages (*.Menu_Save) and the asset list
//   (M_Patch.Game) at its top, pictures and sounds anywhere;
// - a level's archive: the level's folder only (its last name, "1" for
//   "Levels\1\"), and in it scenes and models (.3ds, .smd), scripts
//   (.Script) and pictures;
// - the characters' archive: the folder Players only, and in it models and
//   pictures.
// Pictures: .jpg, .jpeg, .png, .bmp, .tga; sounds: .wav, .ogg, .flac.
bool GameArchiveMember(const std::filesystem::path& member);
platform::MemberRule LevelArchiveMembers(const std::string& levelFolder);
bool PlayersArchiveMember(const std::filesystem::path& member);

// "1-Game-1.7z" in folder (given without a closing separator).
void UnpackGameArchive(const std::string& folder,
                       const std::function<void(const std::filesystem::path&)>& beforeMove = {});
// "Players.7z" in folder (given with its closing separator, "...\Models\").
void UnpackPlayersArchive(const std::string& folder);
// The archive of a level folder: "Levels\1\" gives "./Levels/1.7z"
// (relative to the current folder).
std::filesystem::path LevelArchive(const std::string& levelFolder);
// For "Levels\1\" (relative to the current folder): "1.7z" in "Levels\",
// unpacked there; true on success. The current folder is the same
// afterwards. temporary as for UnpackArchive.
bool UnpackLevelArchive(const std::string& levelFolder, platform::UnpackedFiles* temporary = nullptr);
