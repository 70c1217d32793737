// Decoding sound files (WAV, OGG, MP3 and whatever else libsndfile reads)
// into 16-bit samples.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct SoundData {
  int channels = 1;
  int rate = 44100;                 // frames per second
  std::vector<std::int16_t> samples;  // interleaved, channels per frame

  int Frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

// The path is resolved like every game path ("Sounds\Weapons\Pistol-01.wav").
// Throws LoadError naming the file when it is missing, unreadable or empty.
SoundData LoadSoundFile(std::string_view path);

}  // namespace platform
