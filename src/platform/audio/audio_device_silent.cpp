// The audio device of a build without OpenAL Soft (a Windows build made
// where its source could not be had): every device is silent, as on a
// machine whose sound does not open; samples are still decoded, so a broken
// sound file is reported as everywhere else.
#include <set>
#include <stdexcept>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

namespace platform {

struct AudioDevice::Impl {
  std::set<std::string> samples;
  int plays = 0;
};

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  static bool told = false;
  if (!told) Log("SOUND", "this build has no sound: the game plays silently");
  told = true;
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::make_unique<Impl>()));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int) {
  throw std::runtime_error("audio: this build has no sound");
}

bool AudioDevice::Silent() const { return true; }
void AudioDevice::AddSample(const std::string& name, const SoundData&) { impl_->samples.insert(name); }
void AudioDevice::LoadSample(const std::string& name, std::string_view path) { AddSample(name, LoadSoundFile(path)); }
bool AudioDevice::HasSample(const std::string& name) const { return impl_->samples.count(name) > 0; }
void AudioDevice::SetListener(const glm::vec3&, const glm::vec3&, const glm::vec3&) {}
AudioDevice::VoiceId AudioDevice::Play(const std::string&, const glm::vec3&, float, float, bool) {
  ++impl_->plays;
  return 0;
}
AudioDevice::VoiceId AudioDevice::PlayFlat(const std::string&) {
  ++impl_->plays;
  return 0;
}
void AudioDevice::MoveVoice(VoiceId, const glm::vec3&) {}
void AudioDevice::SetVoiceGain(VoiceId, float) {}
void AudioDevice::StopVoice(VoiceId) {}
bool AudioDevice::VoicePlaying(VoiceId) const { return false; }
int AudioDevice::PlaysStarted() const { return impl_->plays; }
std::vector<float> AudioDevice::RenderLoopback(int) { return {}; }

}  // namespace platform
