// Script points. (Reading and triggering come with the level-script work.)
#include "scripts/script_points.h"

#include "platform/core/log.h"
#include "shell/fields.h"

std::array<T_Script_point, SCRIPT_SLOTS> ScriptPoints;
int PointCount = 0;
T_Script_point_Storage ModelStore;

bool LoadScriptFile(std::string_view file) {
  platform::Log("SCRIPT", "level script " + std::string(file) + " not read yet");
  return false;
}
int AddScriptPoint(const glm::vec4&, const std::string&, const std::string&, float, float, float) { return 0; }
platform::Actor* ModelFor(const std::string&) { return nullptr; }
void UpdateScriptPoints(float) {}
void ProcessScriptPoint(T_Script_point&, int, float) {}
void ClearScriptPoints() { PointCount = 0; }
std::string ActionVerb(std::string_view action) { return GetFieldBy(action, 1, '>'); }
std::string ActionArgument(std::string_view action) { return GetFieldBy(action, 2, '>'); }
