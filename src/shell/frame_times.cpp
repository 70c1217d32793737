// The exit summary of a windowed run's frame times.
#include "shell/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void AddFrameTime(T_Frame_Times& t, double work, double wall) {
  if (!(work >= 0) || !(wall >= 0)) return;  // NaN or a clock that went back
  ++t.Frames;
  t.WorkSeconds += work;
  t.WallSeconds += std::max(wall, work);
  t.Worst = std::max(t.Worst, work);
  const double ms = std::floor(work * 1000.0);
  const auto slot = static_cast<std::size_t>(std::min(ms, static_cast<double>(t.PerMs.size() - 1)));
  ++t.PerMs[slot];
}

double FrameTimeWithin(const T_Frame_Times& t, double share) {
  if (t.Frames == 0) return 0;
  const double wanted = std::ceil(share * static_cast<double>(t.Frames));
  long seen = 0;
  for (std::size_t ms = 0; ms < t.PerMs.size(); ++ms) {
    seen += t.PerMs[ms];
    // A frame in slot ms took less than ms + 1 milliseconds; the last slot has no bound.
    if (static_cast<double>(seen) >= wanted) return ms + 1 < t.PerMs.size() ? static_cast<double>(ms + 1) : t.Worst * 1000.0;
  }
  return t.Worst * 1000.0;
}

std::string FrameTimeSummary(const T_Frame_Times& t) {
  if (t.Frames == 0 || t.WallSeconds <= 0) return "no frame of play was drawn";
  char line[200];
  const double within = std::min(FrameTimeWithin(t, 0.95), std::ceil(t.Worst * 1000.0));
  std::snprintf(line, sizeof line,
                "%.1f average over %.1f s; frame time %.1f ms average, 95%% within %.0f ms, worst %.1f ms (%ld frames)",
                static_cast<double>(t.Frames) / t.WallSeconds, t.WallSeconds, 1000.0 * t.WorkSeconds / static_cast<double>(t.Frames),
                within, 1000.0 * t.Worst, t.Frames);
  return line;
}
