// Characters, weapon and marker models, and sounds of the demo game folder.
// Each call writes its files under the output folder, deterministically.
#pragma once

namespace gamedata {

struct Output;

// "Models\Players.7z" with the hero and the eleven bot kinds (SMD meshes,
// animations and skins); the unpacked files are not left behind.
void MakeCharacters(Output& out);
// Weapon models under "Models\Weapons\" and the pick-up and marker models
// under "models\Инвентарь\", with their textures.
void MakeModels(Output& out);
// The built-in samples, the pistol shot, the voices and the music loops.
void MakeSounds(Output& out);

}  // namespace gamedata
