// Files that are not what they should be, and log lines with NUL bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"

namespace fs = std::filesystem;

TEST(UntrustedCore, OnlyRegularFilesAreRead) {
  const fs::path root = fs::temp_directory_path() / ("untrusted_core_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "folder");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);  // reading it would wait for a writer
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"folder", "cannot read: it is a folder, not a file"},
               {"pipe", "cannot read: not a regular file"},
               {"missing", "cannot open file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      platform::ReadTextLines((root / c.name).string());
      ADD_FAILURE() << "read";
    } catch (const platform::LoadError& e) {
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
  fs::remove_all(root);
}

TEST(UntrustedCore, ALogLineKeepsWhatFollowsANul) {
  platform::SetLogSink({});
  ::testing::internal::CaptureStderr();
  platform::Log("SCRIPT", std::string("bad field 'a\0b' in line 3", 25));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SCRIPT: bad field 'a\\0b' in line 3\n");
}

TEST(UntrustedCore, Byte0x98SurvivesAReadAndAWrite) {
  const fs::path file = fs::temp_directory_path() / ("byte98_" + std::to_string(::getpid()));
  const std::vector<std::string> lines{platform::Cp1251ToUtf8("a\x98z")};
  platform::WriteTextLines(file.string(), lines);
  EXPECT_EQ(platform::ReadFileBytes(file.string()), "a\x98z\r\n");
  EXPECT_EQ(platform::ReadTextLines(file.string()), lines);
  fs::remove(file);
}
