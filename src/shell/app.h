// The program: options, the window or the headless run, and the frame loop.
//
// Options (besides the settings of platform/core/settings.h):
//   --headless              no window, no GL, no audio device
//   --frames N              stop after N frames
//   --fixed-dt S            every frame lasts S seconds of virtual time
//   --seed N                fixed random seed (reseeding included)
//   --input FILE            play an input script (see input_script.h)
//   --record FILE           write the player's input as an input script
//   --answer-dialogs ok|cancel  answer message boxes without showing them
//   --layout us|ru          the keyboard layout of a headless run
//   --window WxH            a window of that size instead of the full screen
//   --screenshot N:FILE     save frame N as a PNG (may be repeated)
//   --log FILE              also write the log to FILE
//   --settings-dir DIR      the player's settings folder (see player_settings.h)
//   --set KEY=VALUE         a setting for this run only (may be repeated)
// Exit codes: 0 the game is over, 3 start again (a level was chosen), 2 bad options.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Renderer;
}

constexpr int kExitGameOver = 0;
constexpr int kExitBadOptions = 2;
constexpr int kExitRestart = 3;

// What a run keeps from frame to frame: the options, the window, the
// renderer, the sound, the tool windows, the frame limiter (app.cpp).
struct T_GameRunParts;

// One run of the game, owned by the caller. One run at a time: the game's
// state is global.
struct T_GameRun {
  long Frame = 0;                // frames run to their end: the number of the next one
  int ExitCode = kExitGameOver;  // the program's exit code, once the run is closed
  std::unique_ptr<T_GameRunParts> Parts;  // none while the run is not open

  T_GameRun();
  T_GameRun(const T_GameRun&) = delete;
  T_GameRun& operator=(const T_GameRun&) = delete;
  ~T_GameRun();
};

// Reads the options and the settings, opens the window, the renderer and the
// sound (none headless) and makes the main window. False when the run cannot
// start: ExitCode says why (bad options, no window) and nothing is left open.
bool OpenGame(T_GameRun& run, std::vector<std::string> args);
// One frame: events or the input script, window timers, the cadencer with the
// per-frame handler and the scene update, drawing, pacing, screenshots.
// Whether to go on: false once the window was closed, the game ended or
// --frames ran out (and for a run that is not open).
bool StepGame(T_GameRun& run);
// Takes the game down and gives the exit code; on a run that is not open, its
// ExitCode.
int CloseGame(T_GameRun& run);

// The whole run: OpenGame, StepGame while it says to go on, CloseGame.
int RunGame(std::vector<std::string> args);

// Called after every drawn and presented frame of a windowed run, with the
// frame's number (benchmarks measure the game's own loop through it).
extern std::function<void(long frame, platform::Renderer& renderer)> AfterFrameHook;
