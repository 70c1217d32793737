/*
 * Turns the F9 and F10 keys into toggles for the script editor and the test window, and pauses the
 * game while either is open. StepToolKeys changes the open flags from the keys; SyncToolPause
 * compares them with Holding and acts only when the two differ.
 */
#include "editors/tool_windows.h"

#include "commands/commands.h"
#include "engine/level_loading.h"
#include "engine/engine.h"
#include "platform/scene/cadencer.h"
#include "platform/window/input.h"

bool AnyToolOpen(const T_ToolWindows& t) { return t.EditorOpen || t.TestOpen; }

bool LevelInPlay(const T_GameEngine_01& engine, bool gameReady) {
  return gameReady && !engine.Menu.Active && !LastLoadLevel.LevelFolder.empty() && engine.Hero.Body;
}

void StepToolKeys(T_ToolWindows& t, bool levelInPlay) {
  using platform::Key;
  const bool f9 = platform::KeyHeld(Key::F9), f10 = platform::KeyHeld(Key::F10);
  // A press is a frame where the key is down but was up the frame before, so holding F9 toggles
  // only once.
  const bool press9 = f9 && !t.F9Held, press10 = f10 && !t.F10Held;
  // The held state is stored before the early return, so a key already held when a level comes
  // into play is not taken as a press.
  t.F9Held = f9;
  t.F10Held = f10;
  if (!levelInPlay) {
    t.EditorOpen = t.TestOpen = t.InstructionOpen = false;
    return;
  }
  if (press9) {
    t.EditorOpen = !t.EditorOpen;
    if (t.EditorOpen) {
      t.Editor.Message.clear();
    } else {
      t.InstructionOpen = false;
    }
  }
  if (press10) {
    t.TestOpen = !t.TestOpen;
    if (t.TestOpen) {
      t.Test.Message.clear();
      DefaultTestWindow(t.Test);
    }
  }
}

void SyncToolPause(T_ToolWindows& t, T_GameEngine_01& engine, platform::Cadencer& cadencer,
                   const std::function<void(bool)>& freeMouse) {
  const bool open = AnyToolOpen(t);
  // Acting only on a change keeps SavedPaused from being overwritten with the pause the tools set
  // themselves.
  if (open == t.Holding) return;
  if (open) {
    t.SavedPaused = engine.Paused;
    t.SavedCadencer = cadencer.Enabled();
    engine.Paused = true;
    cadencer.SetEnabled(false);
  } else {
    engine.Paused = t.SavedPaused;
    // Re-enabling starts the cadencer's clock afresh: the time spent in the
    // tools is not handed to the game as one long frame.
    cadencer.SetEnabled(t.SavedCadencer);
  }
  if (freeMouse) freeMouse(open);
  t.Holding = open;
}
