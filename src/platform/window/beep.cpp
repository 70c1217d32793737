// A short tone through SDL audio, or nothing when no audio device opens.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/window/window.h"

namespace platform {

void Beep() {
  static SDL_AudioDeviceID device = 0;
  static bool tried = false;
  constexpr int kRate = 22050;
  if (!tried) {
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device == 0) Log("SOUND", std::string("no device for the beep: ") + SDL_GetError());
    else SDL_PauseAudioDevice(device, 0);
  }
  Log("SOUND", "beep");
  if (device == 0) return;
  // 120 ms at 880 Hz with short fades so it does not click.
  std::vector<Sint16> tone(kRate * 12 / 100);
  for (size_t i = 0; i < tone.size(); ++i) {
    double fade = std::min(1.0, std::min(i, tone.size() - i) / 200.0);
    tone[i] = static_cast<Sint16>(8000 * fade * std::sin(2 * M_PI * 880.0 * i / kRate));
  }
  SDL_QueueAudio(device, tone.data(), static_cast<Uint32>(tone.size() * sizeof(Sint16)));
}

}  // namespace platform
