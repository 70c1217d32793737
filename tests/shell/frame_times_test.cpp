// The exit summary of the frame rate: averages, the 95 % mark and the worst
// frame from a few frame times, and frames that cannot count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/frame_times.h"

namespace {

struct Frame {
  double work, wall;
};

TEST(FrameTimes, SummaryGivesAverageShareAndWorst) {
  struct Case {
    std::vector<Frame> frames;
    std::string summary;
  } cases[] = {
      // 60 frames a second, each worked 10 ms and waited the rest.
      {std::vector<Frame>(60, {0.010, 1.0 / 60}),
       "60.0 average over 1.0 s; frame time 10.0 ms average, 95% within 10 ms, worst 10.0 ms (60 frames)"},
      // One long frame among fast ones shows as the worst but not in the 95 % mark.
      {[] {
         std::vector<Frame> f(39, {0.020, 0.020});
         f.push_back({0.400, 0.400});
         return f;
       }(),
       "33.9 average over 1.2 s; frame time 29.5 ms average, 95% within 21 ms, worst 400.0 ms (40 frames)"},
      // A frame longer than the table still counts.
      {{{2.5, 2.5}}, "0.4 average over 2.5 s; frame time 2500.0 ms average, 95% within 2500 ms, worst 2500.0 ms (1 frames)"},
      {{}, "no frame of play was drawn"},
      // A clock that went back or a NaN is no frame.
      {{{-0.01, 0.01}, {0.01, std::nan("")}}, "no frame of play was drawn"},
  };
  for (const Case& c : cases) {
    T_Frame_Times t;
    for (const Frame& f : c.frames) AddFrameTime(t, f.work, f.wall);
    EXPECT_EQ(FrameTimeSummary(t), c.summary);
  }
}

}  // namespace
