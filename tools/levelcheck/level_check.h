// The level check: can a level be finished on foot from its start, and is
// every script point sound? Works on the level's triangles and points as the
// game loaded them.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "level_read.h"

struct CheckedPoint {
  int number = 0;  // slot, from 1
  glm::vec3 at{0.0f};
  float radius = 0;
  std::string action;
  std::string model;
  bool modelFound = true;
};

struct LevelReport {
  std::vector<std::string> facts;     // start point, keys, points
  std::vector<std::string> problems;  // each makes the level fail
  std::vector<std::string> warnings;  // worth a look, but the level can be finished
};

// The hero's body centre stands this high above the floor.
constexpr float kBodyHeight = 100.0f;

// script names the points' file in the problems ("<script> line 3 «...»").
// An exit must lead to a level of the game's asset list (Engine.Assets), as
// the game's exit does.
LevelReport CheckLevel(const LevelMesh& mesh, const std::vector<CheckedPoint>& points, const std::string& script,
                       float cell = 50.0f);
