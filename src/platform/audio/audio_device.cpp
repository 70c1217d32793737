// OpenAL Soft device, buffers and a small pool of sources.
#include "platform/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <map>
#include <stdexcept>

#include "platform/core/log.h"

namespace platform {

namespace {
constexpr int kMaxVoices = 32;  // as many channels as the game ever mixes
}

// Holds the OpenAL device and context and everything made in that context. A null context marks a
// silent device: Start returns 0 before any voice is made, so the voice list stays empty and Find
// never matches.
struct AudioDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  struct Sample {
    ALuint buffer = 0;  // as recorded
    ALuint mono = 0;    // down-mixed for 3D voices (OpenAL places only mono)
  };
  // Keyed by sample name. AddSample reuses an existing entry's buffers, so a new sample of the
  // same name overwrites the old data in place.
  std::map<std::string, Sample> samples;
  struct Voice {
    ALuint source = 0;
    // Stays 0 until the voice is first started. Ids only grow, so the smallest id belongs to the
    // voice started longest ago.
    VoiceId id = 0;
  };
  std::vector<Voice> voices;
  VoiceId nextId = 1;
  // Counts every Start call, including those on a silent device or for an unknown name.
  int plays = 0;

  // Sources and buffers belong to the context, so the context is made current before they are
  // deleted and released before it is destroyed; the device closes last.
  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (Voice& v : voices) alDeleteSources(1, &v.source);
      for (auto& [name, s] : samples) {
        alDeleteBuffers(1, &s.buffer);
        if (s.mono) alDeleteBuffers(1, &s.mono);
      }
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // OpenAL calls act on whichever context is current. Making this one current first keeps the
  // calls on this device even if another device's context was made current in between.
  void Current() const {
    if (context) alcMakeContextCurrent(context);
  }

  // Id 0 never matches, so every call given "no voice" does nothing.
  Voice* Find(VoiceId id) {
    for (Voice& v : voices)
      if (v.id == id && id != 0) return &v;
    return nullptr;
  }

  // A stopped source, or a new one while under the limit; else the oldest.
  Voice& FreeVoice() {
    // A source that never played or has stopped is reused first; only when all are busy is a new
    // one made, up to the limit.
    for (Voice& v : voices) {
      ALint state = 0;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING && state != AL_PAUSED) return v;
    }
    if (static_cast<int>(voices.size()) < kMaxVoices) {
      Voice v;
      alGenSources(1, &v.source);
      voices.push_back(v);
      return voices.back();
    }
    // With every voice busy and the limit reached, the one started longest ago (smallest id) is
    // cut off and reused.
    Voice& oldest = *std::min_element(voices.begin(), voices.end(), [](auto& a, auto& b) { return a.id < b.id; });
    alSourceStop(oldest.source);
    return oldest;
  }

  VoiceId Start(const std::string& name, bool flat, const glm::vec3& p, float minD, float maxD, bool loop) {
    // Counted before the context check, so PlaysStarted also counts plays on a silent device.
    ++plays;
    if (!context) return 0;
    auto it = samples.find(name);
    if (it == samples.end()) {
      Log("SOUND", "no sample named '" + name + "'");
      return 0;
    }
    Current();
    Voice& v = FreeVoice();
    // A fresh id even when the source is reused, so ids still held for the source's earlier sound
    // stop matching.
    v.id = nextId++;
    // Flat voices, and samples with no down-mix (mono recordings), use the original buffer; placed
    // voices use the mono buffer.
    ALuint buffer = flat || !it->second.mono ? it->second.buffer : it->second.mono;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, 1.0f);
    // A flat voice sits at the listener (relative, offset 0) with rolloff 0, so it plays at full
    // gain wherever the listener is.
    alSourcei(v.source, AL_SOURCE_RELATIVE, flat ? AL_TRUE : AL_FALSE);
    glm::vec3 at = flat ? glm::vec3(0) : p;
    alSource3f(v.source, AL_POSITION, at.x, at.y, at.z);
    // The clamps keep the reference distance positive and the maximum above it. For example, minD
    // 100 and maxD 50 give a maximum of 100.001, so the voice falls from full gain to silence
    // within that sliver.
    alSourcef(v.source, AL_REFERENCE_DISTANCE, flat ? 1.0f : std::max(minD, 0.001f));
    alSourcef(v.source, AL_MAX_DISTANCE, flat ? 1e30f : std::max(maxD, minD + 0.001f));
    alSourcef(v.source, AL_ROLLOFF_FACTOR, flat ? 0.0f : 1.0f);
    alSourcePlay(v.source);
    return v.id;
  }
};

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (impl->device) impl->context = alcCreateContext(impl->device, nullptr);
  // A missing device or context leaves a silent device rather than an error; the static flag logs
  // this only once per process.
  if (!impl->context) {
    static bool told = false;
    if (!told) Log("SOUND", "no audio device opens: the game plays silently");
    told = true;
  } else {
    alcMakeContextCurrent(impl->context);
    // Linear clamped model: full gain up to the reference distance, then falling linearly to zero
    // at the maximum distance.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    Log("SOUND", std::string("device: ") + alcGetString(impl->device, ALC_DEVICE_SPECIFIER));
  }
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int rate) {
  // Loopback is an OpenAL Soft extension, so its entry points are fetched by name.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) throw std::runtime_error("audio: no ALC_SOFT_loopback");
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->loopback = true;
  impl->device = open ? open(nullptr) : nullptr;
  if (!impl->device) throw std::runtime_error("audio: the loopback device does not open");
  // Key/value pairs closed by 0: stereo output, 32-bit float samples, the given rate, HRTF off.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  impl->context = alcCreateContext(impl->device, attrs);
  if (!impl->context) throw std::runtime_error("audio: the loopback device refuses stereo float");
  alcMakeContextCurrent(impl->context);
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

bool AudioDevice::Silent() const { return impl_->context == nullptr; }

void AudioDevice::AddSample(const std::string& name, const SoundData& data) {
  // Empty data leaves any existing sample of that name as it was. On a silent device nothing is
  // stored, so HasSample stays false there.
  if (!impl_->context || data.samples.empty()) return;
  impl_->Current();
  Impl::Sample& s = impl_->samples[name];
  if (!s.buffer) alGenBuffers(1, &s.buffer);
  ALenum format = data.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  std::vector<std::int16_t> mono;
  if (data.channels == 1 || data.channels == 2) {
    // The byte size is the sample count × 2, for 16-bit samples.
    alBufferData(s.buffer, format, data.samples.data(), static_cast<ALsizei>(data.samples.size() * 2), data.rate);
  }
  // Each frame's channels are averaged in an int, which cannot overflow for up to 8 channels; for
  // example, the stereo frame (1000, -3000) becomes -1000.
  if (data.channels > 1) {
    mono.resize(data.Frames());
    for (size_t f = 0; f < mono.size(); ++f) {
      int sum = 0;
      for (int c = 0; c < data.channels; ++c) sum += data.samples[f * data.channels + c];
      mono[f] = static_cast<std::int16_t>(sum / data.channels);
    }
    if (!s.mono) alGenBuffers(1, &s.mono);
    alBufferData(s.mono, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2), data.rate);
    if (data.channels > 2)  // more than stereo: the flat voice plays the down-mix too
      alBufferData(s.buffer, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2), data.rate);
  }
}

void AudioDevice::LoadSample(const std::string& name, std::string_view path) { AddSample(name, LoadSoundFile(path)); }

bool AudioDevice::HasSample(const std::string& name) const { return impl_->samples.count(name) > 0; }

void AudioDevice::SetListener(const glm::vec3& p, const glm::vec3& forward, const glm::vec3& up) {
  if (!impl_->context) return;
  impl_->Current();
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

AudioDevice::VoiceId AudioDevice::Play(const std::string& name, const glm::vec3& p, float minD, float maxD,
                                       bool loop) {
  return impl_->Start(name, false, p, minD, maxD, loop);
}

AudioDevice::VoiceId AudioDevice::PlayFlat(const std::string& name) {
  return impl_->Start(name, true, {}, 0, 0, false);
}

void AudioDevice::MoveVoice(VoiceId voice, const glm::vec3& p) {
  if (Impl::Voice* v = impl_->Find(voice)) {
    impl_->Current();
    alSource3f(v->source, AL_POSITION, p.x, p.y, p.z);
  }
}

void AudioDevice::SetVoiceGain(VoiceId voice, float gain) {
  if (Impl::Voice* v = impl_->Find(voice)) {
    impl_->Current();
    // A negative gain is clamped to silence.
    alSourcef(v->source, AL_GAIN, std::max(gain, 0.0f));
  }
}

void AudioDevice::StopVoice(VoiceId voice) {
  if (Impl::Voice* v = impl_->Find(voice)) {
    impl_->Current();
    alSourceStop(v->source);
  }
}

bool AudioDevice::VoicePlaying(VoiceId voice) const {
  Impl::Voice* v = impl_->Find(voice);
  if (!v) return false;
  impl_->Current();
  ALint state = 0;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  // A paused voice counts as not playing.
  return state == AL_PLAYING;
}

int AudioDevice::PlaysStarted() const { return impl_->plays; }

std::vector<float> AudioDevice::RenderLoopback(int frames) {
  // Only loopback devices render; any other device, or a frame count of 0 or less, gives an empty
  // result.
  if (!impl_->loopback || frames <= 0) return {};
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(impl_->device, "alcRenderSamplesSOFT"));
  // Two floats per frame, left then right; they stay zero if the render entry point cannot be
  // found.
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  impl_->Current();
  if (render) render(impl_->device, out.data(), frames);
  return out;
}

}  // namespace platform
