// The archiver's process on Windows (run under Wine): the command line comes
// through as given, stdin reaches the program, and the time limit ends the
// program with all it started, which would otherwise hold our output open.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/process.h"

using platform::RunProcess;

TEST(WindowsProcess, ArgumentsStandardInputAndExitCodeComeThrough) {
  struct Case {
    std::vector<std::string> argv;
    std::optional<std::string> input;
    int exitCode;
    const char* output;
  } cases[] = {
      // cmd.exe echoes its command line as written, quotes and all.
      {{"cmd", "/c", "echo", "two words"}, std::nullopt, 0, "\"two words\""},
      {{"cmd", "/c", "exit", "3"}, std::nullopt, 3, ""},
      {{"cmd", "/c", "more"}, std::string("secret line\r\n"), 0, "secret line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    const auto r = RunProcess(c.argv, {}, c.input, 60);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
  }
  EXPECT_FALSE(RunProcess({"no-such-program-anywhere"}, {}, std::nullopt, 10).started);
}

TEST(WindowsProcess, TheTimeLimitEndsTheWholeTree) {
  const auto start = std::chrono::steady_clock::now();
  // cmd waits for ping, which keeps the output pipe open for a minute.
  const auto r = RunProcess({"cmd", "/c", "ping -n 60 127.0.0.1 & echo finished"}, {}, std::nullopt, 2);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r.timedOut);
  EXPECT_LT(took, 30.0);
  EXPECT_EQ(r.output.find("finished"), std::string::npos) << r.output;
}
