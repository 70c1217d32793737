// libsndfile decoding into 16-bit interleaved samples.
#include "platform/audio/sound_file.h"

#ifdef _WIN32
#include <windows.h>  // sf_wchar_open takes a wide name
#endif
#include <sndfile.h>

#include "platform/core/error.h"
#include "platform/core/files.h"

namespace platform {

SoundData LoadSoundFile(std::string_view path) {
  std::string name(path);
  fs::path real = ResolvePath(path);
  RequireRegularFile(real, name, "sound file not found");
  SF_INFO info{};
#ifdef _WIN32
  // On Windows the resolved path is wide, and the wide-name open keeps non-ASCII names intact.
  SNDFILE* file = sf_wchar_open(real.c_str(), SFM_READ, &info);
#else
  SNDFILE* file = sf_open(real.c_str(), SFM_READ, &info);
#endif
  // With no handle, sf_strerror(nullptr) reports why the last open failed.
  if (!file) throw LoadError(name, std::string("not a sound file libsndfile can read (") + sf_strerror(nullptr) + ")");
  SoundData data;
  data.channels = info.channels;
  data.rate = info.samplerate;
  // Channels must be 1 to 8 and the rate positive; the handle is closed before throwing.
  if (info.channels <= 0 || info.channels > 8 || info.samplerate <= 0) {
    sf_close(file);
    throw LoadError(name, "unsupported channel count or sample rate");
  }
  // Compressed formats may report no frame count: read in blocks until the end.
  std::vector<std::int16_t> block(4096 * static_cast<size_t>(info.channels));
  for (;;) {
    // got counts frames, so got × channels samples are appended; 0 or less ends the loop.
    sf_count_t got = sf_readf_short(file, block.data(), 4096);
    if (got <= 0) break;
    data.samples.insert(data.samples.end(), block.begin(), block.begin() + got * info.channels);
  }
  // Checked after the loop to tell a decoding error from a clean end, and read before the handle
  // closes.
  std::string error = sf_error(file) ? sf_strerror(file) : "";
  sf_close(file);
  if (!error.empty()) throw LoadError(name, "decoding failed: " + error);
  if (data.samples.empty()) throw LoadError(name, "the sound has no samples");
  return data;
}

}  // namespace platform
