// The scene's sound emitters heard through an audio device: emitters asked to
// play start, placed voices follow their objects, finished ones report back.
// Samples come from the emitters' sound libraries: a library is decoded whole
// when one of its emitters is first met, and samples added to it later at the
// next sync.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/audio/audio_device.h"

namespace platform {

class Node;
class SoundEmitter;
class SoundLibrary;

class SceneSound {
 public:
  explicit SceneSound(AudioDevice& device) : device_(device) {}

  // Once a frame, after the scene update. The listener takes the world frame
  // of the listener node (a camera's look direction); then every SoundEmitter
  // below root is matched with its voice:
  // - Play() since the last sync (playCount changed) while playing: the
  //   sample starts (again), placed at the emitter, or flat when
  //   notPositioned; a sample that cannot be decoded is logged once and the
  //   emitter stops;
  // - a placed voice moves with its emitter;
  // - a voice that ended clears the emitter's playing flag; Stop() or an
  //   emitter that left the tree stops its voice.
  void Sync(Node& root, const Node* listener);

  // Loudness of the music (emitters marked music) and of every other sound,
  // 0..1 over each emitter's own volume; playing voices change at once.
  void SetVolumes(float music, float effects);

  // Voices this object started since it was made.
  int Started() const { return started_; }

 private:
  struct Voice {
    AudioDevice::VoiceId id = 0;
    std::uint64_t playCount = 0;
    std::uint64_t seen = 0;  // the sync that last met the emitter
    float volume = 1.0f;     // the emitter's own, when it started
    bool music = false;
  };
  float Gain(const Voice& v) const { return v.volume * (v.music ? music_ : effects_); }
  void SyncEmitter(SoundEmitter& e);

  AudioDevice& device_;
  std::unordered_map<const SoundEmitter*, Voice> voices_;
  // How many of each library's samples (the first ones) were decoded.
  std::unordered_map<const SoundLibrary*, std::size_t> decoded_;
  std::uint64_t sync_ = 0;
  int started_ = 0;
  float music_ = 1.0f, effects_ = 1.0f;
};

}  // namespace platform
