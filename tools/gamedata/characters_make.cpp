// Writes the characters: every mesh, clip and skin packed as
// "Models\Players.7z" holding "Players\..."; the skins also stay unpacked in
// the kind folders, where the game looks for them before any unpacking.
#include <string>
#include <vector>

#include "characters.h"
#include "gamedata.h"
#include "smd_cast.h"

namespace gamedata {

void MakeCharacters(Output& out) {
  const auto& cast = smd::Cast();
  std::vector<std::string> packed;
  std::vector<std::pair<std::string, Image>> skins;
  for (size_t i = 0; i < cast.size(); ++i) {
    const smd::CastMember& m = cast[i];
    const std::string folder = "Players\\" + m.folder + "\\";
    const smd::Model model = smd::MakeModel(m);
    out.WriteBytes("Models\\" + folder + m.mesh, smd::MeshText(model));
    packed.push_back(folder + m.mesh);
    const smd::Rig rig = smd::MakeRig(m.build);
    for (const smd::ClipSpec& c : m.clips) {
      const std::string name = c.file.substr(0, c.file.find('.'));
      out.WriteBytes("Models\\" + folder + c.file,
                     smd::ClipText(rig.bones, smd::MakeClip(rig, c.motion, name, c.frames)));
      packed.push_back(folder + c.file);
    }
    Image skin = smd::PaintSkin(m.palette, 0x5EED0000u + i);
    WritePicture(out, "Models\\" + folder + m.skin, skin);
    packed.push_back(folder + m.skin);
    skins.emplace_back("Models\\" + folder + m.skin, std::move(skin));
  }
  PackArchive(out, "Models\\Players.7z", "Models", packed, true);
  for (const auto& [path, skin] : skins) WritePicture(out, path, skin);
}

}  // namespace gamedata
