// Renaming materials inside 3DS file bytes (assimp's exporter writes every
// material as "<name>_<index>"; the game looks materials up by their names).
#pragma once
#include <string>
#include <vector>

namespace platform {

// Returns the file with every material name (in material definitions and in
// the faces' material groups) written as names[i] instead of "<names[i]>_<i>".
// Names that do not follow that pattern are left alone. Throws
// std::runtime_error when the bytes are not a 3DS chunk tree.
std::string RestoreMaterialNames3ds(const std::string& file, const std::vector<std::string>& names);

}  // namespace platform
