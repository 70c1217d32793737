// Settings from the environment and the command line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/core/settings.h"

TEST(Settings, DefaultsEnvironmentAndOptions) {
  // Settings are global, so a copy is taken here and put back at the end for the tests that
  // follow.
  const platform::Settings saved = platform::GetSettings();
  EXPECT_EQ(platform::GetSettings().ArchivePassword, platform::DefaultArchivePassword());
  ::setenv("GAME_ARCHIVE_PASSWORD", "from-env", 1);
  ::setenv("GAME_ARCHIVER", "/opt/7zz", 1);
  const std::string file = testing::TempDir() + "pw.txt";
  // The trailing CR LF must be stripped from the password file, and the non-ASCII letters kept as
  // written.
  std::ofstream(file) << "from file с буквами\r\n";
  // The options LoadSettings knows are removed together with their values; the unknown ones stay,
  // in order, for the caller.
  std::vector<std::string> args{"--headless", "--archive-password-file", file, "--archiver", "7z", "--x"};
  platform::LoadSettings(args);
  // Command-line options win over the environment variables set just above.
  EXPECT_EQ(platform::GetSettings().ArchivePassword, "from file с буквами");
  EXPECT_EQ(platform::GetSettings().Archiver, "7z");
  EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--x"}));

  std::vector<std::string> env_only;
  // With no options at all, both values fall back to the environment.
  platform::LoadSettings(env_only);
  EXPECT_EQ(platform::GetSettings().ArchivePassword, "from-env");
  EXPECT_EQ(platform::GetSettings().Archiver, "/opt/7zz");

  std::vector<std::string> dangling{"--archiver"};
  // An option with no value after it, or a password file that cannot be read, must throw
  // runtime_error.
  EXPECT_THROW(platform::LoadSettings(dangling), std::runtime_error);
  std::vector<std::string> unreadable{"--archive-password-file", "/nonexistent"};
  EXPECT_THROW(platform::LoadSettings(unreadable), std::runtime_error);
  ::unsetenv("GAME_ARCHIVE_PASSWORD");
  ::unsetenv("GAME_ARCHIVER");
  platform::GetSettings() = saved;
}
