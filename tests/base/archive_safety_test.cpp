// Archives that must not harm the game folder: members that would replace a
// folder by a file (or a file by a folder), "..", absolute names and links;
// an archiver that never ends; failures told apart by their cause; files
// unpacked for a moment removed on every path; leftovers of killed runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "base/archives.h"
#include "shell/leftovers.h"
#include "../support/processes.h"

namespace fs = std::filesystem;

namespace {

using testsupport::DeadPid;
using testsupport::Gone;

// Reads the whole file into a string. A file that cannot be opened yields an empty string, because
// the stream's buffer reports end of input at once.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are made first, so a test can name a deep path in one call. The temporary
// ofstream is flushed and closed at the end of the statement, so the file is complete before the
// next line reads it.
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Every path under folder with its kind and contents, for "nothing changed".
std::string Snapshot(const fs::path& folder) {
  std::vector<std::string> lines;
  // The iterator does not descend through directory links by default, so a link appears once, as
  // its target text, and whatever it points to is not read.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), folder);
    // The link test comes first because is_directory follows a link and would report a link to a
    // folder as a folder.
    if (it->is_symlink()) lines.push_back(rel.string() + " -> " + fs::read_symlink(it->path()).string());
    else if (it->is_directory()) lines.push_back(rel.string() + "/");
    else lines.push_back(rel.string() + " = " + ReadAll(it->path()));
  }
  // Sorting removes the filesystem's iteration order, so two snapshots are equal only when every
  // path, kind and content match. For example, folder "a" holding file "b" with text "x" gives
  // "a/\na/b = x\n".
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace

// Each test runs in its own folder under the temp directory, named by process id. Settings are
// saved and restored around it, and every log line is collected in log_ for the checks.
class ArchiveSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    // An assertion failure in SetUp ends the test before any folder is made, when no archiver can
    // be found.
    ASSERT_FALSE(platform::FindArchiver({}).empty()) << "7-Zip is not installed";
    root_ = fs::temp_directory_path() / ("archive_safety_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(root_);
    game_ = root_ / "game";
    fs::create_directories(game_);
    // Tests change Archiver, ArchivePassword and ProcessTimeLimit on the global settings, and
    // TearDown puts this copy back.
    saved_ = platform::GetSettings();
    // Relative names used by the code under test resolve inside game_.
    platform::SetCurrentFolder(game_);
    // A newline is appended to each line, so a test can search for a whole message ending in "\n",
    // as the left-out check does.
    platform::SetLogSink([this](std::string_view line) { log_ += std::string(line) + "\n"; });
  }
  void TearDown() override {
    // The sink captures this, so it is removed before the fixture and log_ go away.
    platform::SetLogSink({});
    platform::GetSettings() = saved_;
    // The current folder is moved out of root_ before root_ is removed.
    platform::SetCurrentFolder(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  // Packs the entries of source into archive with the current password.
  void Pack(const fs::path& source, const fs::path& archive, const std::vector<std::string>& entries) {
    const auto r = testsupport::PackArchive(source, archive, entries);
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  // An archiver of our own: a shell script in root_.
  std::string FakeArchiver(const std::string& name, const std::string& body) {
    // The script lives in root_, outside game_, so it never appears in a snapshot of the game
    // folder.
    const fs::path p = root_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    // owner_all gives read, write and execute to the owner, so the script can be run as the
    // archiver.
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  fs::path root_, game_;
  std::string log_;
  platform::Settings saved_;
};

TEST_F(ArchiveSafety, AMemberThatWouldReplaceAFolderByAFileOrAFileByAFolderIsRefused) {
  Write(game_ / "Models" / "Weapons" / "Rifle.3DS", "rifle");
  Write(game_ / "Levels" / "2" / "Level.3DS", "level two");
  Write(game_ / "Console", "1\r\nLEVEL1\r\n");
  struct Case {
    const char* why;
    const char* archive;                              // in the game folder
    std::vector<std::pair<std::string, std::string>> source;  // file -> text; text "/" makes a folder
    std::string clash;                                // named in the message
  } cases[] = {
      {"a file Models", "1-Game-1.7z", {{"Models", "not a folder"}, {"New.txt", "new"}}, "Models"},
      {"a file deep down", "1-Game-1.7z", {{"Models/Weapons", "flat"}}, "Weapons"},
      {"a folder Console", "1-Game-1.7z", {{"Console/x", "inside"}}, "Console"},
      {"a file 2 in a level archive", "Levels/1.7z", {{"2", "two"}, {"1/Level.3DS", "one"}}, "2"},
  };
  // Taken once: every case must leave the game folder exactly as it was, and each archive is
  // removed before the comparison.
  const std::string before = Snapshot(game_);
  for (const auto& c : cases) {
    const fs::path src = root_ / "src";
    fs::remove_all(src);
    fs::create_directories(src);
    std::vector<std::string> entries;
    for (const auto& [file, text] : c.source) {
      Write(src / file, text);
      // The archive is given each source file's top-level name, so "Models/Weapons" packs the
      // whole "Models" tree.
      entries.push_back(fs::path(file).begin()->string());
    }
    const fs::path archive = game_ / c.archive;
    Pack(src, archive, entries);
    log_.clear();
    // The folder holding the archive and its bare name are passed. For "Levels/1.7z" that is
    // game_/Levels and "1.7z", so the member "2" clashes with the existing folder Levels/2.
    EXPECT_FALSE(platform::UnpackArchive(archive.parent_path(), archive.filename().string())) << c.why;
    fs::remove(archive);
    EXPECT_EQ(Snapshot(game_), before) << c.why;
    // The message must carry both the refusal wording and the name of the path that clashes.
    EXPECT_NE(log_.find("refused: it would replace the"), std::string::npos) << c.why << "\n" << log_;
    EXPECT_NE(log_.find(c.clash), std::string::npos) << c.why << "\n" << log_;
  }
  // Files over files and folders into folders are still merged.
  const fs::path src = root_ / "src";
  // Second half: the same folders and files with matching kinds must merge.
  fs::remove_all(src);
  Write(src / "Models" / "Weapons" / "Knife.3DS", "knife");
  Write(src / "Console", "1\r\nLEVEL2\r\n");
  Pack(src, game_ / "1-Game-1.7z", {"Models", "Console"});
  EXPECT_TRUE(platform::UnpackArchive(game_, "1-Game-1.7z")) << log_;
  // Rifle.3DS survives beside the new Knife.3DS, and the file Console is replaced by the archive's
  // file.
  EXPECT_EQ(ReadAll(game_ / "Models" / "Weapons" / "Rifle.3DS"), "rifle");
  EXPECT_EQ(ReadAll(game_ / "Models" / "Weapons" / "Knife.3DS"), "knife");
  EXPECT_EQ(ReadAll(game_ / "Console"), "1\r\nLEVEL2\r\n");
}

// 7-Zip puts "..", absolute names and the targets of links inside the folder
// it unpacks into; links themselves are refused, so nothing the archive
// holds can reach out of the game folder, now or later.
TEST_F(ArchiveSafety, DotDotAbsoluteNamesAndLinksNeverWriteOutsideTheGameFolder) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside);
  const fs::path work = root_ / "work";
  fs::create_directories(work);
  Write(work / "evil", "evil");
  // lnk is an absolute link to outside, and up is a relative link two levels up. Each lets a later
  // member reach out of the folder it is unpacked into.
  fs::create_symlink(outside, work / "lnk");
  fs::create_symlink("../..", work / "up");
  struct Case {
    const char* name;
    std::vector<std::string> tarArgs;
  } cases[] = {
      {"dotdot.tar", {"--transform=s,^evil$,../../evil-dotdot,", "evil"}},
      {"absolute.tar", {"--transform=s,^evil$," + (root_ / "evil-absolute").string() + ",", "evil"}},
      {"link.tar", {"--transform=s,^evil$,lnk/evil-through-link,", "lnk", "evil"}},
      {"uplink.tar", {"up"}},
  };
  const std::string outer_before = Snapshot(root_);
  for (const auto& c : cases) {
    // --absolute-names keeps a leading "/" and ".." in member names, which tar would otherwise
    // strip. The transform gives the member evil its hostile name inside the archive.
    std::vector<std::string> argv{"tar", "cf", (root_ / c.name).string(), "--absolute-names"};
    argv.insert(argv.end(), c.tarArgs.begin(), c.tarArgs.end());
    const auto r = platform::RunProcess(argv, work);
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  // Everything in root_ at this point is the test's own, and the final loop allows nothing else
  // beside game_.
  const std::string root_made = Snapshot(root_);
  for (const auto& c : cases) {
    fs::copy_file(root_ / c.name, game_ / c.name);
    log_.clear();
    const bool ok = platform::UnpackArchive(game_, c.name);
    fs::remove(game_ / c.name);
    // Checked whether or not the unpack reported success.
    EXPECT_TRUE(fs::is_empty(outside)) << c.name;
    EXPECT_FALSE(fs::exists(root_ / "evil-dotdot")) << c.name;
    EXPECT_FALSE(fs::exists(root_ / "evil-absolute")) << c.name;
    for (auto it = fs::recursive_directory_iterator(game_); it != fs::recursive_directory_iterator(); ++it) {
      EXPECT_FALSE(it->is_symlink()) << c.name << ": " << it->path();
      // rfind with position 0 is a prefix test: no scratch ".unpack" entry may remain anywhere in
      // the game folder.
      EXPECT_EQ(it->path().filename().string().rfind(".unpack", 0), std::string::npos) << c.name;
    }
    // link.tar and uplink.tar must fail. The dotdot and absolute cases only have to keep
    // everything inside the game folder.
    if (std::string(c.name).find("link") != std::string::npos) {
      EXPECT_FALSE(ok) << c.name << "\n" << log_;
    }
  }
  // Beside the game folder only what the test made itself.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_TRUE(e.path() == game_ || root_made.find(e.path().filename().string()) != std::string::npos) << e.path();
  (void)outer_before;
}

TEST_F(ArchiveSafety, AnArchiverThatNeverEndsIsEndedWithItsGroupAndLeavesNothing) {
  // The script ignores TERM, and so does the sleep it starts, which inherits the ignored signal.
  // It writes the sleep's id and then its own id to ids, creates a file, and waits.
  platform::GetSettings().Archiver = FakeArchiver(
      "7zz-hangs", "trap '' TERM; sleep 30 & echo $! > " + (root_ / "ids").string() + "; echo $$ >> " +
                       (root_ / "ids").string() + "; : > partly-unpacked; wait; wait");
  platform::GetSettings().ProcessTimeLimit = 0.5;
  Write(game_ / "Levels" / "1.7z", "anything");
  const std::string before = Snapshot(game_);
  // Under 5 s against a 30 s sleep shows the wait was cut at the limit rather than waited out.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::UnpackArchive(game_ / "Levels", "1.7z"));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_NE(log_.find("1.7z: not unpacked: the archiver did not finish within 0.5 s"), std::string::npos) << log_;
  EXPECT_EQ(Snapshot(game_), before);  // no scratch folder, nothing unpacked
  std::ifstream ids(root_ / "ids");
  int count = 0;
  // Each recorded process gets up to 100 × 20 ms = 2 s to disappear after the limit, since ending
  // and reaping take a moment.
  for (pid_t pid; ids >> pid; ++count) {
    for (int i = 0; i < 100 && !Gone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Gone(pid)) << "process " << pid << " outlived the limit";
  }
  // Two ids: the background sleep and the shell itself.
  EXPECT_EQ(count, 2);

  // A password line over the limit never reaches the archiver.
  platform::GetSettings().Archiver = FakeArchiver("7zz-marks", ": > " + (root_ / "started").string());
  // A 100000-byte password.
  platform::GetSettings().ArchivePassword.assign(100000, 'p');
  log_.clear();
  EXPECT_FALSE(platform::UnpackArchive(game_ / "Levels", "1.7z"));
  // No marker file means the archiver was never started.
  EXPECT_FALSE(fs::exists(root_ / "started"));
  EXPECT_NE(log_.find("the password is 100000 bytes long"), std::string::npos) << log_;
}

// What went wrong, and in which file: not "wrong password, or a broken
// archive" for everything.
TEST_F(ArchiveSafety, FailuresNameTheFileAndTheirCause) {
  const fs::path src = root_ / "src";
  Write(src / "a.txt", std::string(5000, 'a'));
  // headers.7z is made with the current password by the support packer. plain.7z is made directly
  // with -p, the password typed twice on standard input, and the two are expected to fail with
  // different causes.
  Pack(src, game_ / "headers.7z", {"a.txt"});
  {
    const std::string pw = platform::GetSettings().ArchivePassword;
    const auto r = platform::RunProcess({platform::FindArchiver({}).string(), "a", "-p", (game_ / "plain.7z").string(), "-y",
                                         "a.txt"},
                                        src, pw + "\n" + pw + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  const std::string whole = ReadAll(game_ / "plain.7z");
  // The first half of plain.7z, so its listing or data ends early.
  std::ofstream(game_ / "cut.7z") << whole.substr(0, whole.size() / 2);
  std::ofstream(game_ / "text.7z") << "not an archive at all";
  // 7-Zip's own words for system errors, as it prints them.
  const std::string disk_full = FakeArchiver("7zz-full", "echo; echo 'System ERROR:'; echo 'errno=28 : No space left on device'; exit 2");
  const std::string no_access = FakeArchiver("7zz-denied", "echo 'ERROR: errno=13 : Permission denied : a.txt'; exit 2");
  struct Case {
    std::string archive, archiver, password, cause;
  } cases[] = {
      {"headers.7z", "", "wrong", "headers.7z: not unpacked: wrong password"},
      {"plain.7z", "", "wrong", "plain.7z: not unpacked: wrong password, or damaged data"},
      {"cut.7z", "", "", "cut.7z: not unpacked: the archive is cut short"},
      {"text.7z", "", "", "text.7z: not unpacked: not an archive"},
      {"plain.7z", disk_full, "", "plain.7z: not unpacked: the disk is full"},
      {"plain.7z", no_access, "", "plain.7z: not unpacked: permission denied"},
      {"missing.7z", "", "", "missing " + (game_ / "missing.7z").string()},
      {".", "", "", ": not a file"},
  };
  // Settings are reset each case, so one case's archiver or password never carries into the next.
  for (const auto& c : cases) {
    platform::GetSettings() = saved_;
    platform::GetSettings().Archiver = c.archiver;
    if (!c.password.empty()) platform::GetSettings().ArchivePassword = c.password;
    log_.clear();
    EXPECT_FALSE(platform::UnpackArchive(game_, c.archive)) << c.cause;
    EXPECT_NE(log_.find(c.cause), std::string::npos) << c.cause << "\n" << log_;
    // No case may fall back to the general message.
    EXPECT_EQ(log_.find("wrong password, or a broken archive"), std::string::npos) << log_;
  }
}

TEST_F(ArchiveSafety, FilesUnpackedForAMomentGoOnEveryPathAndAfterAKill) {
  Write(root_ / "lvl" / "1" / "Level.3DS", "scene");
  Write(root_ / "lvl" / "1" / "Levels.Script", "script");
  Write(game_ / "Levels" / "1" / "l1wall.jpg", "texture");
  Pack(root_ / "lvl", game_ / "Levels" / "1.7z", {"1"});
  const fs::path level = game_ / "Levels" / "1";
  // The exception after the unpack stands for a failed load. Unwinding destroys unpacked, which
  // must remove what it unpacked.
  try {
    platform::UnpackedFiles unpacked;
    UnpackLevelArchive("Levels\\1\\", &unpacked);
    EXPECT_EQ(ReadAll(level / "Level.3DS"), "scene");
    ASSERT_FALSE(unpacked.journal.empty());
    // The journal lists each unpacked path relative to its folder, one per line.
    EXPECT_EQ(ReadAll(unpacked.journal), "1/Level.3DS\n1/Levels.Script\n");
    throw std::runtime_error("the load failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(fs::exists(level / "Level.3DS"));
  EXPECT_FALSE(fs::exists(level / "Levels.Script"));
  EXPECT_TRUE(fs::exists(level / "l1wall.jpg"));  // not the archive's
  // The journal file itself is gone too.
  for (const auto& e : fs::directory_iterator(game_ / "Levels"))
    EXPECT_EQ(e.path().filename().string().rfind(".unpacked", 0), std::string::npos) << "journal left";

  // A run killed while the files lay there: the next start removes them, and
  // only files under the journal's folder.
  Write(level / "Level.3DS", "scene");
  Write(level / "Levels.Script", "script");
  Write(root_ / "keep.txt", "not the journal's to take");
  // A journal named ".unpacked-<pid>-0" with a process that no longer runs counts as the leftover
  // of a killed run.
  const pid_t dead = DeadPid();
  // Two real entries, plus a ".." entry and an absolute entry that both point at keep.txt. Only
  // the first two may be removed.
  Write(game_ / "Levels" / (".unpacked-" + std::to_string(dead) + "-0"),
        "1/Level.3DS\n1/Levels.Script\n../../keep.txt\n" + (root_ / "keep.txt").string() + "\n");
  // 1 counts the one stale journal, not the files it lists.
  EXPECT_EQ(RemoveStaleLeftovers(game_), 1);
  EXPECT_FALSE(fs::exists(level / "Level.3DS"));
  EXPECT_FALSE(fs::exists(level / "Levels.Script"));
  EXPECT_TRUE(fs::exists(root_ / "keep.txt"));
  EXPECT_TRUE(fs::exists(level / "l1wall.jpg"));
}

TEST_F(ArchiveSafety, AStartRemovesTheLeftoversOfRunsThatNoLongerRun) {
  const std::string dead = std::to_string(DeadPid());
  // The parent of the test process is running, so names with its id stand for a live run.
  const std::string alive = std::to_string(::getppid());
  Write(game_ / ("Console.tmp-" + dead), "half");
  Write(game_ / (".unpack-" + dead + "-0") / "Menu" / "page", "unpacked");
  Write(game_ / "Models" / (".unpack-" + dead + "-3") / "Walk.smd", "unpacked");
  Write(game_ / "Levels" / "1" / ("Levels.Script.tmp-" + dead), "half");
  // Kept: a running process's, and names that only look alike.
  const std::vector<fs::path> kept = {
      game_ / ("Console.tmp-" + alive), game_ / (".unpack-" + alive + "-1") / "x", game_ / "Console.tmp-",
      game_ / "Console.tmp-12a", game_ / ".unpack-x-1" / "y", game_ / ".tmp-1" / "z",
      game_ / ("Console.tmp-" + dead + ".bak")};
  for (const auto& k : kept) Write(k, "keep");
  // Four dead leftovers, counting each folder once whatever it holds. The look-alikes in kept do
  // not count.
  EXPECT_EQ(RemoveStaleLeftovers(game_), 4);
  EXPECT_FALSE(fs::exists(game_ / ("Console.tmp-" + dead)));
  EXPECT_FALSE(fs::exists(game_ / (".unpack-" + dead + "-0")));
  EXPECT_FALSE(fs::exists(game_ / "Models" / (".unpack-" + dead + "-3")));
  EXPECT_FALSE(fs::exists(game_ / "Levels" / "1" / ("Levels.Script.tmp-" + dead)));
  // Only the leftover inside Models goes, not Models itself.
  EXPECT_TRUE(fs::exists(game_ / "Models"));
  for (const auto& k : kept) EXPECT_TRUE(fs::exists(k)) << k;
}

// The listing decides before anything is unpacked: a sparse tar is a few
// kilobytes and lists its member at full size, 7-Zip reads it whatever its
// name; a bzip2 stream records no size at all.
TEST_F(ArchiveSafety, AnArchiveOverItsBoundByItsListingIsRefusedAndChangesNothing) {
  const std::uintmax_t bound = platform::BoundFor(platform::FileKind::Archive).maxBytes;
  const fs::path work = root_ / "work";
  fs::create_directories(work);
  // One byte written, then the file is extended: it lists at full size but takes little disk, and
  // tar --sparse keeps the archive small.
  auto sparse = [&](const std::string& name, std::uintmax_t bytes) {
    std::ofstream(work / name) << "x";
    fs::resize_file(work / name, bytes);
  };
  // Each archive totals bound + 1. With a bound of 10, the halves are 6 + 5 = 11.
  sparse("huge.bin", bound + 1);
  sparse("half-a.bin", bound / 2 + 1);
  sparse("half-b.bin", bound / 2);
  fs::create_directories(work / "1");
  sparse("1/Level.3DS", bound / 2 + 1);
  sparse("1/l1wall.jpg", bound / 2);
  for (const char* command : {"tar --sparse -cf ../huge.tar huge.bin", "tar --sparse -cf ../halves.tar half-a.bin half-b.bin",
                              "tar --sparse -cf ../level.tar 1", "head -c 1000 /dev/zero | bzip2 > ../stream.bz2"}) {
    const auto r = platform::RunProcess({"sh", "-c", command}, work);
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
  }
  // An archiver that lists more than a number can hold, and marks an unpack.
  const std::string lister = FakeArchiver(
      "7zz-lists", "if [ \"$1\" = x ]; then : > " + (root_ / "unpacked").string() +
                       "; exit 0; fi; printf -- '--\\nPath = a\\n\\n----------\\nPath = big\\nSize = "
                       "99999999999999999999999\\n\\n'");
  struct Case {
    const char* why;
    const char* made;     // in root_
    const char* archive;  // in the game folder
    std::string archiver;
    std::string cause;
  } cases[] = {
      {"one member over the bound", "huge.tar", "1-Game-1.7z", "",
       "1-Game-1.7z: refused: its members hold " + std::to_string(bound + 1) + " bytes in all; the members of an "
       "archive may hold at most " + std::to_string(bound)},
      {"two members over it together", "halves.tar", "1-Game-1.7z", "",
       "its members hold " + std::to_string(bound + 1) + " bytes in all"},
      {"a level's scene and texture", "level.tar", "Levels/1.7z", "",
       "1.7z: refused: its members hold " + std::to_string(bound + 1) + " bytes in all"},
      {"a stream of unknown size", "stream.bz2", "1-Game-1.7z", "", "1-Game-1.7z: refused: its listing gives no size for"},
      {"a size past any number", "halves.tar", "Levels/1.7z", lister,
       "1.7z: refused: its members hold " + std::to_string(UINTMAX_MAX) + " bytes in all"},
  };
  // Existing files that every refusal must leave untouched.
  Write(game_ / "Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "page");
  Write(game_ / "Levels" / "1" / "Level.3DS", "scene");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::GetSettings().Archiver = c.archiver;
    // Overwritten because cases reuse the same archive names.
    fs::copy_file(root_ / c.made, game_ / c.archive, fs::copy_options::overwrite_existing);
    // Taken after the copy, so the archive is part of before, and it is removed only after the
    // comparison.
    const std::string before = Snapshot(game_);
    log_.clear();
    if (std::string(c.archive) == "1-Game-1.7z") {
      // Had it been unpacked, a gigabyte would not be moved in.
      UnpackGameArchive(game_.string(), [](const fs::path&) -> void { throw std::runtime_error("unpacked"); });
    } else {
      platform::UnpackedFiles unpacked;
      UnpackLevelArchive("Levels\\1\\", &unpacked);
      // A refused level archive records no unpacked files, so none are removed later.
      EXPECT_TRUE(unpacked.files.empty());
    }
    // Before the snapshot, which would read what came in.
    ASSERT_NE(log_.find(c.cause), std::string::npos) << log_;
    EXPECT_EQ(Snapshot(game_), before);
    // No "x" call reached the fake archiver.
    EXPECT_FALSE(fs::exists(root_ / "unpacked"));
    fs::remove(game_ / c.archive);
  }
}

// Of the game's archives only what the game reads from each is kept: a big
// or stray member of the main archive, another level's files in a level's
// archive. The kept files arrive as before.
TEST_F(ArchiveSafety, OnlyTheMembersTheGameReadsFromAnArchiveAreKept) {
  struct Case {
    const char* archive;  // in the game folder
    std::vector<std::string> kept, leftOut;
  } cases[] = {
      {"1-Game-1.7z",
       {"Menu_ГЛАВНОЕ МЕНЮ.Menu_Save", "Menu_Новая.MENU_SAVE", "M_Patch.Game", "Menus/главное.jpg",
        "Menus/Старые/кнопка.PNG", "textures/рамка.bmp", "Sounds/Music/MusicMenu.wav", "Голос.ogg"},
       {"extra.bin", "Console", "Menus/readme.txt", "Menus/Menu_X.Menu_Save", "Levels/1/Level.3DS", "junk/deep/a.dll",
        "Models/Weapons/WeaponPistol.3DS"}},
      {"Levels/1.7z",
       {"1/Level.3DS", "1/Levels.Script", "1/l1wall.JPG", "1/light/lm1.tga", "1/marker.smd"},
       {"2/Level.3DS", "Level.3DS", "1/notes.txt", "1/Levels.Script.bak", "Menus/главное.jpg"}},
      {"Models/Players.7z",
       {"Players/Hero/7773.smd", "Players/Hero/7773.jpg", "Players/Босс/Death01.SMD"},
       {"Players/Hero/run.exe", "Other/x.smd", "Players.smd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const fs::path src = root_ / "src";
    fs::remove_all(src);
    std::set<std::string> entries;
    // Each member's text is its own path, so the read at the end shows the kept file came from
    // this archive.
    for (const auto* list : {&c.kept, &c.leftOut})
      for (const std::string& m : *list) {
        Write(src / m, m);
        // The set keeps each top-level name once: "Menus/главное.jpg" and "Menus/readme.txt" give
        // one "Menus".
        entries.insert(fs::path(m).begin()->string());
      }
    // Members land relative to the archive's folder, so "Levels/1.7z" unpacks into game_/Levels.
    const fs::path into = game_ / fs::path(c.archive).parent_path();
    fs::create_directories(into);
    Pack(src, game_ / c.archive, {entries.begin(), entries.end()});
    log_.clear();
    const std::string archive = c.archive;
    if (archive == "1-Game-1.7z") {
      UnpackGameArchive(game_.string());
    } else if (archive == "Levels/1.7z") {
      platform::UnpackedFiles unpacked;
      UnpackLevelArchive("Levels\\1\\", &unpacked);
      std::vector<fs::path> kept(c.kept.begin(), c.kept.end());
      std::sort(kept.begin(), kept.end());
      // Compared sorted, so the recorded files must come in sorted order and include no left-out
      // member.
      EXPECT_EQ(unpacked.files, kept);  // only these are removed again
      // Keep leaves the files in place after unpacked is destroyed, so the reads below find them.
      unpacked.Keep();
    } else {
      UnpackPlayersArchive((game_ / "Models").string() + "\\");
    }
    fs::remove(game_ / c.archive);
    for (const std::string& m : c.kept) EXPECT_EQ(ReadAll(into / m), m);
    for (const std::string& m : c.leftOut) {
      EXPECT_FALSE(fs::exists(into / m)) << m;
      // Each left-out member is logged as its own line, naming the archive and the member.
      EXPECT_NE(log_.find(archive + ": left out " + m + ": not a file the game reads from this archive\n"),
                std::string::npos)
          << log_;
      // No folder is made for what was left out alone.
      for (fs::path up = fs::path(m).parent_path(); !up.empty(); up = up.parent_path()) {
        // Prefix test with a trailing "/", so "Menus" matches "Menus/главное.jpg" but not a
        // sibling like "MenusX".
        const bool holdsKept = std::any_of(c.kept.begin(), c.kept.end(),
                                           [&](const std::string& k) { return k.rfind(up.string() + "/", 0) == 0; });
        if (!holdsKept) {
          EXPECT_FALSE(fs::exists(into / up)) << up;
        }
      }
    }
    // Empties the game folder, so the next case sees none of this case's members.
    for (const auto& e : fs::directory_iterator(game_)) fs::remove_all(e.path());
  }
}
