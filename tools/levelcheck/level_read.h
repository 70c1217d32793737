// A level scene read straight from its 3DS file into the game's
// world frame (centred on the barycentre, stood upright).
#pragma once
#include <filesystem>

#include "platform/geom/walk_grid.h"

// The tools and their tests speak of the walk grid's names plainly.
using platform::FloorBelow;
using platform::InsideSolid;
using platform::kHeadroom;
using platform::kStepHeight;
using platform::LevelMesh;
using platform::SurfacesAt;
using platform::WalkGrid;

// Reads the file as the game does: its 3DS reader, centred on the vertex
// average, then turned so that file +Z is world +Y (world = x, z, -y).
LevelMesh ReadLevel(const std::filesystem::path& file);
