// Reading Valve SMD files (version 1, plain text): a reference file gives a
// skinned mesh with its skeleton and pose, an animation file a clip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/geom/skeleton.h"

namespace platform {

// What one SMD file may make the loader hold. Real skeletons have a few dozen
// to a couple of hundred bones and clips a few hundred frames; the demo
// characters have 20 bones and clips of at most 30 frames. A skeleton frame
// keeps every bone, so memory grows as nodes x frames: 2^21 bone transforms
// are 48 MB (128 bones for 16,384 frames). A clip fitted to a mesh is held to
// the same product with the mesh's bone count. Files beyond these are
// refused as damaged; the file size bound (FileKind::Model) and the triangle
// bound keep the text and the triangles read from it in check.
constexpr std::size_t kSmdMaxNodes = 1024;
constexpr std::size_t kSmdMaxBoneTransforms = std::size_t{1} << 21;
// Triangles of one SMD file: a character of the game has some thousands.
constexpr std::size_t kSmdMaxTriangles = 200000;

// A reference SMD: nodes, skeleton frames and triangles. Throws LoadError
// naming the file (and the line, for malformed text; a bare file name gets
// the current folder in front, see NameForMessages). Path via ResolvePath.
SkinnedMesh LoadSmdMesh(std::string_view path);

// An animation SMD: nodes and skeleton frames (triangles, if any, are
// ignored). The clip is named after the file name cut before its first ".".
// Its tracks follow the file's own nodes: fit it to a mesh's skeleton with
// FitClipToSkeleton.
AnimationClip LoadSmdAnimation(std::string_view path);

}  // namespace platform
