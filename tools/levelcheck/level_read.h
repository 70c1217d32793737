// A level scene read straight from its 3DS file into the game's
// world frame (centred on the barycentre, stood upright).
#pragma once
#include <filesystem>

#include "walk_grid.h"

// Reads the file as the game does: its 3DS reader, centred on the vertex
// average, then turned so that file +Z is world +Y (world = x, z, -y).
LevelMesh ReadLevel(const std::filesystem::path& file);
