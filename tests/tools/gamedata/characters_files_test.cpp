// The generated characters, models and sounds read back through the game's
// own loaders (SMD, 3DS) and libsndfile, from the packed character archive.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "characters.h"
#include "gamedata.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/geom/mesh.h"
#include "platform/geom/smd.h"

namespace {

namespace fs = std::filesystem;

// One generated folder for the whole suite: making it takes a while.
class GeneratedFiles : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. The process id in the folder name keeps parallel test
  // programs apart, and the remove_all clears anything left by an earlier run with the same id.
  // The three generators all write through one Output, so characters, models and sounds end up
  // side by side under root_. The unpack below runs in root_/Models and expects Players.7z there,
  // so it has to come after the generators.
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("characters_files_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    gamedata::Output out{root_};
    gamedata::MakeCharacters(out);
    gamedata::MakeModels(out);
    gamedata::MakeSounds(out);
    // Unpack the character archive the way the game does: password on stdin.
    const auto r = platform::RunProcess({platform::FindProgram("7zz").string(), "x", "Players.7z", "-y"},
                                        root_ / "Models", platform::GetSettings().ArchivePassword + "\n");
    // A non-zero exit from the archiver fails the suite setup, with the archiver's own output
    // attached to the message.
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  // Deletes the whole generated tree, including the characters unpacked from the archive.
  static void TearDownTestSuite() { fs::remove_all(root_); }
  // Lets the tests name files in the game's backslash form and get an absolute path under root_
  // through platform::SlashPath, for example "Models\\Players\\Hero\\".
  static std::string P(const std::string& windowsPath) { return (root_ / platform::SlashPath(windowsPath)).string(); }
  static fs::path root_;
};
// The static member is not declared inline, so it needs this definition outside the class.
fs::path GeneratedFiles::root_;

// One bot kind: its folder under Models\Players, the SMD mesh file inside that folder, and the
// bone name its skeleton must contain.
struct Kind {
  const char* folder;
  const char* mesh;
  const char* hand;  // the right-hand bone the weapon hangs on
};

// The hand bone is kept per kind because one entry (the last but one) uses a Bip02 skeleton rather
// than Bip01.
const Kind kKinds[] = {
    {"LowPoly", "stafaz.smd", "Bip01 R Hand"},      {"Pirat", "пират.smd", "Bip01 R Hand"},
    {"6Солдат", "6солдат.smd", "Bip01 R Hand"},     {"ЖелезРук", "3киберРук.smd", "Bip01 R Hand"},
    {"капитан", "1капитан.smd", "Bip01 R Hand"},    {"Босс", "8 Босс.smd", "Bip01 R Hand"},
    {"кибор", "2кибер.smd", "Bip01 R Hand"},        {"лои", "7лои.smd", "Bip01 R Hand"},
    {"пират", "5 пират.smd", "Bip01 R Hand"},       {"праврук!!", "9 праврук.smd", "Bip02 R Hand"},
    {"Вампирка!!", "4вамп.smd", "Bip01 R Hand"},
};

// Measures a mesh's extent along Z. For a mesh with no vertices the starting values stay as they
// are, and the result is -1e9 - 1e9 = -2e9.
float Height(const platform::SkinnedMesh& m) {
  float lo = 1e9f, hi = -1e9f;
  for (const auto& v : m.vertices) {
    lo = std::min(lo, v.position.z);
    hi = std::max(hi, v.position.z);
  }
  return hi - lo;
}

// Each pair is a file name and the clip name expected inside it. Every clip must have at least 10
// frames, and every bone track must be found in the mesh's skeleton, where Find gives a negative
// index for a missing bone.
void ExpectClips(const std::string& folder, const platform::SkinnedMesh& mesh,
                 const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [file, name] : files) {
    SCOPED_TRACE(folder + file);
    const platform::AnimationClip clip = platform::LoadSmdAnimation(folder + file);
    EXPECT_EQ(clip.name, name);
    EXPECT_GE(clip.FrameCount(), 10);
    // Every track finds its bone in the mesh's skeleton.
    for (const std::string& bone : clip.bones) EXPECT_GE(mesh.skeleton.Find(bone), 0) << bone;
  }
}

// Each kind must load with its hand bone and some triangles, and the material file of its first
// part must lie in the kind's own folder. Heights and triangle counts are stored by folder for the
// comparisons after the loop.
TEST_F(GeneratedFiles, EveryBotKindLoadsWithItsHandBoneAndFourClips) {
  std::map<std::string, float> heights;
  std::map<std::string, size_t> triangles;
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.mesh);
    const std::string folder = P(std::string("Models\\Players\\") + k.folder + "\\");
    const platform::SkinnedMesh mesh = platform::LoadSmdMesh(folder + k.mesh);
    EXPECT_GE(mesh.skeleton.Find(k.hand), 0);
    EXPECT_GT(mesh.indices.size(), 0u);
    // This is an ASSERT because parts[0] is read on the next line; it ends the test instead of
    // indexing an empty vector.
    ASSERT_FALSE(mesh.parts.empty());
    EXPECT_TRUE(fs::exists(folder + mesh.parts[0].material)) << "skin " << mesh.parts[0].material;
    heights[k.folder] = Height(mesh);
    // Indices come three per triangle, so size / 3 is the triangle count.
    triangles[k.folder] = mesh.indices.size() / 3;
    ExpectClips(folder, mesh, {{"Walk_Stop.smd", "Walk_Stop"}, {"Fire.smd", "Fire"}, {"Walk.smd", "Walk"},
                               {"Death01.smd", "Death01"}});
  }
  // The boss towers over the rest; kind 2 is drawn three times larger, so
  // its mesh is small; kind 1 is the cheapest to draw.
  EXPECT_GT(heights["Босс"], 1.3f * heights["6Солдат"]);
  EXPECT_LT(heights["Pirat"], 0.5f * heights["6Солдат"]);
  // Every kind other than LowPoly needs more than twice LowPoly's triangles; with LowPoly at 300
  // triangles, each other kind needs at least 601.
  for (const auto& [folder, count] : triangles)
    EXPECT_TRUE(folder == "LowPoly" || triangles["LowPoly"] * 2 < count) << folder << ": " << count;
}

TEST_F(GeneratedFiles, HeroLoadsWithHisEightClips) {
  const std::string folder = P("Models\\Players\\Hero\\");
  const platform::SkinnedMesh mesh = platform::LoadSmdMesh(folder + "7773.smd");
  EXPECT_GE(mesh.skeleton.Find("Bip01 R Hand"), 0);
  // The 188 ± 15 window accepts a hero height from 173 to 203 units.
  EXPECT_NEAR(Height(mesh), 188.0f, 15.0f);
  ExpectClips(folder, mesh,
              {{"Stand.smd", "Stand"}, {"run.smd", "run"}, {"walk.smd", "walk"}, {"Death01.smd", "Death01"},
               {"Fire.smd", "Fire"}, {"Granate002.SMD", "Granate002"}, {"Use2.smd", "Use2"},
               {"Walk_Fire.smd", "Walk_Fire"}});
}

// Each model needs more than four triangles, and the texture of its first material must sit in the
// model's own folder. The models are loaded by relative path from root_.
TEST_F(GeneratedFiles, EveryModelLoadsAsA3dsWithItsTextureBeside) {
  const std::vector<std::string> models = {
      "Models\\Weapons\\WeaponPistol.3DS", "Models\\Weapons\\WeaponRifle.3DS", "Models\\Weapons\\granate.3DS",
      "Models\\Weapons\\WeaponRifle2.3DS", "Models\\Weapons\\Granate.3DS",
      "models\\Инвентарь\\GameStart\\GameStart.3DS", "models\\Инвентарь\\GameKey\\GameKey.3DS",
      "models\\Инвентарь\\GameEnd\\GameEnd.3DS", "models\\Инвентарь\\Бомба\\Model boom.3DS",
      "models\\Инвентарь\\аптека\\aptechka.3DS", "models\\Инвентарь\\баксы\\баксы.3DS",
      "models\\Инвентарь\\патроны\\shell_box.3DS", "models\\Инвентарь\\МАГАЗИН\\МАГАЗИН.3DS",
      "models\\Инвентарь\\письмо\\письмо.3DS", "models\\Инвентарь\\БОТ\\БОТ.3DS"};
  platform::FolderGuard guard;
  // Switches the process's current folder so that the relative backslash paths below resolve under
  // root_.
  platform::SetCurrentFolder(root_);
  for (const std::string& path : models) {
    SCOPED_TRACE(path);
    const platform::MeshData mesh = platform::Load3ds(path);  // resolves case as the game does
    EXPECT_GT(mesh.TriangleCount(), 4u);
    ASSERT_FALSE(mesh.materials.empty());
    // Takes everything up to and including the last backslash, so
    // "Models\\Weapons\\WeaponPistol.3DS" gives "Models\\Weapons\\". Texture names are then looked
    // up beside the model.
    const std::string folder = path.substr(0, path.rfind('\\') + 1);
    EXPECT_TRUE(platform::FileExists(folder + mesh.materials[0].textureFile)) << mesh.materials[0].textureFile;
  }
  // These textures are checked by name directly, whether or not a model above names one of them as
  // its first material.
  for (const char* texture : {"gun_unw_.jpg", "granate.jpg", "granate-red2.jpg", "granate-green4.jpg"})
    EXPECT_TRUE(platform::FileExists(std::string("Models\\Weapons\\") + texture)) << texture;
  // The pistol hangs from the wrist: barrel toward -Z, grip toward +Y.
  const platform::Aabb pistol = platform::BoundingBox(platform::Load3ds("Models\\Weapons\\WeaponPistol.3DS"));
  EXPECT_LT(pistol.min.z, -20.0f);
  EXPECT_LT(pistol.max.z, 5.0f);
  EXPECT_GT(pistol.max.y, 4.0f);
}

// Each sound is decoded completely. Its length in seconds must fall inside its window, and its
// loudest sample must lie between 0.05 and 1.0.
TEST_F(GeneratedFiles, SoundsDecode) {
  struct Case {
    const char* path;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Sounds\\Samples\\SG_MediumExplode.wav", 0.3, 3}, {"Sounds\\Samples\\AUG-1.WAV", 0.05, 1},
      {"Sounds\\Samples\\Pistol-01.wav", 0.05, 1},       {"Sounds\\Samples\\RicStone01.wav", 0.2, 2},
      {"Sounds\\Samples\\RicStone04.wav", 0.2, 2},       {"Sounds\\Samples\\GL_ExplodeSmoke.wav", 0.5, 4},
      {"Sounds\\Samples\\Скрипт.wav", 0.2, 2},           {"Sounds\\Weapons\\Pistol-01.wav", 0.05, 1},
      {"Sounds\\Voices\\BotS1.wav", 0.2, 3},             {"Sounds\\Voices\\БорвикS5.wav", 0.2, 3},
      {"Sounds\\Music\\MusicMenu.wav", 20, 40},          {"Sounds\\Music\\MusicGame.wav", 20, 40},
      {"Sounds\\Music\\MusicBonus.wav", 20, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SF_INFO info{};
    SNDFILE* f = sf_open(P(c.path).c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // sf_readf_float counts in frames, and each frame holds one interleaved sample per channel, so
    // the buffer holds frames × channels floats.
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    EXPECT_EQ(sf_readf_float(f, samples.data(), info.frames), info.frames);
    sf_close(f);
    // For example, 22050 frames at 44100 Hz make 0.5 s, which lies inside the 0.3 to 3 s window of
    // the explosion sample.
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // The peak is the largest absolute sample value.
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f) << "silent";
    EXPECT_LE(peak, 1.0f);
  }
}

}  // namespace
