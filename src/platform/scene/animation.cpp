// Frame playback: whole frames per interval, wrapping by mode.
#include "platform/scene/animation.h"

namespace platform {

void AnimationPlayer::Step() {
  switch (mode) {
    case AnimationMode::None:
      break;
    case AnimationMode::Loop:
      currentFrame = (currentFrame >= endFrame || currentFrame < startFrame) ? startFrame : currentFrame + 1;
      break;
    case AnimationMode::LoopBackward:
      currentFrame = (currentFrame <= startFrame || currentFrame > endFrame) ? endFrame : currentFrame - 1;
      break;
    case AnimationMode::PlayOnce:
      if (currentFrame < startFrame) currentFrame = startFrame;
      else if (currentFrame < endFrame) ++currentFrame;
      break;
  }
}

bool AnimationPlayer::Advance(double dt) {
  if (interval <= 0 || mode == AnimationMode::None || dt <= 0.0) return false;
  pendingMs += dt * 1000.0;
  const int before = currentFrame;
  long steps = static_cast<long>(pendingMs / interval);
  pendingMs -= static_cast<double>(steps) * interval;
  // A long frame (a loading pause) need not play every pass: a loop comes
  // back to the same frame after a whole range, so keep only the phase.
  const long range = endFrame - startFrame + 1;
  if (steps > range) steps = mode == AnimationMode::PlayOnce ? range : range + steps % range;
  for (long i = 0; i < steps; ++i) Step();
  return currentFrame != before;
}

void AnimationPlayer::SetRange(int start, int end) {
  startFrame = start;
  endFrame = end < start ? start : end;
  currentFrame = mode == AnimationMode::LoopBackward ? endFrame : startFrame;
  pendingMs = 0.0;
}

}  // namespace platform
