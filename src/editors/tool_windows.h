// The level designer's tool windows over the running game: F9 toggles the
// script editor, F10 the test window, only while a level is in play. While
// one is open the game stands still (cadencer off, engine paused) and the
// mouse is free; closing the last one puts back exactly what was there.
#pragma once
#include <functional>

#include "editors/script_editor.h"
#include "editors/test_window.h"

namespace platform {
class Cadencer;
}
struct T_GameEngine_01;

struct T_ToolWindows {
  bool EditorOpen = false;
  bool TestOpen = false;
  bool InstructionOpen = false;
  T_ScriptEditor Editor;
  T_TestWindow Test;

  // Held state of F9 / F10 last frame: a press toggles once.
  bool F9Held = false, F10Held = false;
  // What the game had when the tools paused it.
  bool Holding = false;
  bool SavedPaused = false, SavedCadencer = true;
};

bool AnyToolOpen(const T_ToolWindows& tools);
// Whether a level is in play (the tools open only then); gameReady: the
// main window has finished its start.
bool LevelInPlay(const T_GameEngine_01& engine, bool gameReady);
// Reads F9 and F10 once a frame and opens or closes the windows. Closes them
// all when the level is no longer in play.
void StepToolKeys(T_ToolWindows& tools, bool levelInPlay);
// Pauses the game when a tool has opened, gives it back when all have closed.
// freeMouse (may be empty) frees or grabs the system cursor.
void SyncToolPause(T_ToolWindows& tools, T_GameEngine_01& engine, platform::Cadencer& cadencer,
                   const std::function<void(bool)>& freeMouse);

// Draws the open tool windows (ImGui, between NewFrame and Render); in
// tool_windows_ui.cpp.
void DrawToolWindows(T_ToolWindows& tools, T_GameEngine_01& engine);
