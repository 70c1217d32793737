// Unpacking the game's data archives with the external archiver (7-Zip).
// The password goes to the archiver's standard input, never on its command
// line. An archive is unpacked into a scratch folder first and moved into
// place only when the archiver succeeded, so a wrong password, a broken or
// a missing archive leave nothing behind.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Starts program with args in workFolder, feeds it input, waits for it.
// Returns whether it was started; the exit code goes to exitCode when given.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& workFolder, const std::optional<std::string>& input = std::nullopt,
                int* exitCode = nullptr);

// The archiver for archives in folder: the setting, else 7zz or 7z in the
// folder, else 7zz or 7z on PATH. Empty when there is none.
std::filesystem::path FindArchiver(const std::filesystem::path& folder);

// Unpacks archiveName lying in folder into folder; true on success. Failures
// are logged and leave the folder as it was.
// beforeMove, when given, runs once the archiver succeeded, with the scratch
// folder holding the unpacked files, just before they are moved into place.
bool UnpackArchive(const std::filesystem::path& folder, const std::string& archiveName,
                   const std::function<void(const std::filesystem::path&)>& beforeMove = {});

// "1-Game-1.7z" in folder (given without a closing separator).
void UnpackGameArchive(const std::string& folder,
                       const std::function<void(const std::filesystem::path&)>& beforeMove = {});
// "Players.7z" in folder (given with its closing separator, "...\Models\").
void UnpackPlayersArchive(const std::string& folder);
// For "Levels\1\" (relative to the current folder): "1.7z" in "Levels\",
// unpacked there. The current folder is the same afterwards.
void UnpackLevelArchive(const std::string& levelFolder);
