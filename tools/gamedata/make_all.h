// The whole demo game folder, in the order its parts depend on each other.
#pragma once
#include <filesystem>

namespace gamedata {

// Makes the game folder at outDir (created when absent). A file that fails
// ends the run with an error naming it; what was written stays whole.
void MakeGameFolder(const std::filesystem::path& outDir);

}  // namespace gamedata
