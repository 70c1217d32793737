// Input scripts: the player's input frame by frame, played back in headless
// runs and recorded from windowed play.
//
//   # comment
//   <frame> down <key>      key names as in the Key enum: W, F5, Escape, Shift, MouseLeft...
//   <frame> up <key>
//   <frame> tap <key>       down on this frame, up on the next
//   <frame> char <c>        the key that types character c in the active layout ("ц", "w", "~")
//   <frame> charup <c>
//   <frame> move <dx> <dy>  relative mouse motion in pixels
//   <frame> click           MouseLeft down on this frame, up on the next
#pragma once
#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/input.h"

// Larger numbers are refused as bad lines: a frame two years away at 50
// frames a second (where long has 32 bits, as on Windows, its own limit,
// a year and four months), a motion of a million pixels.
inline constexpr long kMaxInputFrame =
    static_cast<long>(std::min<long long>(3'000'000'000LL, std::numeric_limits<long>::max()));
inline constexpr long long kMaxInputMotion = 1'000'000;

struct T_InputScript {
  std::map<long, std::vector<platform::InputEvent>> Frames;
};

// Throws platform::LoadError naming the file and the line on a bad line.
T_InputScript LoadInputScript(std::string_view file);
T_InputScript ParseInputScript(const std::vector<std::string>& lines, std::string_view name);
// Feeds the events of one frame to the input state.
void PlayInputFrame(const T_InputScript& script, long frame);

// Records what changed since the last frame (keys and cursor motion).
class InputRecorder {
 public:
  explicit InputRecorder(std::string file) : file_(std::move(file)) {}
  // Call after the window's events were read, before the game's frame.
  void Capture(long frame);
  // Call after the game's frame: the game may have moved the cursor.
  void AfterFrame();
  void Save() const;

 private:
  std::string file_;
  std::vector<std::string> lines_;
  std::vector<bool> held_;
  int last_x_ = 0, last_y_ = 0;
  bool started_ = false;
};
