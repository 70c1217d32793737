// Script points. (Reading and triggering come with the level-script work.)
#include "scripts/script_points.h"

#include "platform/core/log.h"

std::array<T_Script_point, 1000> ScriptPoints;
int PointCount = 0;

void LoadScriptFile(std::string_view file) { platform::Log("SCRIPT", "level script " + std::string(file) + " not read yet"); }
void UpdateScriptPoints(float) {}
