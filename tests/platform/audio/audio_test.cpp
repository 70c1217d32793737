// Decoding sound files and hearing voices through the loopback device.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_file.h"
#include "platform/core/error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Builds a 440 Hz sine wave with peak 12000 of the 16-bit range and writes the same value to every
// channel, interleaved frame by frame. The frame count is rate times seconds, truncated. For
// example, Tone(2, 44100, 0.5) gives 22050 frames and 44100 samples.
SoundData Tone(int channels, int rate, double seconds) {
  SoundData d;
  d.channels = channels;
  d.rate = rate;
  int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      d.samples.push_back(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / rate)));
  return d;
}

// Each fixture writes into a folder named after the process id, so separate runs of the program do
// not share files. TearDown removes the folder with everything written into it.
class SoundFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("sound_test_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // False when this libsndfile cannot write the format.
  bool Write(const fs::path& path, int format, const SoundData& d) {
    SF_INFO info{};
    info.channels = d.channels;
    info.samplerate = d.rate;
    info.format = format;
    // sf_open in write mode takes channels, rate and format from info. It returns null when this
    // format pair cannot be written, and Write turns that into false.
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_writef_short(f, d.samples.data(), d.Frames());
    sf_close(f);
    return true;
  }
};

TEST_F(SoundFileTest, DecodesWavOggAndMp3) {
  struct Case {
    const char* name;
    int format;
  };
  const Case cases[] = {
      {"Pistol-01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"voice.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
  };
  SoundData tone = Tone(2, 44100, 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Write(dir / c.name, c.format, tone)) << "this libsndfile cannot write " << c.name;
    // Upper case in the asked-for name: the resolver finds the file anyway.
    std::string asked = (dir / c.name).string();
    // Only the last character of the path is upper-cased. For example, Pistol-01.wav is asked for
    // as Pistol-01.waV, and LoadSoundFile must still find the file on a case-sensitive file
    // system.
    asked.back() = static_cast<char>(std::toupper(asked.back()));
    SoundData d = LoadSoundFile(asked);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    // Lossy codecs pad or trim a little at the ends.
    EXPECT_NEAR(d.Seconds(), 0.5, 0.06);
  }
}

TEST_F(SoundFileTest, BadFilesThrowNamingTheFile) {
  // Together with missing.wav, which is never created, the loop covers an absent file, a malformed
  // file with a RIFF/WAVE-looking start, and a zero-byte file.
  std::ofstream(dir / "broken.wav") << "RIFF....WAVEnot really";
  std::ofstream(dir / "empty.wav");
  for (const char* name : {"missing.wav", "broken.wav", "empty.wav"}) {
    std::string path = (dir / name).string();
    try {
      LoadSoundFile(path);
      // ADD_FAILURE rather than FAIL, so one name that loads does not stop the other names from
      // being tried.
      ADD_FAILURE() << name << " loaded";
    } catch (const LoadError& e) {
      // The error must carry the path string exactly as it was passed in.
      EXPECT_EQ(e.file(), path);
      EXPECT_FALSE(e.reason().empty());
    }
  }
}

struct Levels {
  double left = 0, right = 0;
};

// Returns the RMS level of each channel from an interleaved stereo block: even indices are left,
// odd are right. The sum is divided by the requested frame count, not by out.size() / 2, so a
// short render reads as quieter. 4410 frames is 0.1 s at 44100 Hz.
Levels Measure(AudioDevice& device, int frames) {
  std::vector<float> out = device.RenderLoopback(frames);
  Levels l;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    l.left += out[i] * out[i];
    l.right += out[i + 1] * out[i + 1];
  }
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

class LoopbackTest : public ::testing::Test {
 protected:
  std::unique_ptr<AudioDevice> device;
  void SetUp() override {
    try {
      device = AudioDevice::OpenLoopback(44100);
    } catch (const std::exception& e) {
      // GTEST_SKIP inside SetUp only returns from SetUp, and gtest then skips the test body. The
      // sample setup below is therefore not reached when no loopback device exists.
      GTEST_SKIP() << e.what();
    }
    device->AddSample("RicStone01", Tone(1, 44100, 1.0));
    device->AddSample("stereo", Tone(2, 44100, 1.0));
    // Listener at the origin looking down -Z: +X is on the right.
    device->SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  }
};

TEST_F(LoopbackTest, EmitterOnTheRightIsLouderOnTheRight) {
  AudioDevice::VoiceId v = device->Play("RicStone01", {10, 0, 0}, 5, 100);
  // 0 is the id for "no voice", as PlayFlat returns for an unknown name.
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(device->VoicePlaying(v));
  Levels l = Measure(*device, 4410);
  EXPECT_GT(l.right, 0.01);
  // The check asks for a 2:1 ratio between the sides rather than exact gains, so it does not
  // depend on the panning law.
  EXPECT_GT(l.right, 2 * l.left);
  device->MoveVoice(v, {-10, 0, 0});
  Levels moved = Measure(*device, 4410);
  EXPECT_GT(moved.left, 2 * moved.right);
}

TEST_F(LoopbackTest, BeyondMaximumDistanceIsQuietAndNearIsLoud) {
  struct Case {
    float distance;
    bool audible;
  };
  for (Case c : {Case{3, true}, Case{150, false}, Case{1000, false}}) {
    SCOPED_TRACE(c.distance);
    AudioDevice::VoiceId v = device->Play("stereo", {0, 0, -c.distance}, 10, 100);
    Levels l = Measure(*device, 4410);
    if (c.audible) EXPECT_GT(l.left + l.right, 0.05);
    else EXPECT_LT(l.left + l.right, 1e-4);
    device->StopVoice(v);
    // A short render after StopVoice lets the stop take effect, so the voice's tail is not
    // measured in the next case.
    Measure(*device, 512);
  }
}

TEST_F(LoopbackTest, FlatVoiceIgnoresTheListenerAndUnknownNamesPlayNothing) {
  // The listener is 5000 units away. A flat voice must still be heard, and equally on both sides.
  device->SetListener({5000, 0, 0}, {0, 0, -1}, {0, 1, 0});
  ASSERT_NE(device->PlayFlat("stereo"), 0u);
  Levels l = Measure(*device, 4410);
  EXPECT_GT(l.left, 0.05);
  EXPECT_NEAR(l.left, l.right, 0.01);
  EXPECT_EQ(device->PlayFlat("no such sample"), 0u);
  EXPECT_FALSE(device->VoicePlaying(0));
  // Two plays are counted: the started voice and the unknown name. Every PlayFlat call is counted,
  // whether or not it gives a voice.
  EXPECT_EQ(device->PlaysStarted(), 2);
}

TEST(AudioDeviceTest, DefaultDeviceOpensOrStaysSilent) {
  // Under ctest ALSOFT_DRIVERS=null gives a device; without one it is silent
  // and playing is harmless.
  auto device = AudioDevice::Open();
  device->AddSample("a", Tone(1, 22050, 0.1));
  device->Play("a", {1, 2, 3}, 1, 10);
  EXPECT_EQ(device->PlaysStarted(), 1);
  // A silent device keeps no samples, yet the Play above is still counted.
  EXPECT_EQ(device->HasSample("a"), !device->Silent());
}

}  // namespace
}  // namespace platform
