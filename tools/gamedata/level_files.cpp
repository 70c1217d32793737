// The level files: textures beside each level, the scene and its script in
// the level's archive, preview frames with their overlays.
#include "level_files.h"

#include <cmath>

#include "level_preview.h"
#include "level_textures.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/geom/mesh.h"

namespace gamedata {

glm::vec3 ImportedBarycentre(const std::filesystem::path& file) {
  // Through the game's own 3DS reader: it joins identical vertices, and the
  // centre the game moves the level by is the average of what is left.
  const platform::MeshData mesh = platform::Load3ds(file.string());
  if (mesh.vertices.empty()) throw platform::LoadError(file.string(), "no vertices");
  return platform::Barycentre(mesh);
}

namespace {
std::string Whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
}  // namespace

std::vector<std::string> ScriptLines(const LevelPlan& plan, glm::vec3 centre) {
  std::vector<std::string> lines;
  int k = 0;
  for (const ScriptPoint& p : plan.points) {
    const glm::vec3 at = p.position - centre;
    std::string action = p.action;
    if (p.blastHere) action += Whole(at.x) + ";" + Whole(at.y) + ";" + Whole(at.z) + ";0;>";
    lines.push_back(std::to_string(++k) + "|" + Whole(at.x) + "|" + Whole(at.y) + "|" + Whole(at.z) + "|" +
                    Whole(p.size) + "|" + Whole(p.radius) + "|" + Whole(p.recharge) + "|" + action + "|" + p.model +
                    "|");
  }
  return lines;
}

namespace {

// The overlay drawn over a preview frame: the colour of its top-left pixel
// (black) is transparent, so only the texts show, in the border's strips.
Image PreviewOverlay(const LevelPlan& plan, int k, int count) {
  Image img(1024, 768, Rgba{0, 0, 0, 255});
  const Rgba gold{255, 214, 90, 255}, light{235, 235, 240, 255}, edge{40, 30, 20, 255};
  img.OutlinedText(40, 660, 44, plan.title, gold, edge, Font::Bold);
  const std::string& caption = plan.captions[static_cast<size_t>(k - 1) % plan.captions.size()];
  img.OutlinedText(40, 712, 30, caption, light, edge);
  const std::string frame = "Кадр " + std::to_string(k) + " из " + std::to_string(count);
  img.OutlinedText(1024 - 40 - MeasureText(26, frame), 716, 26, frame, light, edge);
  return img;
}

void MakeLevel(const Output& out, int n) {
  const LevelPlan plan = PlanLevel(n);
  const std::string folder = "Levels\\" + std::to_string(n) + "\\";
  std::vector<Image> textures;
  for (int m = 0; m < kLevelMatCount; ++m) {
    textures.push_back(LevelTextureImage(n, m, plan.colours[static_cast<size_t>(m)]));
    WritePicture(out, folder + LevelTexture(n, m), textures.back());
  }
  Export3ds(out, folder + "Level.3DS", plan.geometry.Parts());
  // The game centres the scene on its barycentre; the script's points follow.
  const glm::vec3 centre = FileToWorld(ImportedBarycentre(out.Path(folder + "Level.3DS")));
  out.WriteText(folder + "Levels.Script", ScriptLines(plan, centre));

  const int count = static_cast<int>(plan.views.size());
  for (int k = 1; k <= count; ++k) {
    const auto& [eye, target] = plan.views[static_cast<size_t>(k - 1)];
    WritePicture(out, folder + "0\\" + std::to_string(k) + "вид.jpg",
                 RenderLevelView(plan, textures, eye, target, 800, 600));
    WritePicture(out, folder + "0\\т" + std::to_string(k) + ".JPG", PreviewOverlay(plan, k, count));
  }
  // Level 1's files also stay unpacked: the "ИГРАТЬ" command reads them there.
  const std::string d = std::to_string(n);
  PackArchive(out, "Levels\\" + d + ".7z", "Levels", {d + "\\Level.3DS", d + "\\Levels.Script"}, n != 1);
  platform::Log("GAMEDATA", "level " + d + ": " + std::to_string(plan.geometry.Triangles()) + " triangles, " +
                                std::to_string(plan.points.size()) + " script points");
}

}  // namespace

void MakeLevels(const Output& out) {
  for (int n = 1; n <= kLevelCount; ++n) MakeLevel(out, n);
}

}  // namespace gamedata
