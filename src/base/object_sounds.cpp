// Samples played on objects of the scene.
#include "base/object_sounds.h"

#include "platform/scene/objects.h"
#include "platform/scene/sound.h"

platform::SoundLibrary* ObjectSoundLibrary = nullptr;

namespace {

platform::SoundEmitter* FindEmitter(platform::Node& node) {
  for (size_t i = 0; i < node.ChildCount(); ++i)
    if (auto* e = dynamic_cast<platform::SoundEmitter*>(&node.Child(i))) return e;
  return nullptr;
}

// The object's emitter for this sample, if it has played it before.
platform::SoundEmitter* FindEmitter(platform::Node& node, const std::string& sample) {
  for (size_t i = 0; i < node.ChildCount(); ++i)
    if (auto* e = dynamic_cast<platform::SoundEmitter*>(&node.Child(i)); e && e->sample == sample) return e;
  return nullptr;
}

// One emitter per object and sample, played again each time: reused objects
// (bullet heads and sprites) would otherwise gather emitters without end, and
// the audio sync walks every one of them each frame.
platform::SoundEmitter& ObjectEmitter(platform::Node& object, const std::string& name) {
  if (platform::SoundEmitter* found = FindEmitter(object, name)) return *found;
  auto& emitter = object.AddChild<platform::SoundEmitter>("Sound");
  emitter.sample = name;
  return emitter;
}

}  // namespace

void PlayFlatSound(platform::Node* object, const std::string& name) {
  if (!object) return;
  platform::SoundEmitter* emitter = FindEmitter(*object);
  if (!emitter) emitter = &object->AddChild<platform::SoundEmitter>("HeroSound");
  emitter->library = ObjectSoundLibrary;
  emitter->sample = name;
  emitter->maxDistance = 2000.0f;
  emitter->minDistance = 500.0f;
  emitter->notPositioned = true;
  emitter->Play();
}

void PlayObjectSound(platform::Node* object, const std::string& name, float minDistance, float maxDistance) {
  if (!object) return;
  platform::SoundEmitter& emitter = ObjectEmitter(*object, name);
  emitter.library = ObjectSoundLibrary;
  emitter.sample = name;
  emitter.maxDistance = maxDistance;
  emitter.minDistance = minDistance;
  emitter.Play();
}

void PrepareObjectSound(platform::Node* object, const std::string& name) {
  if (object) ObjectEmitter(*object, name).library = ObjectSoundLibrary;
}
