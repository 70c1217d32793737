// A damaged game folder: for each kind of file the game reads, a start on a
// copy of the demo folder where that file is empty, cut in half, noise, a
// folder or missing. Every start ends normally within its frames, names the
// file in its log, and lands in the main menu or plays on.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "platform/core/files.h"

namespace {

namespace fs = e2e::fs;

struct FileKind {
  const char* name;
  const char* archive;  // the archive holding the file, or "" when it lies in the folder
  const char* file;     // relative to the archive's contents or to the folder
  bool windowed;        // read only by a game that draws and sounds
  bool halfReadable;    // half of it is still a file of its kind (half a sound)
};

const FileKind kKinds[] = {
    {"Console", "", "Console", false, false},
    {"AssetList", "1-Game-1.7z", "M_Patch.Game", false, false},
    {"MenuPage", "1-Game-1.7z", "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", false, false},
    {"LevelScene", "Levels/1.7z", "1/Level.3DS", false, false},
    {"LevelScript", "Levels/1.7z", "1/Levels.Script", false, false},
    {"Smd", "Models/Players.7z", "Players/Hero/7773.smd", false, false},
    {"Picture", "", "Levels/1/l1floor.jpg", true, false},
    {"Sound", "", "Sounds/Music/MusicGame.wav", true, true},
    {"Shader", "", "shadowmap_vp.glsl", true, false},
    {"Archive", "", "Levels/1.7z", false, false},
};

enum class Damage { Empty, Half, Noise, Folder, Missing };
const Damage kDamages[] = {Damage::Empty, Damage::Half, Damage::Noise, Damage::Folder, Damage::Missing};
const char* Name(Damage d) {
  switch (d) {
    case Damage::Empty: return "empty";
    case Damage::Half: return "cut in half";
    case Damage::Noise: return "noise";
    case Damage::Folder: return "a folder";
    case Damage::Missing: return "missing";
  }
  return "?";
}

void Spoil(const fs::path& file, Damage damage) {
  const std::string bytes = platform::ReadFileBytes(file.string());
  fs::remove(file);
  switch (damage) {
    case Damage::Empty: std::ofstream(file, std::ios::binary).flush(); break;
    case Damage::Half: std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2); break;
    case Damage::Noise: {
      std::mt19937 random(7);
      std::string noise(std::max<size_t>(bytes.size(), 64), '\0');
      for (char& c : noise) c = static_cast<char>(random() & 0xFF);
      std::ofstream(file, std::ios::binary) << noise;
      break;
    }
    case Damage::Folder: fs::create_directories(file / "inside"); break;
    case Damage::Missing: break;
  }
}

class MalformedFolder : public ::testing::TestWithParam<FileKind> {};

TEST_P(MalformedFolder, EveryDamageIsReportedAndTheGameGoesOn) {
  const FileKind& kind = GetParam();
  const std::string base = fs::path(kind.file).filename().string();
  for (const Damage damage : kDamages) {
    SCOPED_TRACE(std::string(kind.file) + " " + Name(damage));
    const fs::path folder = e2e::FreshGameFolder(std::string("malformed_") + kind.name);
    e2e::WriteConsole(folder, {"1", "LEVEL1"});
    if (*kind.archive)
      e2e::RepackArchive(folder / kind.archive, [&](const fs::path& files) { Spoil(files / kind.file, damage); });
    else
      Spoil(folder / kind.file, damage);
    // Escape opens the main menu page from the level.
    const auto run =
        kind.windowed
            // The shadow question comes two seconds into the level, and the
            // frames are at most 60 a second.
            ? e2e::RunWindowed(folder, {"--window", "320x240", "--answer-dialogs", "ok", "--frames", "240"},
                               {"200 tap Escape"})
            : e2e::RunHeadless(folder, {"--frames", "260"}, {"200 tap Escape"});
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.output;
    if (!(damage == Damage::Half && kind.halfReadable)) {
      EXPECT_TRUE(run.Logged(base)) << "the file is not named\n" << run.output;
    }
    // Without a console file (a folder cannot be read either) the game
    // cannot know what to start: it says so and ends.
    const bool noConsole =
        std::string(kind.name) == "Console" && (damage == Damage::Missing || damage == Damage::Folder);
    if (noConsole) {
      EXPECT_TRUE(run.Logged("Нет файла Console")) << run.output;
    } else if (kind.windowed) {  // a windowed game has no state line: Escape shows the main menu
      EXPECT_TRUE(run.Logged("MENU: page Menu_ГЛАВНОЕ МЕНЮ")) << "not in the main menu\n" << run.output;
    } else {
      EXPECT_TRUE(run.State("menu") == "1" || run.State("ready") == "1") << "neither in the menu nor in play\n"
                                                                         << run.output;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFolder, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
