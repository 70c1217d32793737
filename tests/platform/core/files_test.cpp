// Path resolution, code page 1251 text files and whole-or-nothing writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/error.h"
#include "platform/core/files.h"

namespace fs = std::filesystem;

// Builds a tree under a per-process temporary folder and makes it the current folder, so the
// relative names in the tests resolve against it. The tree has both Models and models, which
// differ only in case.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("files_test_" + std::to_string(::getpid()));
    // This clears anything left by an earlier run that had the same process id.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Models" / "Инвентарь" / "Баксы");
    std::ofstream(root_ / "Models" / "Инвентарь" / "Баксы" / "баксы.3DS") << "x";
    fs::create_directories(root_ / "Levels" / "1");
    fs::create_directories(root_ / "Models" / "Weapons");
    std::ofstream(root_ / "Models" / "Weapons" / "gun.3DS") << "g";
    fs::create_directories(root_ / "models" / "Инвентарь");
    std::ofstream(root_ / "Levels" / "1" / "Level.3DS") << "y";
    platform::SetCurrentFolder(root_);
  }
  void TearDown() override {
    // The current folder is moved out before root_ is removed, so later tests do not run from a
    // deleted folder.
    platform::SetCurrentFolder(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(FilesTest, ResolvesWindowsPathsCaseInsensitively) {
  // Each pair is a Windows-style name and the expected path relative to root_. The names cover
  // backslashes, any case, a leading ".", doubled and trailing separators, parts that do not
  // exist, and the case where both Models and models match.
  const std::pair<const char*, const char*> cases[] = {
      {"Levels\\1\\Level.3DS", "Levels/1/Level.3DS"},
      {"levels\\1\\level.3ds", "Levels/1/Level.3DS"},
      {"LEVELS/1/LEVEL.3DS", "Levels/1/Level.3DS"},
      {"models\\инвентарь\\БАКСЫ\\Баксы.3ds", "Models/Инвентарь/Баксы/баксы.3DS"},
      {".\\Levels\\\\1\\", "Levels/1"},
      {"Levels\\2\\New.txt", "Levels/2/New.txt"},  // missing parts are kept as written
      {"models\\Weapons\\gun.3DS", "Models/Weapons/gun.3DS"},  // the folder that holds the rest wins
      {"models\\Инвентарь", "models/Инвентарь"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::ResolvePath(in), fs::path(out)) << in;
  EXPECT_TRUE(platform::FileExists("levels\\1\\LEVEL.3ds"));
  EXPECT_FALSE(platform::FileExists("levels\\1\\nothing"));
  // An absolute path is resolved too: its lower-case parts below root_ are matched to the existing
  // folders.
  const fs::path abs = platform::ResolvePath((root_ / "levels/1/level.3ds").string());
  EXPECT_EQ(abs, root_ / "Levels/1/Level.3DS");
}

TEST_F(FilesTest, TextFilesAreCp1251WithCrLfAndReadAcceptsLf) {
  // The empty last line still ends with CR LF, so the file ends with two line breaks.
  platform::WriteTextLines("Console", {"1", "ГЛАВНОЕ МЕНЮ", ""});
  EXPECT_EQ(platform::ReadFileBytes("Console"), "1\r\n\xC3\xCB\xC0\xC2\xCD\xCE\xC5 \xCC\xC5\xCD\xDE\r\n\r\n");
  EXPECT_EQ(platform::ReadTextLines("console"), (std::vector<std::string>{"1", "ГЛАВНОЕ МЕНЮ", ""}));
  std::ofstream("lf.txt", std::ios::binary) << "a\nb\r\n\xEF";
  // Bare LF and CR LF endings are both accepted, a last line without an ending is kept, and the
  // high byte is read as code page 1251.
  EXPECT_EQ(platform::ReadTextLines("lf.txt"), (std::vector<std::string>{"a", "b", "п"}));
  EXPECT_THROW(platform::ReadTextLines("missing.txt"), platform::LoadError);
}

TEST_F(FilesTest, FailedReplaceLeavesTheOldFileWhole) {
  platform::WriteTextLines("keep.txt", {"old"});
  // A file size limit makes the write fail half way, even for root.
  struct sigaction ignore {}, old_action {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit drops, to 8 bytes, so the old limit can be restored afterwards. The
  // 100-character line plus CR LF is 102 bytes, so the write fails part way.
  small.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(platform::WriteTextLines("keep.txt", {std::string(100, 'n')}), platform::LoadError);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_EQ(platform::ReadTextLines("keep.txt"), std::vector<std::string>{"old"});

  // A folder in the way of the rename: the folder stays, no temporary is left.
  fs::create_directory("Console");
  // A rename cannot put a file in place of a folder, so the replace step fails after the temporary
  // file is written.
  EXPECT_THROW(platform::WriteTextLines("Console", {"1"}), platform::LoadError);
  EXPECT_TRUE(fs::is_directory("Console"));
  // Names holding ".tmp-" mark temporary files, and none may be left behind.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(FilesTest, ReplaceIsARenameSoReadersSeeOldOrNew) {
  platform::WriteFileAtomic("data.bin", "first");
  // Under POSIX rename, an open stream keeps the old file's contents after the name is replaced.
  std::ifstream held("data.bin");  // a reader holding the old file keeps reading it whole
  platform::WriteFileAtomic("data.bin", "second");
  std::string seen;
  held >> seen;
  EXPECT_EQ(seen, "first");
  EXPECT_EQ(platform::ReadFileBytes("data.bin"), "second");
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(FilesTest, FolderGuardRestoresTheCurrentFolder) {
  {
    // The guard records the current folder when it is built and restores it when it leaves scope.
    platform::FolderGuard guard;
    platform::SetCurrentFolder("Levels");
    EXPECT_EQ(platform::CurrentFolder(), root_ / "Levels");
  }
  EXPECT_EQ(platform::CurrentFolder(), root_);
  EXPECT_THROW(platform::SetCurrentFolder("nowhere"), platform::LoadError);
}
