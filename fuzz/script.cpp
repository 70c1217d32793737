// Level scripts: one script point a line, nine fields closed by "|".
#include "fuzz_support.h"
#include "engine/engine.h"
#include "scripts/script_points.h"

// No logging and dialogs answered at once, so a bad script never waits for input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("Levels.Script", data, size);
  LoadScriptFile(Engine, path);
  // Slot 0 is skipped; points are numbered from 1 to PointCount.
  for (int i = 1; i <= PointCount; ++i) {
    const std::string& action = ScriptPoints[static_cast<size_t>(i)].Action;
    (void)ActionVerb(action);
    (void)BotKindValid(action);
    // Fields 0 to 4 are read for each action, whatever the number of fields it holds.
    for (int n = 0; n <= 4; ++n) (void)ActionField(action, n);
  }
  return 0;
}
