// Starting programs: argument vectors, working folder, standard input, exit codes.
#include <gtest/gtest.h>

#include "platform/core/process.h"

namespace fs = std::filesystem;

TEST(RunProcess, MissingProgramIsNotStarted) {
  const auto r = platform::RunProcess({"/nonexistent/program"}, ".");
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(platform::RunProcess({"no-such-program-anywhere"}, ".").started);
  EXPECT_FALSE(platform::RunProcess({}, ".").started);
}

TEST(RunProcess, WorkingFolderExitCodeAndArgumentsAsGiven) {
  const auto pwd = platform::RunProcess({"pwd"}, "/tmp");
  ASSERT_TRUE(pwd.started);
  EXPECT_EQ(pwd.output, "/tmp\n");
  EXPECT_FALSE(platform::RunProcess({"pwd"}, "/nonexistent-folder").started);

  const auto code = platform::RunProcess({"sh", "-c", "exit 3"}, ".");
  EXPECT_TRUE(code.started);
  EXPECT_EQ(code.exitCode, 3);

  // No shell between us and the program: quotes and ";" reach it untouched.
  const auto echo = platform::RunProcess({"echo", "a b; rm -rf x", "\"q\""}, ".");
  EXPECT_EQ(echo.output, "a b; rm -rf x \"q\"\n");
}

TEST(RunProcess, StandardInput) {
  EXPECT_EQ(platform::RunProcess({"cat"}, ".", std::string("пароль\n")).output, "пароль\n");
  // Without data the input is empty, so a reader never waits on a terminal.
  const auto none = platform::RunProcess({"cat"}, ".");
  EXPECT_TRUE(none.started);
  EXPECT_EQ(none.output, "");
  // More than a pipe holds, in and out at once.
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(platform::RunProcess({"cat"}, ".", big).output.size(), big.size());
  // A program that never reads its input does not block us.
  EXPECT_EQ(platform::RunProcess({"true"}, ".", big).exitCode, 0);
}
