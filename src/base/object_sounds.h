// Samples played on objects of the scene: one emitter per object and sample.
#pragma once
#include <string>

namespace platform {
class Node;
class SoundLibrary;
}  // namespace platform

// The library every emitter plays from; the engine sets it with its components.
extern platform::SoundLibrary* ObjectSoundLibrary;

void PlayObjectSound(platform::Node* object, const std::string& name, float minDistance, float maxDistance);
// Gives the object its emitter for the sample now, so that playing it later
// adds nothing to the scene.
void PrepareObjectSound(platform::Node* object, const std::string& name);
// Played at full loudness wherever the listener is (the hero's own sounds),
// on the object's first emitter, whatever sample it held.
void PlayFlatSound(platform::Node* object, const std::string& name);
