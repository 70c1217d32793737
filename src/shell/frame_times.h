// Frame times of a windowed run, summed up for the line printed at exit
// (average and worst, so that a player can report the frame rate). Adding a
// frame allocates nothing.
#pragma once
#include <array>
#include <string>

struct T_Frame_Times {
  long Frames = 0;
  double WorkSeconds = 0;   // the frames' own time, without the frame limiter's waits
  double WallSeconds = 0;   // the same with the waits: what the player saw
  double Worst = 0;
  std::array<long, 1001> PerMs{};  // frames by whole milliseconds, the last slot 1000 ms and more
};

// One frame: work is its time without the limiter's wait, wall with it.
void AddFrameTime(T_Frame_Times& times, double work, double wall);
// The share (0..1) of frames that took at most the returned milliseconds.
double FrameTimeWithin(const T_Frame_Times& times, double share);
// "59.8 average over 52.1 s; frame time 12.3 ms average, 95% within 16 ms,
// worst 48.2 ms (3120 frames)", or a note that no frame was played.
std::string FrameTimeSummary(const T_Frame_Times& times);
