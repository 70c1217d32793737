// The file chooser's folder listing: folders first, endings in any case,
// Cyrillic names.
#include "platform/render/file_chooser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileChooser, ListsFoldersFirstThenMatchingFilesByName) {
  // The process id keeps parallel runs of this test out of each other's folder, and clearing it
  // first removes anything a crashed earlier run left behind.
  const fs::path dir = fs::temp_directory_path() / ("chooser_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Уровни");
  fs::create_directories(dir / "a.Script");  // a folder, whatever its name
  for (const char* f : {"Мой.Script", "b.SCRIPT", "Level.3DS", "ё.script"}) std::ofstream(dir / f) << "x";

  struct Case {
    std::vector<std::string> endings;
    std::vector<std::string> names;
  };
  // Files are ordered ignoring case ("b.SCRIPT" before "Level.3DS"). An empty ending list keeps
  // every file, and ".nothing" matching no file adds nothing.
  const Case cases[] = {
      {{".Script"}, {"a.Script", "Уровни", "b.SCRIPT", "Мой.Script", "ё.script"}},
      {{}, {"a.Script", "Уровни", "b.SCRIPT", "Level.3DS", "Мой.Script", "ё.script"}},
      {{".3ds", ".nothing"}, {"a.Script", "Уровни", "Level.3DS"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const FolderEntry& e : ListFolder(dir, c.endings)) names.push_back(e.name);
    // The first ending names the failing case, and the no-filter case prints nothing.
    EXPECT_EQ(names, c.names) << (c.endings.empty() ? "" : c.endings[0]);
  }
  // A missing folder yields an empty list instead of an exception.
  EXPECT_TRUE(ListFolder(dir / "нет", {}).empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
