// Writers of the small character fixtures.
#include "character_files.h"

#include <unistd.h>

#include <fstream>

#include "characters/catalogue.h"
#include "characters/hero.h"
#include "platform/core/files.h"
#include "platform/core/texts.h"
#include "platform/geom/mesh.h"
#include "platform/window/input.h"

namespace {

// The mesh and the animations share one node table so their skeletons match. Node 0 is the root
// (parent -1) and node 1 hangs from it.
const char* const kNodes =
    "nodes\n"
    "0 \"Bip01\" -1\n"
    "1 \"Bip01 R Hand\" 0\n"
    "end\n";

}  // namespace

// The bind pose puts bone 1 ten units along X from the root. The single triangle names `texture`
// and then gives three vertices as bone, position, normal and UV. All three have the normal
// (0,0,1), and the corner at (10,0,0) is tied to bone 1.
std::string SmdMesh(const std::string& texture) {
  return std::string("version 1\n") + kNodes +
         "skeleton\ntime 0\n0 0 0 0 0 0 0\n1 10 0 0 0 0 0\nend\n"
         "triangles\n" +
         texture +
         "\n"
         "0 0 0 0 0 0 1 0 0\n"
         "1 10 0 0 0 0 1 1 0\n"
         "0 0 10 0 0 0 1 0 1\n"
         "end\n";
}

// Frame f moves the root to x = 5·f while bone 1 stays at its offset of 10, so three frames put
// the root at 0, 5 and 10. With zero frames the skeleton block is empty.
std::string SmdAnimation(int frames) {
  std::string s = std::string("version 1\n") + kNodes + "skeleton\n";
  for (int f = 0; f < frames; ++f) {
    s += "time " + std::to_string(f) + "\n";
    s += "0 " + std::to_string(5 * f) + " 0 0 0 0 0\n";
    s += "1 10 0 0 0 0 0\n";
  }
  return s + "end\n";
}

// Parent folders are created first, and binary mode writes the text byte for byte, so the "\r\n"
// endings that callers pass survive.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The material's name doubles as the name of the only part, and that part covers all three
// indices.
void WriteWeapon3ds(const fs::path& file, const std::string& material) {
  platform::MeshData m;
  m.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
  m.indices = {0, 1, 2};
  m.parts = {{material, 0, 3}};
  m.materials = {{material, "", glm::vec4(1.0f)}};
  fs::create_directories(file.parent_path());
  platform::Save3ds(m, file.string());
}

// The current folder is saved before anything changes so the destructor can restore it. The tag
// and the process id keep fixtures and parallel runs apart, and removing first clears a leftover
// from an earlier run with the same name.
GameFolder::GameFolder(const std::string& tag) : saved_(platform::CurrentFolder()) {
  root_ = fs::temp_directory_path() / ("characters_" + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(root_);
  fs::create_directories(root_);
}

// The error_code overloads keep the destructor from throwing. Leaving the folder before removing
// it means the process is never inside the tree being deleted.
GameFolder::~GameFolder() {
  std::error_code ec;
  fs::current_path(saved_, ec);
  fs::remove_all(root_, ec);
}

// Leading slashes are stripped because std::filesystem's operator/ with an absolute right side
// replaces the root. For example, "/Models/X" would otherwise yield "/Models/X" instead of
// root_/"Models/X".
fs::path GameFolder::Under(const std::string& windowsPath) const {
  std::string p = platform::SlashPath(windowsPath);
  while (!p.empty() && p.front() == '/') p.erase(0, 1);
  return root_ / p;
}

// Kind i's skin is named (i+1).jpg, and its mesh names that same picture. Every animation is a
// three-frame clip.
void GameFolder::AddKinds() {
  for (int i = 0; i < KIND_COUNT; ++i) {
    const fs::path dir = Under(KindTable[i].Folder);
    WriteText(dir / KindTable[i].Mesh, SmdMesh(std::to_string(i + 1) + ".jpg"));
    for (const char* anim : KindAnimations) WriteText(dir / anim, SmdAnimation(3));
    WriteText(dir / (std::to_string(i + 1) + ".jpg"), "picture");
  }
}

void GameFolder::AddHero() {
  const fs::path dir = Under(HeroFolder);
  WriteText(dir / HeroMesh, SmdMesh("7773.jpg"));
  // Animation slots 1 to 8 get clips of 3 to 10 frames, so the files differ in length. Slot 0 of
  // HeroAnimationFiles is not written.
  for (int i = 1; i <= 8; ++i) WriteText(dir / HeroAnimationFiles[i], SmdAnimation(2 + i));
}

void GameFolder::AddWeapons() {
  const fs::path dir = Under(WeaponFolder);
  // Hand models 1 to 4 are written with materials "part1" to "part4"; entry 0 of HandModels is
  // skipped.
  for (int i = 1; i <= 4; ++i) {
    WriteWeapon3ds(dir / HandModels[static_cast<size_t>(i)].Model, "part" + std::to_string(i));
    WriteText(dir / HandModels[static_cast<size_t>(i)].Texture, "picture");
  }
}

int GameFolder::CountSmdFiles() const {
  int n = 0;
  const fs::path models = root_ / "Models";
  // The early return is needed because recursive_directory_iterator throws on a folder that does
  // not exist.
  if (!fs::exists(models)) return 0;
  for (const auto& e : fs::recursive_directory_iterator(models))
    if (e.is_regular_file() && platform::FoldCase(e.path().extension().string()) == ".smd") ++n;
  return n;
}

void HeroWorld::Build(const GameFolder* game, const glm::vec4& position) {
  // With gravity at zero the hero floats where he was created, until a test sets gravity itself.
  manager.gravity = 0;
  hero.WorldRoot = &root;
  CreateHero(hero, root, position, "Player1");
  if (game) {
    // The hero's files are opened by bare name, so loading runs inside his folder, and the guard
    // restores the previous folder when the block ends.
    platform::FolderGuard keep;
    platform::SetCurrentFolder(game->Under(HeroFolder));
    LoadHeroModel(hero, HeroMesh, &materials);
    for (int i = 1; i <= 8; ++i) AddHeroAnimation(hero, i, HeroAnimationFiles[i]);
  }
  AttachCamera(hero, camera);
  // The collider is set up last, after the model and camera are attached.
  SetHeroCollider(hero, manager, {40, 100, 40, 0}, 0, 0.1f, 0.1f);
}

void HeroWorld::Step(float dt) {
  // Physics runs first, so the scene is updated from positions that already include this step's
  // movement.
  manager.Step(dt);
  scene.Update(dt);
}

// Keys are released before the layout changes, and the destructor goes back to "us", so a later
// test never inherits held keys or a foreign layout.
HeldKeys::HeldKeys(const char* layout) {
  platform::ReleaseAllKeys();
  platform::SetKeyboardLayout(layout);
}

HeldKeys::~HeldKeys() {
  platform::ReleaseAllKeys();
  platform::SetKeyboardLayout("us");
}

void HeldKeys::Hold(platform::Key key) const { platform::SetKeyHeld(key, true); }
