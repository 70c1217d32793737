// Frame playback shared by actors and their proxies: a range of frames in the
// actor's frame list, a mode and an interval in milliseconds per frame.
#pragma once

namespace platform {

enum class AnimationMode {
  None,          // the frame stays where it is
  Loop,          // start..end, then start again
  LoopBackward,  // end..start, then end again
  PlayOnce,      // start..end, then stays on end
};

struct AnimationPlayer {
  int currentFrame = 0;
  int startFrame = 0;
  int endFrame = 0;
  AnimationMode mode = AnimationMode::Loop;
  int interval = 100;  // ms per frame; 0 or less stops the playback
  double pendingMs = 0.0;  // time not yet spent on a whole frame

  // Moves on by as many whole frames as dt (seconds) holds; true if the
  // frame changed.
  bool Advance(double dt);
  // One frame in the mode's sense.
  void Step();
  // Jumps to a range, starting on its first frame (its last when looping
  // backward) with no time pending.
  void SetRange(int start, int end);
};

}  // namespace platform
