// Renaming materials inside 3DS file bytes (assimp's exporter writes every
// material as "<name>_<index>"; the game looks materials up by their names).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Returns the file with every material name (in material definitions and in
// the faces' material groups) written as names[i] instead of "<names[i]>_<i>".
// Names that do not follow that pattern are left alone. Throws
// std::runtime_error when the bytes are not a 3DS chunk tree.
std::string RestoreMaterialNames3ds(const std::string& file, const std::vector<std::string>& names);

// The most object nodes a keyframer may hold: the importer places them by
// recursion, one level for each parent, and a chain of some tens of
// thousands overflows its stack.
inline constexpr int kMax3dsKeyframerNodes = 8192;
// The most vertices and faces of a whole scene: a level of the game has some
// tens of thousands of faces; a million takes seconds and hundreds of
// megabytes to load and would crawl on the software rasterizer.
inline constexpr std::uint64_t kMax3dsVertices = 1'000'000;
inline constexpr std::uint64_t kMax3dsFaces = 500'000;

// Checks the counts the importer reserves memory for before reading the items
// (the keyframer's key tracks: position, rotation, scale, roll and the
// others, 32-bit key counts)
// against the bytes their chunks hold, and the number of keyframer nodes
// against kMax3dsKeyframerNodes, and the scene's vertex and face counts
// against kMax3dsVertices and kMax3dsFaces. Throws std::runtime_error saying which
// chunk, where, on the first count that cannot fit.
void Check3dsCounts(const std::string& file);

}  // namespace platform
