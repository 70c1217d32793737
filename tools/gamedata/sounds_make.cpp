// Synthesised sounds: the main window's built-in samples, the bots' pistol,
// grunting voice lines and three music loops (menu, game, bonus), written as
// 16-bit mono WAV through libsndfile.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>  // sf_wchar_open takes a wide name
#endif
#include <sndfile.h>

#include "characters.h"
#include "gamedata.h"
#include "menu_pages.h"
#include "platform/core/error.h"

namespace gamedata {

namespace {

constexpr float kPi = 3.14159265358979f;
// Every generator converts seconds to samples with this rate, and the same rate goes into each WAV
// header.
constexpr int kRate = 22050;

using Wave = std::vector<float>;

Wave Silence(float seconds) { return Wave(static_cast<size_t>(seconds * kRate), 0.0f); }

// Whole or not at all: written beside the target, then renamed over it.
void WriteWave(const Output& out, const std::string& windowsPath, const Wave& w) {
  // The temporary file lies beside the target, so the rename stays on one filesystem and the
  // target is never half-written.
  const std::filesystem::path path = out.Path(windowsPath);
  const std::filesystem::path temp = path.string() + ".part";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
#ifdef _WIN32
  SNDFILE* f = sf_wchar_open(temp.c_str(), SFM_WRITE, &info);
#else
  SNDFILE* f = sf_open(temp.c_str(), SFM_WRITE, &info);
#endif
  // With a null handle, sf_strerror reports why the last open failed.
  if (!f) throw platform::LoadError(windowsPath, std::string("cannot write sound: ") + sf_strerror(nullptr));
  Wave clipped(w.size());
  // The peak starts just above zero, so a silent wave cannot divide by zero. Only waves louder
  // than 0.95 are scaled down: a peak of 1.9 gives a gain of 0.5, and quieter waves keep their
  // level.
  float peak = 1e-6f;
  for (float s : w) peak = std::max(peak, std::fabs(s));
  const float gain = peak > 0.95f ? 0.95f / peak : 1.0f;  // normalise only what would clip
  std::transform(w.begin(), w.end(), clipped.begin(), [gain](float s) { return s * gain; });
  const sf_count_t n = sf_write_float(f, clipped.data(), static_cast<sf_count_t>(clipped.size()));
  // The file is closed before the count is checked, so the handle is released on both paths, and a
  // short write removes the partial file.
  sf_close(f);
  std::error_code ec;
  if (n != static_cast<sf_count_t>(clipped.size())) {
    std::filesystem::remove(temp, ec);
    throw platform::LoadError(windowsPath, "short write of sound data");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) throw platform::LoadError(windowsPath, "cannot move the sound into place: " + ec.message());
}

// One-pole low-pass; k near 0 is dark, near 1 passes everything.
void LowPass(Wave& w, float k) {
  float y = 0;
  // Each output moves the fraction k of the way from the previous output toward the input,
  // starting from 0. With k = 1 it copies the input.
  for (float& s : w) s = y += k * (s - y);
}

Wave Noise(Rng& rng, float seconds, float decay, float k) {
  Wave w = Silence(seconds);
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<float>(rng.Unit() * 2 - 1) * std::exp(-decay * static_cast<float>(i) / kRate);
  LowPass(w, k);
  return w;
}

// Grows the wave with zeros when needed, so a sound mixed at offset `at` samples can run past the
// current end.
void Mix(Wave& into, const Wave& w, float gain, size_t at = 0) {
  if (into.size() < at + w.size()) into.resize(at + w.size(), 0.0f);
  for (size_t i = 0; i < w.size(); ++i) into[at + i] += gain * w[i];
}

Wave Boom(Rng& rng, float seconds, float decay, float brightness) {
  Wave w = Noise(rng, seconds, decay, brightness);
  Wave rumble = Silence(seconds);
  for (size_t i = 0; i < rumble.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The sine glides down from 55 Hz and decays at 0.7 of the noise's rate, so the rumble
    // outlasts the hiss.
    rumble[i] = std::sin(2 * kPi * (55 - 20 * t) * t) * std::exp(-decay * 0.7f * t);
  }
  Mix(w, rumble, 0.6f);
  return w;
}

Wave Shot(Rng& rng, float seconds, float decay, float brightness, float click) {
  Wave w = Noise(rng, seconds, decay, brightness);
  // A falling ramp over the first 120 samples, about 5.4 ms, sharpens the attack.
  for (size_t i = 0; i < std::min<size_t>(w.size(), 120); ++i) w[i] += click * (1.0f - static_cast<float>(i) / 120);
  return w;
}

Wave Ricochet(Rng& rng, float from, float to) {
  Wave w = Noise(rng, 0.05f, 60, 0.6f);
  Wave whine = Silence(0.45f);
  float phase = 0;
  for (size_t i = 0; i < whine.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The phase is accumulated per sample, so the linear glide from `from` to `to` over 0.45 s has
    // no jumps. The factor min(1, t·200) fades the whine in over 5 ms to avoid a click.
    phase += 2 * kPi * (from + (to - from) * t / 0.45f) / kRate;
    whine[i] = std::sin(phase) * std::exp(-5 * t) * std::min(1.0f, t * 200);
  }
  Mix(w, whine, 0.5f);
  return w;
}

Wave Chime() {
  Wave w = Silence(0.7f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The second note starts 0.12 s in, with its own decay counted from that onset.
    const float second = t > 0.12f ? std::sin(2 * kPi * 1318.5f * t) * std::exp(-6 * (t - 0.12f)) : 0.0f;
    w[i] = 0.5f * std::sin(2 * kPi * 987.8f * t) * std::exp(-6 * t) + 0.5f * second;
  }
  return w;
}

// A shouted syllable: a pulse train at pitch f0 (gliding by glide) through
// two vowel formants.
Wave Syllable(float seconds, float f0, float glide, float f1, float f2) {
  Wave w = Silence(seconds);
  float phase = 0, y1 = 0, y1b = 0, y2 = 0, y2b = 0;
  const auto coeffs = [](float f, float bw, float& a1, float& a2) {
    // A two-pole resonator: the pole radius r comes from the bandwidth in Hz, and a1 and a2 place
    // the resonance at f.
    const float r = std::exp(-kPi * bw / kRate);
    a1 = 2 * r * std::cos(2 * kPi * f / kRate);
    a2 = -r * r;
  };
  float a1, a2, b1, b2;
  coeffs(f1, 90, a1, a2);
  coeffs(f2, 120, b1, b2);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The phase counts in cycles, and the pitch glides linearly from f0 to f0 + glide over the
    // syllable.
    phase += (f0 + glide * t / seconds) / kRate;
    // The pulse stays high for the first 8% of each cycle, which makes a pulse train at the
    // current pitch.
    const float pulse = phase - std::floor(phase) < 0.08f ? 1.0f : 0.0f;
    const float o1 = pulse + a1 * y1 + a2 * y1b;
    y1b = y1;
    y1 = o1;
    const float o2 = pulse + b1 * y2 + b2 * y2b;
    y2b = y2;
    y2 = o2;
    // The attack takes 25 ms and the release about 83 ms.
    const float env = std::min(1.0f, t * 40) * std::min(1.0f, (seconds - t) * 12);
    w[i] = (o1 + 0.6f * o2) * env;
  }
  return w;
}

struct Vowel {
  float f1, f2;
};
constexpr Vowel kA{750, 1200}, kO{500, 900}, kE{500, 1800}, kU{350, 800}, kI{300, 2200};

Wave Voice(float f0, std::initializer_list<std::pair<Vowel, float>> syllables) {
  Wave w;
  size_t at = 0;
  float pitch = f0;
  for (const auto& [v, len] : syllables) {
    Mix(w, Syllable(len, pitch, -pitch * 0.2f, v.f1, v.f2), 1.0f, at);
    at += static_cast<size_t>((len + 0.05f) * kRate);
    pitch *= 0.93f;
  }
  return w;
}

// Music: notes as MIDI numbers on a beat grid.
float Hz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// Notes are MIDI numbers, with 69 at 440 Hz and 57 at 220 Hz. Unlike Mix, Tone never grows the
// wave, so a note is cut at its end. A square note is ±0.5 from the sign of the sine.
void Tone(Wave& w, float start, float length, int note, float gain, float decay, bool square = false) {
  const size_t a = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
  const float f = Hz(note);
  for (size_t i = 0; i < n && a + i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float s = square ? (std::sin(2 * kPi * f * t) > 0 ? 0.5f : -0.5f) : std::sin(2 * kPi * f * t);
    const float env = std::min(1.0f, t * 60) * std::exp(-decay * t) * std::min(1.0f, (length - t) * 30);
    w[a + i] += gain * s * env;
  }
}

// Kind 0 is a 0.25 s kick gliding down from 90 Hz, and kind 1 is a snare. Any other kind is a hat;
// the snare and the hat last 0.12 s. The snare and the hat consume rng samples.
void Drum(Wave& w, Rng& rng, float start, int kind) {
  const size_t a = static_cast<size_t>(start * kRate);
  const size_t n = static_cast<size_t>((kind == 0 ? 0.25f : 0.12f) * kRate);
  for (size_t i = 0; i < n && a + i < w.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    float s;
    if (kind == 0) s = std::sin(2 * kPi * (90 - 160 * t) * t) * std::exp(-14 * t);                  // kick
    else if (kind == 1) s = static_cast<float>(rng.Unit() * 2 - 1) * 0.6f * std::exp(-22 * t);     // snare
    else s = static_cast<float>(rng.Unit() * 2 - 1) * 0.25f * std::exp(-60 * t);                     // hat
    w[a + i] += s;
  }
}

// Chords as root notes with their third, over bars of four beats.
Wave Song(float bpm, int bars, const std::vector<int>& roots, const std::vector<int>& thirds, int style,
          std::uint64_t seed) {
  // Bars cycle through the chords by index modulo roots.size(), so thirds needs at least as many
  // entries. A third of 3 gives a minor chord, 4 a major one, and root + 7 adds the fifth. Any
  // style other than 0 or 1 gives the bonus arrangement.
  Rng rng(seed);
  const float beat = 60.0f / bpm;
  Wave w = Silence(beat * 4 * static_cast<float>(bars));
  for (int bar = 0; bar < bars; ++bar) {
    const size_t c = static_cast<size_t>(bar) % roots.size();
    const int root = roots[c], third = thirds[c];
    const float t0 = beat * 4 * static_cast<float>(bar);
    const int chord[3] = {root, root + third, root + 7};
    if (style == 0) {  // menu: slow pad and a gentle arpeggio
      for (int k : chord) Tone(w, t0, beat * 4, k, 0.12f, 0.3f);
      // An eighth-note arpeggio an octave up cycles through the root, third and fifth.
      for (int i = 0; i < 8; ++i) Tone(w, t0 + beat * 0.5f * static_cast<float>(i), beat * 0.9f, chord[i % 3] + 12, 0.1f, 3.0f);
      Tone(w, t0, beat * 4, root - 12, 0.2f, 0.4f);
    } else if (style == 1) {  // game: driving bass and drums
      // The square bass plays eighths an octave down, and every fourth note jumps up a fifth.
      for (int i = 0; i < 8; ++i) Tone(w, t0 + beat * 0.5f * static_cast<float>(i), beat * 0.45f, root - 12 + (i % 4 == 3 ? 7 : 0), 0.28f, 4.0f, true);
      for (int i = 0; i < 4; ++i) {
        // Kicks fall on beats 1 and 3 and snares on 2 and 4, with hats on the off-beats.
        Drum(w, rng, t0 + beat * static_cast<float>(i), i % 2 == 0 ? 0 : 1);
        Drum(w, rng, t0 + beat * (static_cast<float>(i) + 0.5f), 2);
      }
      if (bar % 2 == 1)
        for (int i = 0; i < 4; ++i) Tone(w, t0 + beat * static_cast<float>(i), beat * 0.8f, chord[(i * 2) % 3] + 12, 0.08f, 2.0f, true);
    } else {  // bonus: bright fast arpeggios and bells
      // Sixteenths: the first eight sit an octave up and the last eight two octaves up.
      for (int i = 0; i < 16; ++i)
        Tone(w, t0 + beat * 0.25f * static_cast<float>(i), beat * 0.24f, chord[i % 3] + 12 * (1 + i / 8), 0.12f, 6.0f, true);
      Tone(w, t0, beat * 2, root + 24, 0.1f, 2.0f);
      for (int i = 0; i < 4; ++i) Drum(w, rng, t0 + beat * static_cast<float>(i), i == 0 ? 0 : 2);
      Tone(w, t0, beat * 4, root - 12, 0.18f, 0.8f);
    }
  }
  return w;
}

}  // namespace

void MakeSounds(Output& out) {
  // All the sample sounds share this rng in call order, so reordering the writes changes how each
  // one sounds.
  Rng rng(0x50D5);
  // The main window's built-in samples, named as the sound library names them.
  const std::string s = "Sounds\\Samples\\";
  WriteWave(out, s + "SG_MediumExplode.wav", Boom(rng, 0.9f, 5.0f, 0.35f));
  WriteWave(out, s + "AUG-1.WAV", Shot(rng, 0.18f, 28.0f, 0.8f, 0.9f));
  WriteWave(out, s + "Pistol-01.wav", Shot(rng, 0.3f, 18.0f, 0.55f, 1.0f));
  // The start and end frequencies of the whine for RicStone01 to RicStone04.
  const float whines[4][2] = {{3200, 900}, {2600, 1400}, {4000, 1800}, {2200, 700}};
  for (int i = 0; i < 4; ++i)
    WriteWave(out, s + "RicStone0" + std::to_string(i + 1) + ".wav", Ricochet(rng, whines[i][0], whines[i][1]));
  WriteWave(out, s + "GL_ExplodeSmoke.wav", Boom(rng, 2.2f, 2.2f, 0.2f));
  WriteWave(out, s + "Скрипт.wav", Chime());
  // The file the character catalogue adds as the bots' shot.
  WriteWave(out, "Sounds\\Weapons\\Pistol-01.wav", Shot(rng, 0.3f, 16.0f, 0.5f, 1.0f));

  // Voices and music at the paths the asset list gives them.
  const std::vector<Wave> bots = {Voice(120, {{kE, 0.18f}, {kA, 0.3f}}), Voice(105, {{kO, 0.35f}}),
                                  Voice(135, {{kA, 0.15f}, {kU, 0.15f}, {kA, 0.3f}}), Voice(95, {{kU, 0.25f}, {kO, 0.4f}})};
  const std::vector<Wave> hero = {Voice(150, {{kA, 0.2f}, {kI, 0.25f}}), Voice(165, {{kO, 0.18f}, {kE, 0.3f}}),
                                  Voice(140, {{kU, 0.3f}}), Voice(155, {{kE, 0.15f}, {kA, 0.15f}, {kO, 0.25f}}),
                                  Voice(170, {{kI, 0.2f}, {kA, 0.35f}})};
  // The number after "BotS" picks bots[(n - 1) % 4], so BotS5 reuses the first line. The hero
  // names map the same way over five lines, with the prefix length measured in bytes. stoi throws
  // if no digits follow. Entries matching no case are skipped.
  for (const AssetEntry& e : AssetEntries()) {
    if (e.name.rfind("BotS", 0) == 0) {
      WriteWave(out, e.path, bots.at(static_cast<size_t>(std::stoi(e.name.substr(4)) - 1) % bots.size()));
    } else if (e.name.rfind("БорвикS", 0) == 0) {
      WriteWave(out, e.path, hero.at(static_cast<size_t>(std::stoi(e.name.substr(std::string("БорвикS").size())) - 1) % hero.size()));
    } else if (e.name == "MusicMenu") {
      WriteWave(out, e.path, Song(80, 10, {57, 53, 48, 55}, {3, 4, 4, 4}, 0, 1));   // A minor, 30 s
    } else if (e.name == "MusicGame") {
      WriteWave(out, e.path, Song(120, 16, {52, 52, 48, 50}, {3, 3, 4, 4}, 1, 2));  // E minor, 32 s
    } else if (e.name == "MusicBonus") {
      WriteWave(out, e.path, Song(140, 14, {60, 65, 67, 60}, {4, 4, 4, 4}, 2, 3));  // C major, 24 s
    }
  }
}

}  // namespace gamedata
