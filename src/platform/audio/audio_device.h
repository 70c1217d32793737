// The audio device on OpenAL Soft: named samples, voices placed in 3D with a
// minimum and maximum distance, a listener, and flat "play once" voices.
// With no device the game plays on silently (logged once).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/audio/sound_file.h"

namespace platform {

class AudioDevice {
 public:
  using VoiceId = unsigned;  // 0: no voice

  // The system's default device; a silent device when none opens.
  static std::unique_ptr<AudioDevice> Open();
  // A device that renders into memory on request (RenderLoopback), stereo
  // float at the given rate. Throws std::runtime_error when OpenAL lacks it.
  static std::unique_ptr<AudioDevice> OpenLoopback(int rate = 44100);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool Silent() const;

  // Samples by name; a new sample replaces one of the same name.
  void AddSample(const std::string& name, const SoundData& data);
  // Throws LoadError (file and reason) when the file cannot be decoded.
  void LoadSample(const std::string& name, std::string_view path);
  bool HasSample(const std::string& name) const;

  // The listener's world frame (usually the player camera's).
  void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);

  // A voice at a world position: full volume up to minDistance, fading
  // linearly to nothing at maxDistance. An unknown name plays nothing (0).
  VoiceId Play(const std::string& name, const glm::vec3& position, float minDistance, float maxDistance,
               bool loop = false);
  // Once, at the listener, whatever its position.
  VoiceId PlayFlat(const std::string& name);
  void MoveVoice(VoiceId voice, const glm::vec3& position);
  // Loudness factor of a voice (1: as recorded).
  void SetVoiceGain(VoiceId voice, float gain);
  void StopVoice(VoiceId voice);
  bool VoicePlaying(VoiceId voice) const;
  // Voices started since the device opened (also counted when silent).
  int PlaysStarted() const;

  // Interleaved stereo frames from a loopback device (empty otherwise).
  std::vector<float> RenderLoopback(int frames);

  struct Impl;

 private:
  explicit AudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
