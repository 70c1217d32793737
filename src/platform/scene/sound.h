// Sound as scene state: a library of named samples and emitters placed on
// scene objects. The audio device (elsewhere) reads them; without one the
// game runs silent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace platform {

struct SoundSample {
  std::string name;
  std::string file;            // as given when added (may be empty)
  std::shared_ptr<void> data;  // the audio back end's decoded sound, if any
};

class SoundLibrary {
 public:
  // Appends a sample; names may repeat (the first one is found).
  SoundSample& Add(std::string name, std::string file = {});
  // Appends a sample for a file, named by the file name without its folder
  // ("Sounds\Weapons\Pistol-01.wav" -> "Pistol-01.wav").
  SoundSample& AddFile(std::string_view file);
  // Ignoring case (ASCII and Cyrillic); the first match wins.
  SoundSample* Find(std::string_view name) const;
  std::size_t Count() const { return samples_.size(); }
  SoundSample& At(std::size_t i) const { return *samples_.at(i); }

 private:
  std::vector<std::unique_ptr<SoundSample>> samples_;
};

// Sits as a child of the object it sounds from (at its origin unless moved).
// Play() asks the back end to start the sample again; it sets playing and
// bumps playCount, which the back end compares to notice a new request.
class SoundEmitter : public Node {
 public:
  using Node::Node;
  SoundLibrary* library = nullptr;  // not owned
  std::string sample;
  float minDistance = 1.0f;   // full volume within this distance
  float maxDistance = 100.0f; // silent beyond it
  float volume = 1.0f;
  bool music = false;  // heard at the music's loudness, not the effects'
  bool loop = false;
  bool notPositioned = false;  // heard the same everywhere (play once, flat)
  bool playing = false;
  std::uint64_t playCount = 0;

  void Play() {
    playing = true;
    ++playCount;
  }
  void Stop() { playing = false; }
};

}  // namespace platform
