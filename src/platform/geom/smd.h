// Reading Valve SMD files (version 1, plain text): a reference file gives a
// skinned mesh with its skeleton and pose, an animation file a clip.
#pragma once
#include <string_view>

#include "platform/geom/skeleton.h"

namespace platform {

// A reference SMD: nodes, skeleton frames and triangles. Throws LoadError
// naming the file (and the line, for malformed text). Path via ResolvePath.
SkinnedMesh LoadSmdMesh(std::string_view path);

// An animation SMD: nodes and skeleton frames (triangles, if any, are
// ignored). The clip is named after the file name cut before its first ".".
// Its tracks follow the file's own nodes: fit it to a mesh's skeleton with
// FitClipToSkeleton.
AnimationClip LoadSmdAnimation(std::string_view path);

}  // namespace platform
