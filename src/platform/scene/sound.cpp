// Sound library lookups.
#include "platform/scene/sound.h"

#include "platform/core/texts.h"

namespace platform {

// Samples are held by pointer, so returned references stay valid as the vector grows.
SoundSample& SoundLibrary::Add(std::string name, std::string file) {
  auto s = std::make_unique<SoundSample>();
  s->name = std::move(name);
  s->file = std::move(file);
  samples_.push_back(std::move(s));
  return *samples_.back();
}

SoundSample& SoundLibrary::AddFile(std::string_view file) {
  // Splits at the last slash or backslash; with neither, the whole string is the name.
  const auto cut = file.find_last_of("\\/");
  std::string name(cut == std::string_view::npos ? file : file.substr(cut + 1));
  return Add(std::move(name), std::string(file));
}

// A linear scan in insertion order.
SoundSample* SoundLibrary::Find(std::string_view name) const {
  for (const auto& s : samples_)
    if (EqualsNoCase(s->name, name)) return s.get();
  return nullptr;
}

}  // namespace platform
