// Script points of a level and the level script file.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

struct T_Script_point {
  std::string Action;
  glm::vec4 Position{0.0f};
  bool Active = false;
};

extern std::array<T_Script_point, 1000> ScriptPoints;
extern int PointCount;

void LoadScriptFile(std::string_view file);
void UpdateScriptPoints(float frameTime);
