// The answers of the commands' floor and those below it to the game host.
#include "base/host.h"
#include "characters/wounds.h"
#include "commands/commands.h"
#include "commands/script_actions.h"
#include "engine/engine.h"
#include "scripts/script_points.h"

// Fills the game host's slots so that lower floors reach the commands and script points through
// them; each lambda names the global Engine, so it acts on whatever Engine holds when it is
// called.
void ConnectGameHost() {
  GameHost.RunCommand = RunCommand;
  GameHost.HandOver = HandOver;
  GameHost.RunScriptAction = [](std::string_view action, int point) { return RunScriptAction(Engine, action, point); };
  GameHost.DropScriptPoint = [](const glm::vec4& at, const std::string& action, const std::string& model,
                                float recharge, float radius, float size) {
    return DropScriptPoint(Engine, at, action, model, recharge, radius, size);
  };
  GameHost.Burst = [](int shotKind, double damage, const glm::vec3& at, std::string_view owner) {
    // A shot kind that BurstKind does not know deals no blast damage at all.
    if (const T_Burst_Kind* kind = BurstKind(shotKind)) DealBlastDamage(Engine, *kind, damage, at, owner);
  };
}
