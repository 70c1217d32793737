// Unpacking archives with the real 7-Zip: password on stdin, Cyrillic names,
// and nothing left behind by a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "base/archives.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Packs the entries of source (relative names) into archive with a password.
void Pack(const fs::path& source, const fs::path& archive, const std::vector<std::string>& entries,
          const std::string& password, bool encryptHeaders) {
  // The "-p" switch with no value makes 7-Zip ask for the password, and "-y" answers yes to its
  // other prompts.
  std::vector<std::string> argv{platform::FindArchiver({}).string(), "a", "-p", archive.string(), "-y"};
  if (encryptHeaders) argv.push_back("-mhe=on");
  argv.insert(argv.end(), entries.begin(), entries.end());
  // The archiver runs inside source, so the entries are stored under their relative names. The
  // password goes on stdin twice because 7-Zip asks for it again to confirm when adding.
  const auto r = platform::RunProcess(argv, source, password + "\n" + password + "\n");
  // An ASSERT in this void helper leaves only Pack, not the test. A failed pack then shows up in
  // the test's own checks.
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

// Counts every file and folder below folder at any depth, not folder itself. Equal counts before
// and after a failed unpack show that nothing was left behind.
size_t CountEntries(const fs::path& folder) {
  size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
  return n;
}

}  // namespace

class ArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test in this fixture needs a real archiver, so each test stops here when none is
    // found.
    ASSERT_FALSE(platform::FindArchiver({}).empty()) << "7-Zip is not installed";
    // The process id keeps parallel runs apart. remove_all clears what an aborted earlier run
    // left.
    root_ = fs::temp_directory_path() / ("archives_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // The Cyrillic folder and file names check that non-ASCII names survive packing and unpacking.
    fs::create_directories(root_ / "src" / "Модели" / "Инвентарь");
    std::ofstream(root_ / "src" / "Модели" / "Инвентарь" / "баксы.txt") << "деньги";
    std::ofstream(root_ / "src" / "Console") << "1\r\nLEVEL1\r\n";
    fs::create_directories(root_ / "game" / "Levels");
    // The tests change ArchivePassword and Archiver, so the settings are copied here and put back
    // in TearDown.
    saved_ = platform::GetSettings();
    // The unpack calls resolve their paths against the current folder, and the game folder stands
    // in for it here.
    platform::SetCurrentFolder(root_ / "game");
  }
  void TearDown() override {
    platform::GetSettings() = saved_;
    // The process leaves root_ before root_ is deleted, so it is not left standing in a removed
    // folder.
    platform::SetCurrentFolder(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  fs::path root_;
  platform::Settings saved_;
};

TEST_F(ArchivesTest, GameArchiveUnpacksWithTheDefaultPassword) {
  fs::create_directories(root_ / "src" / "Меню" / "Старое");
  std::ofstream(root_ / "src" / "Меню" / "Старое" / "главное.jpg") << "картинка";
  std::ofstream(root_ / "src" / "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save") << "Меню\\главное.jpg\r\n";
  Pack(root_ / "src", root_ / "game" / "1-Game-1.7z", {"Меню", "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"},
       platform::DefaultArchivePassword(), true);
  // The stale file with the same name as an archived one must be replaced by the archive's copy.
  std::ofstream(root_ / "game" / "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save") << "old";
  UnpackGameArchive((root_ / "game").string());
  EXPECT_EQ(ReadAll(root_ / "game" / "Меню" / "Старое" / "главное.jpg"), "картинка");
  EXPECT_EQ(ReadAll(root_ / "game" / "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save"), "Меню\\главное.jpg\r\n");  // replaced
  // rfind(".unpack", 0) == 0 means the name starts with ".unpack", the scratch folder that must be
  // gone after a success.
  for (const auto& e : fs::directory_iterator(root_ / "game"))
    EXPECT_NE(e.path().filename().string().rfind(".unpack", 0), 0u) << "scratch folder left";
}

TEST_F(ArchivesTest, LevelArchiveUnpacksBesideItsFolderAndKeepsTheCurrentFolder) {
  fs::create_directories(root_ / "lvl" / "2");
  std::ofstream(root_ / "lvl" / "2" / "Levels.Script") << "script";
  Pack(root_ / "lvl", root_ / "game" / "Levels" / "2.7z", {"2"}, platform::DefaultArchivePassword(), true);
  // The level is named as a backslash path relative to the current folder. The archive Levels/2.7z
  // holds the folder "2", which must land inside Levels.
  UnpackLevelArchive("Levels\\2\\");
  EXPECT_EQ(ReadAll(root_ / "game" / "Levels" / "2" / "Levels.Script"), "script");
  // Unpacking must leave the current folder as it found it.
  EXPECT_EQ(platform::CurrentFolder(), root_ / "game");
  // Case of the folder name in the command does not matter.
  fs::remove_all(root_ / "game" / "Levels" / "2");
  UnpackLevelArchive("levels\\2\\");
  EXPECT_TRUE(fs::exists(root_ / "game" / "Levels" / "2" / "Levels.Script"));
}

TEST_F(ArchivesTest, FailuresLeaveNothingBehindAndNeverHang) {
  // 1.7z keeps its names readable and 3.7z encrypts them, so a wrong password fails at different
  // points. 4.7z is junk, and no 5.7z is ever made.
  Pack(root_ / "src", root_ / "game" / "Levels" / "1.7z", {"Модели"}, "right", false);
  Pack(root_ / "src", root_ / "game" / "Levels" / "3.7z", {"Модели"}, "right", true);
  std::ofstream(root_ / "game" / "Levels" / "4.7z") << "not an archive";
  // The count is taken after all the archives exist, so only files left by an unpack can change
  // it.
  const size_t before = CountEntries(root_ / "game");

  // The unpack takes its password from the settings, not from an argument.
  platform::GetSettings().ArchivePassword = "wrong";
  struct Case {
    const char* archive;
    const char* why;
  } cases[] = {{"1.7z", "wrong password, names readable"},
               {"3.7z", "wrong password, names encrypted"},
               {"4.7z", "broken archive"},
               {"5.7z", "missing archive"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(platform::UnpackArchive(root_ / "game" / "Levels", c.archive)) << c.why;
    EXPECT_EQ(CountEntries(root_ / "game"), before) << c.why;
  }

  platform::GetSettings().ArchivePassword = "right";
  // A bad archiver path must fail as well, even with the right password, without creating
  // anything.
  platform::GetSettings().Archiver = "/nonexistent/7zz";
  EXPECT_FALSE(platform::UnpackArchive(root_ / "game" / "Levels", "1.7z"));
  EXPECT_EQ(CountEntries(root_ / "game"), before);

  // With the Archiver setting empty, the right password must now unpack 1.7z. This shows the
  // earlier failures came from the cases themselves.
  platform::GetSettings().Archiver.clear();
  EXPECT_TRUE(platform::UnpackArchive(root_ / "game" / "Levels", "1.7z"));
  // The contents land in Levels, beside the archive.
  EXPECT_TRUE(fs::exists(root_ / "game" / "Levels" / "Модели" / "Инвентарь" / "баксы.txt"));
}

TEST(RunAndWait, MissingProgramReturnsFalseAtOnce) {
  // A program that cannot start gives false right away instead of waiting.
  EXPECT_FALSE(platform::RunAndWait("/nonexistent/7z", {"x"}, "."));
  int code = -1;
  // A program that starts counts as success even when it exits with 2, and that code comes back
  // through the last argument.
  EXPECT_TRUE(platform::RunAndWait("sh", {"-c", "exit 2"}, ".", std::nullopt, &code));
  EXPECT_EQ(code, 2);
}
