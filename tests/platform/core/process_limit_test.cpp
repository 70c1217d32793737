// Started programs under a time limit, in a process group of their own: the
// limit, our end and their own end take the whole group along.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/process.h"
#include "platform/core/settings.h"

namespace fs = std::filesystem;

namespace {

// Gone, or a zombie that only waits for init to reap it.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t paren = text.rfind(')');
  return text.empty() || (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z');
}

bool GoneSoon(pid_t pid) {
  for (int i = 0; i < 100 && !Gone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return Gone(pid);
}

std::vector<pid_t> Pids(const std::string& text) {
  std::istringstream in(text);
  std::vector<pid_t> pids;
  for (pid_t p; in >> p;) pids.push_back(p);
  return pids;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A shell that ignores SIGTERM (so does the sleep it leaves in the
// background) and prints both ids: only SIGKILL to the group ends them.
const char* kStubborn = "trap '' TERM; sleep 30 & echo $$ $!; wait; wait";

}  // namespace

TEST(ProcessLimit, TheLimitEndsTheWholeGroupEvenWhenItIgnoresSigterm) {
  const auto start = std::chrono::steady_clock::now();
  const auto r = platform::RunProcess({"sh", "-c", kStubborn}, ".", std::nullopt, 0.5);
  EXPECT_LT(Seconds(start), 0.5 + platform::kTermGraceSeconds + 3.0);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.termSignal, SIGKILL);
  const auto pids = Pids(r.output);
  ASSERT_EQ(pids.size(), 2u) << r.output;
  for (pid_t p : pids) EXPECT_TRUE(GoneSoon(p)) << "process " << p << " outlived the limit";

  // Within its limit a program ends as usual, and what it left running in its
  // group goes with it instead of holding its output open.
  const auto quick = std::chrono::steady_clock::now();
  const auto bg = platform::RunProcess({"sh", "-c", "sleep 30 & echo $!"}, ".", std::nullopt, 20);
  EXPECT_LT(Seconds(quick), 5.0);
  EXPECT_FALSE(bg.timedOut);
  EXPECT_EQ(bg.exitCode, 0);
  ASSERT_EQ(Pids(bg.output).size(), 1u) << bg.output;
  EXPECT_TRUE(GoneSoon(Pids(bg.output)[0]));
}

TEST(ProcessLimit, TheDefaultComesFromTheSettings) {
  const platform::Settings saved = platform::GetSettings();
  EXPECT_EQ(saved.ProcessTimeLimit, 60.0);
  platform::GetSettings().ProcessTimeLimit = 0.3;
  const auto r = platform::RunProcess({"sleep", "30"}, ".");
  platform::GetSettings() = saved;
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.termSignal, SIGTERM);
}

// A game asked to end (SIGTERM) while it waits kills the group at once and
// ends by the signal as it would have: at once when RunProcess returns, or,
// when the caller holds the signal to tidy up first, when it passes it on.
TEST(ProcessLimit, AnEndSignalKillsTheGroupAndIsPassedOnAfterwards) {
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold ? "held by the caller" : "passed on by RunProcess");
    const fs::path ids = fs::temp_directory_path() / ("process_limit_ids_" + std::to_string(::getpid()));
    fs::remove(ids);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      ::close(report[0]);
      const std::string script = std::string("trap '' TERM; sleep 30 & echo $$ $! > ") + ids.string() + ".part; mv " +
                                 ids.string() + ".part " + ids.string() + "; wait; wait";
      const auto r = platform::RunProcess({"sh", "-c", script}, ".", std::nullopt, 60, hold);
      const int held = r.endSignal;
      if (::write(report[1], &held, sizeof held) != sizeof held) ::_exit(2);
      platform::RaiseEndSignal(r);
      ::_exit(3);  // not reached: SIGTERM's default ends us
    }
    ::close(report[1]);
    std::vector<pid_t> pids;
    for (int i = 0; i < 500 && pids.size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(ids);
      pids = Pids(std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    ASSERT_EQ(pids.size(), 2u);
    const auto start = std::chrono::steady_clock::now();
    ::kill(game, SIGTERM);
    int held = 0;
    EXPECT_EQ(::read(report[0], &held, sizeof held), hold ? static_cast<ssize_t>(sizeof held) : 0);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_LT(Seconds(start), 3.0);
    EXPECT_EQ(held, hold ? SIGTERM : 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    for (pid_t p : pids) EXPECT_TRUE(GoneSoon(p)) << "process " << p << " outlived the game";
    fs::remove(ids);
  }
}

TEST(ProcessLimit, SettingsTakeTheLimitAndRefuseAnOverlongPassword) {
  const platform::Settings saved = platform::GetSettings();
  std::vector<std::string> args{"--process-time-limit", "2.5", "--headless"};
  platform::LoadSettings(args);
  EXPECT_EQ(platform::GetSettings().ProcessTimeLimit, 2.5);
  EXPECT_EQ(args, std::vector<std::string>{"--headless"});
  ::setenv("GAME_PROCESS_TIME_LIMIT", "0", 1);
  std::vector<std::string> none;
  platform::LoadSettings(none);
  EXPECT_EQ(platform::GetSettings().ProcessTimeLimit, 0.0);
  ::unsetenv("GAME_PROCESS_TIME_LIMIT");
  for (const char* bad : {"-1", "soon", "", "nan", "inf"}) {
    std::vector<std::string> a{"--process-time-limit", bad};
    EXPECT_THROW(platform::LoadSettings(a), std::runtime_error) << bad;
  }

  const std::string file = testing::TempDir() + "long_password.txt";
  const std::string at_limit(platform::kMaxArchivePasswordBytes, 'p');
  std::ofstream(file) << at_limit << "\r\n";
  std::vector<std::string> ok{"--archive-password-file", file};
  platform::LoadSettings(ok);
  EXPECT_EQ(platform::GetSettings().ArchivePassword, at_limit);
  std::ofstream(file) << std::string(100000, 'p') << "\n";
  std::vector<std::string> too_long{"--archive-password-file", file};
  try {
    platform::LoadSettings(too_long);
    ADD_FAILURE() << "a 100,000-byte password was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("100000 bytes"), std::string::npos) << e.what();
  }
  platform::GetSettings() = saved;
}

// The file-size limit an archiver runs under: a write past it ends the
// program, a file at it is written whole, 0 sets none.
TEST(ProcessLimit, AProgramThatWritesPastItsFileLimitIsEnded) {
  const fs::path folder = fs::temp_directory_path() / ("file_limit_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    int bytes;
    std::uintmax_t limit;
    bool ended;
  } cases[] = {{10000, 8192, true}, {8192, 8192, false}, {100000, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, limit " + std::to_string(c.limit));
    fs::remove(folder / "out");
    const auto r = platform::RunProcess({"sh", "-c", "head -c " + std::to_string(c.bytes) + " /dev/zero > out"},
                                        folder, std::nullopt, -1, false, c.limit);
    ASSERT_TRUE(r.started);
    if (c.ended) {
      EXPECT_NE(r.exitCode, 0);
      EXPECT_LE(fs::file_size(folder / "out"), c.limit);
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(fs::file_size(folder / "out"), static_cast<std::uintmax_t>(c.bytes));
    }
  }
  fs::remove_all(folder);
}
