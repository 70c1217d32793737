// Files that are not what they should be, and log lines with NUL bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/texts.h"

namespace fs = std::filesystem;

TEST(UntrustedCore, OnlyRegularFilesAreRead) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  const fs::path root = fs::temp_directory_path() / ("untrusted_core_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "folder");
  // ASSERT stops the test if the pipe cannot be made, so the pipe case never reads a plain missing
  // path.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);  // reading it would wait for a writer
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"folder", "cannot read: it is a folder, not a file"},
               {"pipe", "cannot read: not a regular file"},
               {"missing", "cannot open file"}};
  // Each case must throw a LoadError with exactly its reason; if ReadTextLines returns, the case
  // fails.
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
  // With an empty sink, log lines go to stderr, which is captured here.
  platform::SetLogSink({});
  ::testing::internal::CaptureStderr();
  // The explicit length 25 keeps the embedded NUL and the text after it; building from the bare
  // literal would stop at the NUL.
  platform::Log("SCRIPT", std::string("bad field 'a\0b' in line 3", 25));
  // The NUL appears as backslash-zero, and nothing after it is lost.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SCRIPT: bad field 'a\\0b' in line 3\n");
}

TEST(UntrustedCore, Byte0x98SurvivesAReadAndAWrite) {
  const fs::path file = fs::temp_directory_path() / ("byte98_" + std::to_string(::getpid()));
  // The line holds byte 0x98 after a trip to UTF-8; it must come back as the same byte on disk and
  // the same string when read.
  const std::vector<std::string> lines{platform::Cp1251ToUtf8("a\x98z")};
  platform::WriteTextLines(file.string(), lines);
  // Each written line ends in CR LF.
  EXPECT_EQ(platform::ReadFileBytes(file.string()), "a\x98z\r\n");
  EXPECT_EQ(platform::ReadTextLines(file.string()), lines);
  fs::remove(file);
}

namespace {

// A game folder with a victim folder beside it, and a link from inside the
// game folder to the victim.
struct GameAndVictim {
  // Built from the process id, so runs that overlap do not share a tree.
  fs::path root = fs::temp_directory_path() / ("game_paths_" + std::to_string(::getpid()));
  fs::path game = root / "game", victim = root / "victim";
  // Lays out game/Levels/1 and a victim folder beside game, then makes game the folder that data
  // paths resolve against.
  GameAndVictim() {
    fs::remove_all(root);
    fs::create_directories(game / "Levels" / "1");
    fs::create_directories(victim);
    // The link lies inside the game folder but points out of it, so a purely textual check would
    // let it through.
    fs::create_directory_symlink(victim, game / "Levels" / "evil");
    platform::SetGameFolder(game);
  }
  // Clears the game folder before removing the tree, so later tests do not resolve paths against a
  // deleted folder.
  ~GameAndVictim() {
    platform::SetGameFolder({});
    fs::remove_all(root);
  }
};

}  // namespace

TEST(UntrustedCore, PathsFromDataStayInsideTheGameFolder) {
  GameAndVictim where;
  const std::string victim = where.victim.string();
  // The same absolute path written with backslashes must be refused just like the slash form.
  std::string backslashed = victim;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  struct Case {
    std::string path;
    const char* why;  // empty: accepted
  } cases[] = {
      {"..\\victim\\Level.3DS", "'..' leads out of the game folder"},
      {"Levels\\1\\..\\..\\..\\victim\\Level.3DS", "'..' leads out of the game folder"},
      {"Levels/../Levels/1/Level.3DS", "'..' leads out of the game folder"},
      {backslashed + "\\Level.3DS", "it is absolute; paths are relative to the game folder"},
      {victim + "/Level.3DS", "it is absolute; paths are relative to the game folder"},
      {"C:\\victim\\Level.3DS", "it names a drive; paths are relative to the game folder"},
      {"c:victim", "it names a drive; paths are relative to the game folder"},
      {"Levels\\evil\\Level.3DS", "a link leads out of the game folder"},
      {std::string("Levels\\1") + '\0' + "\\..\\victim", "it holds a NUL byte"},
      {"Levels\\1\\Level.3DS", ""},
      {"levels\\1\\NEW.3DS", ""},  // not there yet, and in another case
      {"", ""},
  };
  // GamePathProblem returns an empty reason when it accepts a path and writes the resolved path to
  // its second argument.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Printable(c.path));
    fs::path resolved;
    EXPECT_EQ(platform::GamePathProblem(c.path, &resolved), c.why);
    // An accepted path must resolve to something that begins with the game folder; rfind at
    // position 0 is a prefix test.
    if (*c.why == '\0') {
      EXPECT_EQ(resolved.string().rfind(where.game.string(), 0), 0u) << resolved;
      continue;
    }
    // A refused path must make GamePath throw, with a message built from the context, the
    // printable path and the reason.
    try {
      platform::GamePath(c.path, "M_Patch.Game: line 7");
      ADD_FAILURE() << "accepted";
    } catch (const platform::LoadError& e) {
      EXPECT_EQ(std::string(e.what()),
                "M_Patch.Game: line 7: path '" + platform::Printable(c.path) + "' refused: " + c.why);
    }
  }
  // Lookup ignores letter case: "levels" resolves to the existing "Levels" folder, while the
  // missing file keeps the name it was given.
  EXPECT_EQ(platform::GamePath("levels\\1\\x.3DS", "-"), where.game / "Levels" / "1" / "x.3DS");
}

// Sparse files: the size is there at once, no disk is used, and a refusal
// must come before any byte is read.
TEST(UntrustedCore, EveryKindOfFileHasItsBound) {
  // One scratch file is reused for every kind of file.
  const fs::path file = fs::temp_directory_path() / ("bound_" + std::to_string(::getpid()));
  // For each entry in kFileBounds, a file one byte over that kind's bound must be refused, with a
  // message naming both sizes.
  for (const platform::FileBound& b : platform::kFileBounds) {
    SCOPED_TRACE(b.what);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << "1\r\nLEVEL1\r\n"; }
    // Growing the file makes it sparse, so even large bounds cost no disk space; only the size is
    // judged.
    fs::resize_file(file, b.maxBytes + 1);
    try {
      platform::ReadFileBytes(file.string(), b.kind);
      ADD_FAILURE() << "read";
    } catch (const platform::LoadError& e) {
      EXPECT_EQ(e.reason(), "the file is " + std::to_string(b.maxBytes + 1) + " bytes; " + b.what +
                                " may be at most " + std::to_string(b.maxBytes) + " bytes");
    }
  }
  // A gigabyte console file is refused by the text reader at once.
  fs::resize_file(file, std::uintmax_t{1} << 30);
  // The reader that accepts any code page refuses the 1 GiB file too, and throws LoadError.
  EXPECT_THROW(platform::ReadTextLinesAnyCode(file.string()), platform::LoadError);
  // At its bound a file is still read whole.
  fs::resize_file(file, platform::BoundFor(platform::FileKind::Text).maxBytes);
  // This check pins the Text bound at 1 MiB, and a file of exactly that size is read in full.
  EXPECT_EQ(platform::ReadFileBytes(file.string(), platform::FileKind::Text).size(), 1u << 20);
  fs::remove(file);
}

TEST(UntrustedCore, TextFilesInUtf16AreNamedAndLoneCrsEndLines) {
  // Each case rewrites this one file in binary mode, so the bytes land on disk exactly as listed.
  const fs::path file = fs::temp_directory_path() / ("text_" + std::to_string(::getpid()));
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    const char* reason;
  } cases[] = {
      {std::string("\xFF\xFEM\0e\0n\0u\0", 10), {}, "the file is in UTF-16; save it in code page 1251"},
      {std::string("\xFE\xFF\0M\0e", 6), {}, "the file is in UTF-16; save it in code page 1251"},
      {"a\rb\r\rc", {"a", "b", "", "c"}, nullptr},
      {"a\r\nb\nc\r", {"a", "b", "c"}, nullptr},
  };
  // A UTF-16 byte order mark in either byte order is refused by name; a lone CR ends a line, two
  // CRs in a row give an empty line, and a trailing CR adds no empty line.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Printable(c.bytes));
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes; }
    try {
      EXPECT_EQ(platform::ReadTextLines(file.string()), c.lines);
      // Reaching this line means nothing was thrown, which is correct only for cases that have no
      // reason.
      EXPECT_EQ(c.reason, nullptr);
    } catch (const platform::LoadError& e) {
      // If a case that should load throws, comparing against "" makes the failure show the reason.
      EXPECT_EQ(e.reason(), c.reason ? c.reason : "");
    }
  }
  fs::remove(file);
}

TEST(UntrustedCore, FileBytesInMessagesArePrintable) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("Menus/гл") + '\0' + "x", "Menus/гл\\0x"},
      {"a\rb\nc\x01\x7F\td", "a\\rb\\nc\\x01\\x7F\td"},
      {"\xFF\xFE" "5", "\\xFF\\xFE5"},
      {"\xD0", "\\xD0"},                 // cut short
      {"\xC0\x80", "\\xC0\\x80"},        // overlong NUL
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"ГЛАВНОЕ МЕНЮ", "ГЛАВНОЕ МЕНЮ"},
  };
  // NUL, CR, LF, control bytes and DEL are escaped, and tab is kept; invalid UTF-8 (cut short,
  // overlong, a surrogate) is escaped byte by byte, while valid Cyrillic passes through.
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(platform::Printable(bytes), shown);
}
