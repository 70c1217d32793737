// The game's state in named globals, put back as a fresh start of the program
// has it: for tests and benchmarks that run one game after another in a
// process.
#pragma once

// Resets, in this order (the script table and the shots, which point into
// the level's scene, before the engine that holds the level):
//   scripts     ScriptPoints (every slot emptied, as a new table; no scene
//               object is touched), PointCount, ModelStore, ScriptLoadProblem
//   shots       BulletPool, DebrisPool, LastHitPoint (0, 0, 0, 1), CharacterHits
//   characters  BotVoices, MouseLookState
//   engine      Engine, LastLoadLevel
//   ui          MenuMouse, WindowSizeChoices (the usual sizes), the settings
//               pages' input (no key awaited or taken)
//   commands    LastLevelLoad, CommandHost
//   base        ObjectSoundLibrary, PlayerSettings (the defaults)
// Scene objects the records point to are neither hidden nor freed: they
// belong to their scene, which the caller destroys after this. What the
// engine owns itself (the walk grid, the hero's weapon materials) is freed.
//
// Not reset: the shell's globals (Form1, GameReady, the water and ripple
// timers, AfterFrameHook, RedrawNow; the shell's tests reset them), the
// editors' state, state kept inside a file of the game (the music state, the
// settings file's saved copy and revision counter), the game host (connected
// once, as the game's start connects it), and the platform's (clock, keys,
// dialog policy, log sink, random generator).
void ResetGameState();
