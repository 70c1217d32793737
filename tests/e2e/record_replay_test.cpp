// What a player does can be recorded as an input script and replayed headless
// to the same end.
#include <gtest/gtest.h>

#include "e2e_support.h"

// The first run plays the hand-written script and writes every input it receives to the recording;
// the second run is fed only that recording, with no script of its own.
TEST(RecordReplay, ARecordedPlayReplaysToTheSameState) {
  const auto folder = e2e::FreshGameFolder("record");
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto recording = folder / "recorded.txt";
  // Each line is a frame number, an action and its arguments; the last event is at frame 240, so
  // all of them land inside the 260 frames both runs last.
  const std::vector<std::string> play{"60 char w", "90 move 120 -20", "100 down Shift", "130 up Shift",
                                      "140 charup w", "150 down MouseLeft", "190 up MouseLeft", "200 char 2",
                                      "203 charup 2", "210 down MouseLeft", "240 up MouseLeft"};
  const auto first = e2e::RunHeadless(folder, {"--frames", "260", "--record", recording.string()}, play);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_TRUE(std::filesystem::exists(recording));

  // The console is written again so that the replay starts from the same start command as the
  // first run, whatever the first run left in the file.
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto again = e2e::RunHeadless(folder, {"--frames", "260", "--input", recording.string()});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  // Only these six STATE values are compared, and each must match exactly as text.
  for (const char* key : {"hero", "look", "weapon", "ammo", "health", "hit"})
    EXPECT_EQ(again.State(key), first.State(key)) << key << "\n" << first.output << "\n" << again.output;
}
