// The game's launcher, what a player starts ("Game" of the installed game):
//   Game [--game-folder DIR] [game options...]
// It picks the game folder (--game-folder, else GAME_DATA, else a folder in
// the player's own data folder), makes the demo folder there when the folder
// is missing or empty, and starts the game program in it, again and again
// while the game hands over (exit code 3: a level was chosen). A hand-over
// that leaves the console file as it found it would repeat itself for ever
// ("ReStart" does), so after PLAY_SAME_HANDOVERS (5) of them in a row it
// stops. GAME_PROGRAM names another game program (tests use stand-ins).
#ifndef SDL_MAIN_HANDLED
#define SDL_MAIN_HANDLED
#endif
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "platform/core/windows_text.h"
#else
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kExitHandOver = 3;

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

fs::path FromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

fs::path SelfFolder([[maybe_unused]] const char* argv0) {
#ifdef _WIN32
  return FromUtf8(platform::ProgramFolderUtf8());
#else
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path();
#endif
}

// The first of the candidates (relative to the launcher's folder) that exists:
// the installed layout first, then the build tree's.
fs::path FindBeside(const fs::path& self, std::initializer_list<const char*> candidates) {
  std::error_code ec;
  for (const char* c : candidates) {
    const fs::path p = self / (std::string(c) + kExe);
    if (fs::is_regular_file(p, ec)) return p.lexically_normal();
  }
  return {};
}

std::string Utf8(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Runs the program with the arguments in the current folder, the terminal
// and the window left to it, and returns its exit code (-1: not started or
// ended by a signal).
int Run(const fs::path& program, const std::vector<std::string>& args) {
#ifdef _WIN32
  std::vector<std::wstring> wide{program.wstring()};
  for (const auto& a : args) wide.push_back(platform::WideFromUtf8(a));
  std::wstring line = platform::CommandLine(wide);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  const bool got = GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return got ? static_cast<int>(code) : -1;
#else
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The console file's bytes, or nothing when it is not a regular file (a pipe
// would block the read).
std::optional<std::string> ConsoleBytes() {
  std::error_code ec;
  if (!fs::is_regular_file("Console", ec)) return std::nullopt;
  std::ifstream in("Console", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool MissingOrEmpty(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return true;
  return fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  argv = platform::Utf8Argv(argv);  // argc stays: the same arguments
#endif
  const std::vector<std::string> given(argv + 1, argv + argc);
  std::vector<std::string> args;
  std::string folderArg;
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--game-folder") {
      if (i + 1 >= given.size()) {
        std::fprintf(stderr, "Game: --game-folder needs a folder\n");
        return 2;
      }
      folderArg = given[++i];
    } else {
      args.push_back(given[i]);
    }
  }
  if (folderArg.empty()) {
    if (const char* env = std::getenv("GAME_DATA"); env && *env) folderArg = env;
  }
  fs::path folder;
  if (!folderArg.empty()) {
    folder = FromUtf8(folderArg);
  } else {
    char* pref = SDL_GetPrefPath("", "Borvik");
    if (!pref) {
      std::fprintf(stderr, "Game: no data folder of your own to keep the game in (%s); give --game-folder DIR\n",
                   SDL_GetError());
      return 1;
    }
    folder = FromUtf8(pref);
    SDL_free(pref);
  }

  const fs::path self = SelfFolder(argv[0]);
  fs::path game;
  if (const char* env = std::getenv("GAME_PROGRAM"); env && *env) game = FromUtf8(env);
#ifdef _WIN32
  else game = FindBeside(self, {"Game-main"});
#else
  else game = FindBeside(self, {"../lib/games/borvik/Game", "../Game"});
#endif
  if (game.empty()) {
    std::fprintf(stderr, "Game: the game program is not beside %s\n", Utf8(self).c_str());
    return 1;
  }

  if (MissingOrEmpty(folder)) {
    // Installed, it lies in ../bin; in a build folder (scripts/play), in
    // ../tools beside the launcher's own folder.
    const fs::path maker = FindBeside(self, {"../bin/make-gamedata", "make-gamedata", "../tools/make-gamedata"});
    if (maker.empty()) {
      std::fprintf(stderr, "Game: %s holds no game and make-gamedata is not at hand to make the demo\n",
                   Utf8(folder).c_str());
      return 1;
    }
    std::printf("Game: making the demo game folder in %s\n", Utf8(folder).c_str());
    std::fflush(stdout);
    if (Run(maker, {Utf8(folder)}) != 0) {
      std::fprintf(stderr, "Game: the demo game folder could not be made in %s\n", Utf8(folder).c_str());
      return 1;
    }
  }
  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) {
    std::fprintf(stderr, "Game: cannot enter the game folder %s: %s\n", Utf8(folder).c_str(), ec.message().c_str());
    return 1;
  }

  int sameLimit = 5;
  if (const char* env = std::getenv("PLAY_SAME_HANDOVERS"); env && std::atoi(env) > 0) sameLimit = std::atoi(env);
#ifndef _WIN32
  // Ctrl-C reaches the game too, which ends on it; we wait for its code.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
#endif
  // Only the starts after a hand-over say --handover: after a quit, the
  // player's next start opens the main menu, a hand-over start ends at once.
  bool handOver = false;
  int same = 0;
  while (true) {
    const auto before = ConsoleBytes();
    std::vector<std::string> gameArgs;
    if (handOver) gameArgs.push_back("--handover");
    gameArgs.insert(gameArgs.end(), args.begin(), args.end());
    const int code = Run(game, gameArgs);
    if (code < 0) {
      std::fprintf(stderr, "Game: %s could not be started or did not end by itself\n", Utf8(game).c_str());
      return 1;
    }
    if (code != kExitHandOver) return code;
    if (ConsoleBytes() == before) {
      if (++same >= sameLimit) {
        std::fprintf(stderr,
                     "play: the game handed over %d times in a row without changing the console file (%s), so "
                     "every start would do the same: stopping\n",
                     same, Utf8(fs::absolute("Console", ec)).c_str());
        return 1;
      }
    } else {
      same = 0;
    }
    handOver = true;
  }
}
