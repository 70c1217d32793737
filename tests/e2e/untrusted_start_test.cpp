// Starts on a game folder that is not as it should be: leftovers of killed
// runs, a level that does not load, an archiver that hangs, a named pipe for
// the console file, an archive that would replace a folder, a record file
// past the file-size limit, and a launcher whose game hands over without
// changing anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "e2e_support.h"
#include "../support/demo_data.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "../support/processes.h"

namespace {

namespace fs = std::filesystem;

using test_support::BinaryDir;

using testsupport::DeadPid;
using testsupport::Gone;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(UntrustedStart, LeftoversOfKilledRunsAreRemovedAtStart) {
  const auto folder = e2e::FreshGameFolder("leftovers");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  const std::string dead = std::to_string(DeadPid());
  std::ofstream(folder / ("Console.tmp-" + dead)) << "1\r\nLEV";
  fs::create_directories(folder / (".unpack-" + dead + "-0") / "Menus");
  fs::create_directories(folder / "Models" / (".unpack-" + dead + "-2"));
  // A level's decrypted files, listed by the journal of a run killed while
  // they lay there.
  ASSERT_TRUE(fs::exists(folder / "Levels" / "1" / "Level.3DS"));
  std::ofstream(folder / "Levels" / (".unpacked-" + dead + "-1")) << "1/Level.3DS\n1/Levels.Script\n";
  const auto run = e2e::RunHeadless(folder, {"--frames", "20"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const fs::path& gone : {folder / ("Console.tmp-" + dead), folder / (".unpack-" + dead + "-0"),
                              folder / "Models" / (".unpack-" + dead + "-2"),
                              folder / "Levels" / (".unpacked-" + dead + "-1"), folder / "Levels" / "1" / "Level.3DS",
                              folder / "Levels" / "1" / "Levels.Script"})
    EXPECT_FALSE(fs::exists(gone)) << gone << "\n" << run.output;
  EXPECT_TRUE(run.Logged("START: removed the stale leftover")) << run.output;
}

// A level whose scene does not load: nothing its archive held stays
// decrypted on disk, not only the scene and the script.
TEST(UntrustedStart, ALevelThatFailsToLoadLeavesNothingItsArchiveHeld) {
  const auto folder = e2e::FreshGameFolder("level_fails");
  e2e::WriteConsole(folder, {"1", "LEVEL2"});
  const fs::path src = folder / "level-src";
  fs::create_directories(src / "2");
  std::ofstream(src / "2" / "Level.3DS") << std::string(3000, 'x');
  std::ofstream(src / "2" / "Levels.Script") << "\r\n";
  std::ofstream(src / "2" / "l2extra.jpg") << "a picture packed with the level";
  fs::remove(folder / "Levels" / "2.7z");
  const std::string& pw = platform::GetSettings().ArchivePassword;
  const auto pack = platform::RunProcess({platform::FindProgram("7zz").string(), "a", "-p", "-mhe=on",
                                          (folder / "Levels" / "2.7z").string(), "-y", "2"},
                                         src, pw + "\n" + pw + "\n");
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  fs::remove_all(src);
  const auto run = e2e::RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("ERROR: level Levels\\2\\Level.3DS")) << run.output;
  for (const char* name : {"Level.3DS", "Levels.Script", "l2extra.jpg"})
    EXPECT_FALSE(fs::exists(folder / "Levels" / "2" / name)) << name << "\n" << run.output;
  for (const auto& e : fs::directory_iterator(folder / "Levels"))
    EXPECT_EQ(e.path().filename().string().rfind(".unpack", 0), std::string::npos) << e.path();
}

// The game ended (SIGTERM) while its archiver hangs: the archiver's whole
// group goes at once, its scratch folder is removed, and the game ends by
// the signal as it would have.
TEST(UntrustedStart, EndingTheGameWhileTheArchiverHangsEndsTheArchiverToo) {
  const auto folder = e2e::FreshGameFolder("archiver_hangs");
  const fs::path ids = folder / "archiver-ids";
  const fs::path archiver = folder / "hanging-7zz";
  std::ofstream(archiver) << "#!/bin/sh\ntrap '' TERM\nsleep 30 &\necho $$ $! > " << ids.string()
                          << ".part\nmv " << ids.string() << ".part " << ids.string() << "\nwait\nwait\n";
  fs::permissions(archiver, fs::perms::owner_all);
  const std::string game = (BinaryDir() / "Game").string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    ::setenv("GAME_ARCHIVER", archiver.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(game.c_str(), game.c_str(), "--headless", "--fixed-dt", "0.02", "--frames", "100000", nullptr);
    ::_exit(127);
  }
  std::vector<pid_t> pids;
  for (int i = 0; i < 1500 && pids.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(ids);
    pids.clear();
    for (pid_t p; in >> p;) pids.push_back(p);
  }
  ASSERT_EQ(pids.size(), 2u) << "the archiver never started";
  ::kill(pid, SIGTERM);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = ::waitpid(pid, &status, WNOHANG);
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the game did not end on SIGTERM";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  for (pid_t p : pids) {
    for (int i = 0; i < 100 && !Gone(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Gone(p)) << "process " << p << " outlived the game";
  }
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().rfind(".unpack", 0), std::string::npos) << e.path();
}

// A pipe would block the start for ever on its open: it is refused like an
// unreadable file, and the game goes on to its frames' end.
TEST(UntrustedStart, ANamedPipeForTheConsoleFileDoesNotBlockTheStart) {
  const auto folder = e2e::FreshGameFolder("console_fifo");
  fs::remove(folder / "Console");
  ASSERT_EQ(::mkfifo((folder / "Console").c_str(), 0644), 0);
  const auto r = platform::RunProcess({(BinaryDir() / "Game").string(), "--headless", "--fixed-dt", "0.02", "--frames",
                                       "60"},
                                      folder, std::nullopt, 60);
  EXPECT_FALSE(r.timedOut) << "the start blocked on the pipe";
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("cannot read the console file: Console: cannot read: not a regular file"), std::string::npos) << r.output;
}

// A plain file "Models" in the main archive used to remove the Models folder.
TEST(UntrustedStart, AnArchiveMemberThatWouldReplaceAFolderIsRefused) {
  const auto folder = e2e::FreshGameFolder("archive_clash");
  const fs::path src = folder / "clash-src";
  fs::create_directories(src);
  std::ofstream(src / "Models") << "a file where the folder is";
  e2e::WriteConsole(src, {"1", "ГЛАВНОЕ МЕНЮ"});
  fs::remove(folder / "1-Game-1.7z");
  const std::string& pw = platform::GetSettings().ArchivePassword;
  const auto pack = platform::RunProcess({platform::FindProgram("7zz").string(), "a", "-p", "-mhe=on",
                                          (folder / "1-Game-1.7z").string(), "-y", "Models", "Console"},
                                         src, pw + "\n" + pw + "\n");
  ASSERT_EQ(pack.exitCode, 0) << pack.output;
  fs::remove_all(src);
  auto count = [&] {
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder / "Models", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      ++n;
    return n;
  };
  const size_t models = count();
  const auto run = e2e::RunHeadless(folder, {"--frames", "60"});
  EXPECT_TRUE(fs::is_directory(folder / "Models"));
  EXPECT_EQ(count(), models) << run.output;
  EXPECT_TRUE(run.Logged("1-Game-1.7z: refused: it would replace the folder " + (folder / "Models").string() +
                         " by a file"))
      << run.output;
}

// The demo's archives unpack whole at a start; a stray member the main
// archive was given is left out with its line, and the level still loads.
TEST(UntrustedStart, TheDemoArchivesUnpackWholeAndAStrayMemberIsLeftOut) {
  const auto folder = e2e::FreshGameFolder("archive_members");
  e2e::RepackArchive(folder / "1-Game-1.7z", [](const fs::path& files) {
    std::ofstream(files / "extra.bin") << std::string(1 << 20, 'x');
  });
  e2e::WriteConsole(folder, {"1", "LEVEL1"});
  const auto run = e2e::RunHeadless(folder, {"--frames", "60"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.Logged("1-Game-1.7z: left out extra.bin: not a file the game reads from this archive")) << run.output;
  EXPECT_EQ(Count(run.output, ": left out "), 1u) << run.output;
  EXPECT_FALSE(fs::exists(folder / "extra.bin"));
  // The level's archive is named as the level command gives it, relative.
  for (const std::string& a : {(folder / "1-Game-1.7z").string(), std::string("Levels/1.7z"),
                              (folder / "Models" / "Players.7z").string()})
    EXPECT_TRUE(run.Logged("ARCHIVE: unpacked " + a + "\n")) << a << "\n" << run.output;
  EXPECT_EQ(run.State("menu"), "0") << run.output;
}

// Past the file-size limit a write fails (EFBIG) instead of killing the game
// with SIGXFSZ, and the failed write is reported.
TEST(UntrustedStart, ARecordFilePastTheFileSizeLimitIsReportedNotFatal) {
  const auto folder = e2e::FreshGameFolder("record_limit");
  e2e::WriteConsole(folder, {"1", "ГЛАВНОЕ МЕНЮ"});
  std::vector<std::string> input;
  for (int f = 10; f < 150; f += 2) input.push_back(std::to_string(f) + " tap W");
  platform::WriteTextLines((folder / "input.txt").string(), input);
  // 1 block of 512 bytes for every file the game writes.
  const auto r = platform::RunProcess(
      {"sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", (BinaryDir() / "Game").string(), "--headless", "--fixed-dt",
       "0.02", "--frames", "160", "--input", "input.txt", "--record", "record.txt"},
      folder, std::nullopt, 120);
  EXPECT_EQ(r.termSignal, 0) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("record.txt: write failed: File too large"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(folder / "record.txt"));  // whole or not at all
}

// The launcher's loop, on stand-in games that hand over (exit 3) and either
// change the console file or leave it as it was.
TEST(UntrustedStart, TheLauncherStopsAfterFiveHandOversThatChangeNothing) {
  const auto folder = fs::temp_directory_path() / ("play_loop_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path game = folder / "game.sh";
  // Counts its runs in "runs"; the first `changes` runs write a new console
  // file, then it hands over unchanged, until run `last` quits (exit 0).
  std::ofstream(game) << "#!/bin/sh\n"
                         "n=$(( $(cat runs 2>/dev/null || echo 0) + 1 )); echo $n > runs\n"
                         "[ $n -le $CHANGES ] && printf '1\\r\\nLEVEL%s\\r\\n' $n > Console\n"
                         "[ $n -ge $LAST ] && exit 0\n"
                         "exit 3\n";
  fs::permissions(game, fs::perms::owner_all);
  struct Case {
    int changes, last;
    int runs, exitCode;
  } cases[] = {
      {0, 100, 5, 1},    // "ReStart": five identical hand-overs, then the stop
      {8, 100, 13, 1},   // eight changes reset the count: 8 + 5 runs
      {0, 4, 4, 0},      // four identical ones, then the player quits
      {3, 7, 7, 0},      // three level changes, three identical ones, then a quit
  };
  for (const auto& c : cases) {
    fs::remove(folder / "runs");
    std::ofstream(folder / "Console") << "1\r\nReStart\r\n";
    const auto r = platform::RunProcess({"env", "CHANGES=" + std::to_string(c.changes), "LAST=" + std::to_string(c.last),
                                         "GAME_PROGRAM=" + game.string(), (BinaryDir() / "launcher" / "Game").string(),
                                         "--game-folder", folder.string()},
                                        folder, std::nullopt, 60);
    std::ifstream runs(folder / "runs");
    int n = 0;
    runs >> n;
    EXPECT_EQ(n, c.runs) << c.changes << "/" << c.last << "\n" << r.output;
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_EQ(Count(r.output, "play: the game handed over 5 times in a row"), c.exitCode == 1 ? 1u : 0u) << r.output;
  }
  fs::remove_all(folder);
}

// The real game given "ReStart" as its start command used to hand over at
// once without touching the console file, for ever: a start command that is
// no level and no menu now opens the main menu, and the launcher ends with it.
TEST(UntrustedStart, TheRealGameOnReStartOpensTheMainMenuInsteadOfLooping) {
  const auto folder = e2e::FreshGameFolder("restart_loop");
  e2e::WriteConsole(folder, {"1", "ReStart"});
  const auto r = platform::RunProcess({"env", "PLAY_SAME_HANDOVERS=2", (BinaryDir() / "launcher" / "Game").string(),
                                       "--game-folder", folder.string(), "--headless", "--fixed-dt", "0.02",
                                       "--frames", "100"},
                                      folder, std::nullopt, 300);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Count(r.output, "GAME: headless run"), 1u) << r.output;
  EXPECT_NE(r.output.find("unknown start command 'ReStart'"), std::string::npos) << r.output;
}

// scripts/play runs the build folder's launcher on a folder that may not be
// there yet: it makes the demo folder with the make-gamedata built beside it
// and plays level 1 in it.
TEST(UntrustedStart, TheBuildFoldersLauncherMakesTheDemoFolderWhereThereIsNone) {
  const fs::path folder = fs::temp_directory_path() / ("launcher_fresh_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const auto r = platform::RunProcess({(BinaryDir() / "launcher" / "Game").string(), "--game-folder", folder.string(),
                                       "--headless", "--fixed-dt", "0.02", "--frames", "200"},
                                      fs::temp_directory_path(), std::nullopt, 600);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_regular_file(folder / "Console"));
  EXPECT_NE(r.output.find("level=Levels\\1\\"), std::string::npos) << r.output;
  fs::remove_all(folder);
}
