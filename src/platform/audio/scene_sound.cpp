// Matching the scene's sound emitters with the audio device's voices.
#include "platform/audio/scene_sound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"

namespace platform {

namespace {

// What a library sample's data slot holds once the device has met it.
struct DeviceSample {
  std::string key;  // the device's name for it
  bool ok = false;
};

// The device's name for a library sample, decoding its file the first time;
// null when it cannot be played (the reason is logged once).
const std::string* Prepare(AudioDevice& device, SoundSample& s) {
  auto loaded = std::static_pointer_cast<DeviceSample>(s.data);
  if (!loaded) {
    loaded = std::make_shared<DeviceSample>();
    loaded->key = "sample#" + std::to_string(reinterpret_cast<std::uintptr_t>(&s)) + ":" + s.name;
    s.data = loaded;
    if (s.file.empty()) {
      Log("SOUND", "sample '" + s.name + "' has no file");
    } else {
      try {
        device.AddSample(loaded->key, LoadSoundFile(s.file));
        loaded->ok = true;
      } catch (const LoadError& e) {
        Log("SOUND", std::string("sample '") + s.name + "' cannot be played: " + e.what());
      }
    }
  }
  // The sample's data slot keeps the key alive as long as the sample.
  return loaded->ok ? &loaded->key : nullptr;
}

void Walk(Node& node, const std::function<void(SoundEmitter&)>& visit) {
  if (auto* e = dynamic_cast<SoundEmitter*>(&node)) visit(*e);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) Walk(node.Child(i), visit);
}

}  // namespace

void SceneSound::Sync(Node& root, const Node* listener) {
  ++sync_;
  if (listener) {
    auto* camera = dynamic_cast<const Camera*>(listener);
    glm::vec3 forward = camera ? camera->LookDirection() : listener->AbsoluteDirection();
    device_.SetListener(listener->AbsolutePosition(), forward, listener->AbsoluteUp());
  }
  Walk(root, [this](SoundEmitter& e) { SyncEmitter(e); });
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.seen != sync_) {
      device_.StopVoice(it->second.id);  // the emitter left the tree (or was freed)
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneSound::SetVolumes(float music, float effects) {
  if (music == music_ && effects == effects_) return;
  music_ = music;
  effects_ = effects;
  for (const auto& [emitter, voice] : voices_)
    if (voice.id) device_.SetVoiceGain(voice.id, Gain(voice));
}

void SceneSound::SyncEmitter(SoundEmitter& e) {
  // A library's samples are decoded as soon as one of its emitters is met,
  // and those added later (a level's voices) at the next sync: play then
  // never stops to read and decode a file.
  if (e.library)
    for (std::size_t& done = decoded_[e.library]; done < e.library->Count(); ++done) Prepare(device_, e.library->At(done));
  Voice& v = voices_[&e];
  v.seen = sync_;
  if (e.playCount != v.playCount) {
    v.playCount = e.playCount;
    if (e.playing) {
      device_.StopVoice(v.id);
      v.id = 0;
      SoundSample* sample = e.library ? e.library->Find(e.sample) : nullptr;
      const std::string* key = sample ? Prepare(device_, *sample) : nullptr;
      if (!sample) Log("SOUND", "no sample named '" + e.sample + "'");
      if (key) {
        v.id = e.notPositioned ? device_.PlayFlat(*key)
                               : device_.Play(*key, e.AbsolutePosition(), e.minDistance, e.maxDistance, e.loop);
        v.volume = e.volume;
        v.music = e.music;
        device_.SetVoiceGain(v.id, Gain(v));
        ++started_;
      }
      if (!v.id) e.playing = false;  // nothing to hear (no device, no sample)
      return;
    }
  }
  if (!v.id) return;
  if (!e.playing) {
    device_.StopVoice(v.id);
    v.id = 0;
  } else if (!device_.VoicePlaying(v.id)) {
    e.playing = false;
    v.id = 0;
  } else if (!e.notPositioned) {
    device_.MoveVoice(v.id, e.AbsolutePosition());
  }
}

}  // namespace platform
