// Sound library lookup rules and emitter state.
#include <gtest/gtest.h>

#include "platform/scene/scene.h"
#include "platform/scene/sound.h"

namespace platform {
namespace {

// Find ignores case, Cyrillic included, and returns the first sample added under a matching name.
// AddFile keeps the whole path as the file and takes the name from after the last backslash or
// slash.
TEST(SoundLibrary, CaseInsensitiveFirstMatchAndFileNames) {
  SoundLibrary lib;
  lib.Add("Pistol-01.wav");  // built in, no file
  lib.Add("RicStone01");
  lib.Add("Скрипт.wav");
  // AddFile returns a reference to the stored sample. Its name repeats a built-in one, so lookups
  // still return the built-in sample, which was added earlier and has an empty file.
  SoundSample& added = lib.AddFile("Sounds\\Weapons\\Pistol-01.wav");
  lib.AddFile("Sounds/Other/AUG-1.WAV");
  lib.AddFile("plain.wav");
  EXPECT_EQ(added.name, "Pistol-01.wav");
  EXPECT_EQ(added.file, "Sounds\\Weapons\\Pistol-01.wav");

  struct Case {
    const char* query;
    const char* name;  // nullptr: not found
    const char* file;
  };
  // The "Pistol-01" row shows that the extension belongs to the name and that a prefix does not
  // match.
  const Case cases[] = {
      {"Pistol-01.wav", "Pistol-01.wav", ""},  // the built-in one comes first
      {"PISTOL-01.WAV", "Pistol-01.wav", ""},
      {"ricstone01", "RicStone01", ""},
      {"СКРИПТ.WAV", "Скрипт.wav", ""},
      {"aug-1.wav", "AUG-1.WAV", "Sounds/Other/AUG-1.WAV"},
      {"plain.wav", "plain.wav", "plain.wav"},
      {"Pistol-01", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const SoundSample* s = lib.Find(c.query);
    if (!c.name) {
      EXPECT_EQ(s, nullptr) << c.query;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.query;
    EXPECT_EQ(s->name, c.name);
    EXPECT_EQ(s->file, c.file);
  }
}

// The emitter is a child of the cube, so it takes its position from its parent. Play does not
// check whether it is already playing: two calls give a playCount of 2, and Stop clears playing.
TEST(SoundEmitter, FollowsItsObjectAndCountsPlayRequests) {
  Scene scene;
  auto& bot = scene.AddChild<DummyCube>("Body");
  auto& voice = bot.AddChild<SoundEmitter>();
  voice.sample = "RicStone01";
  voice.minDistance = 700;
  voice.maxDistance = 6000;
  bot.SetPosition(10, 20, 30);
  EXPECT_EQ(voice.AbsolutePosition(), bot.AbsolutePosition());
  voice.Play();
  voice.Play();
  EXPECT_TRUE(voice.playing);
  EXPECT_EQ(voice.playCount, 2u);
  voice.Stop();
  EXPECT_FALSE(voice.playing);
}

}  // namespace
}  // namespace platform
