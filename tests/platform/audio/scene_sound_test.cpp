// The scene's emitters heard through the loopback device, and a sound really
// written by OpenAL's wave driver.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/scene_sound.h"
#include "platform/core/process.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void WriteTone(const fs::path& path, int channels, double seconds) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::vector<short> s;
  for (int i = 0; i < static_cast<int>(44100 * seconds); ++i)
    for (int c = 0; c < channels; ++c) s.push_back(static_cast<short>(12000 * std::sin(2 * M_PI * 440.0 * i / 44100)));
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_short(f, s.data(), static_cast<sf_count_t>(s.size() / channels));
  sf_close(f);
}

struct Levels {
  double left = 0, right = 0;
};

Levels Measure(AudioDevice& device, int frames) {
  std::vector<float> out = device.RenderLoopback(frames);
  Levels l;
  for (size_t i = 0; i + 1 < out.size(); i += 2) l.left += out[i] * out[i], l.right += out[i + 1] * out[i + 1];
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

class SceneSoundTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("scene_sound_" + std::to_string(::getpid()));
  std::unique_ptr<AudioDevice> device;
  SoundLibrary library;
  Scene scene;
  Camera* ears = nullptr;

  void SetUp() override {
    try {
      device = AudioDevice::OpenLoopback(44100);
    } catch (const std::exception& e) {
      GTEST_SKIP() << e.what();
    }
    fs::create_directories(dir);
    WriteTone(dir / "Pistol-01.wav", 1, 0.3);
    WriteTone(dir / "music.wav", 2, 2.0);
    library.AddFile((dir / "Pistol-01.wav").string());
    library.AddFile((dir / "music.wav").string());
    library.Add("lost", (dir / "missing.wav").string());
    // The listener looks down -Z: +X is on its right.
    ears = &scene.AddChild<Camera>("ears");
    ears->SetDirection(0, 0, -1);
  }
  void TearDown() override { fs::remove_all(dir); }

  SoundEmitter& EmitterAt(const glm::vec3& where, const std::string& sample) {
    auto& holder = scene.AddChild<DummyCube>("holder");
    holder.SetPosition(where);
    auto& e = holder.AddChild<SoundEmitter>("emitter");
    e.library = &library;
    e.sample = sample;
    e.minDistance = 5;
    e.maxDistance = 100;
    return e;
  }
};

TEST_F(SceneSoundTest, PlacedEmitterIsHeardFromItsSideAndFollowsItsObject) {
  SceneSound sound(*device);
  SoundEmitter& e = EmitterAt({10, 0, 0}, "music.wav");
  e.Play();
  sound.Sync(scene, ears);
  ASSERT_EQ(sound.Started(), 1);
  Levels right = Measure(*device, 4410);
  EXPECT_GT(right.right, 0.01);
  EXPECT_GT(right.right, 2 * right.left);
  e.Parent()->SetPosition(-10, 0, 0);
  sound.Sync(scene, ears);
  Levels left = Measure(*device, 4410);
  EXPECT_GT(left.left, 2 * left.right);
  // The listener turning round swaps the sides again.
  ears->SetDirection(0, 0, 1);
  sound.Sync(scene, ears);
  Levels turned = Measure(*device, 4410);
  EXPECT_GT(turned.right, 2 * turned.left);
}

TEST_F(SceneSoundTest, MusicAndEffectsVolumesChangeWhatIsPlayingAtOnce) {
  SceneSound sound(*device);
  SoundEmitter& music = EmitterAt({0, 0, -3}, "music.wav");
  music.music = true;
  music.loop = true;
  SoundEmitter& effect = EmitterAt({0, 0, -3}, "music.wav");
  effect.loop = true;
  // OpenAL takes a change of gain in its next block: the first one after a
  // change is not measured.
  auto level = [&] {
    sound.Sync(scene, ears);
    Measure(*device, 4410);
    const Levels l = Measure(*device, 4410);
    return l.left + l.right;
  };
  music.Play();
  const double full = level();
  ASSERT_GT(full, 0.05);
  sound.SetVolumes(0.5f, 1.0f);
  EXPECT_NEAR(level(), full * 0.5, full * 0.1);  // the music, already playing, is half as loud
  sound.SetVolumes(0.0f, 1.0f);
  EXPECT_LT(level(), 1e-4);
  // The effects keep their loudness, and follow theirs only.
  effect.Play();
  EXPECT_NEAR(level(), full, full * 0.1);
  sound.SetVolumes(0.0f, 0.3f);
  EXPECT_NEAR(level(), full * 0.3, full * 0.1);
}

TEST_F(SceneSoundTest, LoudnessByDistanceAndFlatEmitters) {
  struct Case {
    glm::vec3 at;
    bool notPositioned;
    bool audible;
  };
  const Case cases[] = {
      {{0, 0, -3}, false, true},
      {{0, 0, -150}, false, false},  // beyond the maximum distance
      {{0, 0, -5000}, true, true},   // flat: heard whatever the distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.z);
    SceneSound sound(*device);
    SoundEmitter& e = EmitterAt(c.at, "music.wav");
    e.notPositioned = c.notPositioned;
    e.Play();
    sound.Sync(scene, ears);
    Levels l = Measure(*device, 4410);
    if (c.audible) EXPECT_GT(l.left + l.right, 0.05);
    else EXPECT_LT(l.left + l.right, 1e-4);
    e.Stop();
    sound.Sync(scene, ears);
    Measure(*device, 512);
  }
}

TEST_F(SceneSoundTest, EndedStoppedReplayedAndRemovedEmitters) {
  SceneSound sound(*device);
  SoundEmitter& shot = EmitterAt({0, 0, -3}, "pistol-01.WAV");  // names ignore case
  shot.Play();
  sound.Sync(scene, ears);
  EXPECT_TRUE(shot.playing);
  Measure(*device, 44100 / 2);  // longer than the sample
  sound.Sync(scene, ears);
  EXPECT_FALSE(shot.playing) << "an ended voice clears the flag";
  ASSERT_TRUE(library.Find("Pistol-01.wav")->data) << "decoded once and kept";

  shot.Play();
  shot.Play();  // two requests between syncs start one voice
  sound.Sync(scene, ears);
  EXPECT_EQ(sound.Started(), 2);
  EXPECT_GT(Measure(*device, 2205).left, 0.01);
  shot.Stop();
  sound.Sync(scene, ears);
  Measure(*device, 256);
  EXPECT_LT(Measure(*device, 2205).left, 1e-4) << "Stop() silences the voice";

  SoundEmitter& music = EmitterAt({0, 0, -3}, "music.wav");
  music.loop = true;
  music.Play();
  sound.Sync(scene, ears);
  EXPECT_GT(Measure(*device, 2205).left, 0.01);
  music.Parent()->Parent()->Release(*music.Parent());  // the holder and its emitter leave the tree
  sound.Sync(scene, ears);
  Measure(*device, 256);
  EXPECT_LT(Measure(*device, 2205).left, 1e-4) << "a removed emitter is silenced";
}

TEST_F(SceneSoundTest, UnplayableSamplesStopTheirEmittersQuietly) {
  SceneSound sound(*device);
  for (const char* name : {"lost", "no such sample"}) {
    SoundEmitter& e = EmitterAt({0, 0, -3}, name);
    e.Play();
    sound.Sync(scene, ears);
    EXPECT_FALSE(e.playing) << name;
  }
  EXPECT_EQ(sound.Started(), 0);
}

// The first emitter met decodes its whole library, and a sample added later
// is decoded at the next sync, so a sample played later does not read its
// file in the middle of play: here the files are gone by then.
TEST_F(SceneSoundTest, ALibraryIsDecodedAheadOfPlay) {
  SceneSound sound(*device);
  EmitterAt({0, 0, -3}, "music.wav");  // quiet: only met
  sound.Sync(scene, ears);
  WriteTone(dir / "voice.wav", 1, 0.3);
  library.AddFile((dir / "voice.wav").string());
  sound.Sync(scene, ears);
  for (const char* file : {"Pistol-01.wav", "music.wav", "voice.wav"}) fs::remove(dir / file);
  for (const char* name : {"Pistol-01.wav", "voice.wav"}) {
    SoundEmitter& shot = EmitterAt({0, 0, -3}, name);
    shot.Play();
    sound.Sync(scene, ears);
    EXPECT_TRUE(shot.playing) << name;
    EXPECT_GT(Measure(*device, 2205).left, 0.01) << name << " is heard";
    shot.Stop();
    sound.Sync(scene, ears);
  }
  EXPECT_EQ(sound.Started(), 2);
}

// OpenAL reads its configuration once per process, so the wave driver runs
// in a child: this same test program, told so by the environment.
TEST(WaveDriverTest, PlayedSoundIsWrittenToTheWaveFile) {
  if (const char* out = std::getenv("GAME_WAVE_CHILD")) {
    auto device = AudioDevice::Open();
    ASSERT_FALSE(device->Silent());
    fs::path folder = fs::path(out).parent_path();
    WriteTone(folder / "beep.wav", 1, 0.3);
    SoundLibrary library;
    library.AddFile((folder / "beep.wav").string());
    Scene scene;
    auto& ears = scene.AddChild<Camera>("ears");
    auto& e = scene.AddChild<SoundEmitter>("e");
    e.library = &library;
    e.sample = "beep.wav";
    e.SetPosition(2, 0, 0);
    e.Play();
    SceneSound sound(*device);
    for (int i = 0; i < 30; ++i) {
      sound.Sync(scene, &ears);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(sound.Started(), 1);
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("wave_driver_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
  std::string drivers = std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  unsetenv("ALSOFT_DRIVERS");
  setenv("GAME_WAVE_CHILD", wav.c_str(), 1);
  ProcessResult run = RunProcess({"/proc/self/exe", "--gtest_filter=WaveDriverTest.*"}, dir);
  unsetenv("GAME_WAVE_CHILD");
  unsetenv("ALSOFT_CONF");
  if (!drivers.empty()) setenv("ALSOFT_DRIVERS", drivers.c_str(), 1);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << "no wave file written";
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  EXPECT_GT(info.frames, 4410);
  EXPECT_GT(peak, 0.05f) << "the wave file is silent";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
