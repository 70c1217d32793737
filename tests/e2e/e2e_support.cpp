// Headless game runs on generated data.
#include "e2e_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../support/demo_data.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"

namespace e2e {

namespace {

using test_support::BinaryDir;
using test_support::DemoData;

}  // namespace

std::string GameRun::State(const std::string& key) const {
  const size_t line = output.rfind("STATE ");
  if (line == std::string::npos) return "<no STATE line>";
  const size_t end = output.find('\n', line);
  std::istringstream in(output.substr(line, end - line));
  std::string token;
  while (in >> token)
    if (token.rfind(key + "=", 0) == 0) return token.substr(key.size() + 1);
  return "<no " + key + ">";
}

// Game folders made by this test program, removed when it ends (set
// E2E_KEEP to look at them afterwards).
std::vector<fs::path>& MadeFolders() {
  static std::vector<fs::path> made;
  static const bool registered = [] {
    std::atexit([] {
      if (std::getenv("E2E_KEEP")) return;
      std::error_code ec;
      for (const auto& f : MadeFolders()) fs::remove_all(f, ec);
    });
    return true;
  }();
  (void)registered;
  return made;
}

fs::path FreshGameFolder(const std::string& testName) {
  const fs::path data = DemoData();
  const fs::path folder = fs::temp_directory_path() / ("e2e_" + testName + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  MadeFolders().push_back(folder);
  fs::copy(data, folder, fs::copy_options::recursive);
  fs::remove(folder / ".made");
  return folder;
}

void WriteConsole(const fs::path& folder, const std::vector<std::string>& lines) {
  platform::WriteTextLines((folder / "Console").string(), lines);
}

std::vector<std::string> ReadConsole(const fs::path& folder) {
  return platform::ReadTextLines((folder / "Console").string());
}

namespace {

GameRun Run(const fs::path& folder, std::vector<std::string> argv, const std::vector<std::string>& args,
            const std::vector<std::string>& input) {
  if (!input.empty()) {
    const fs::path script = folder / "input.txt";
    platform::WriteTextLines(script.string(), input);
    argv.push_back("--input");
    argv.push_back(script.string());
  }
  argv.insert(argv.end(), args.begin(), args.end());
  // A game that hangs is ended, with whatever it started, long after any
  // test's frames should have run out.
  const auto r = platform::RunProcess(argv, folder, std::nullopt, 600);
  GameRun run;
  run.exitCode = r.started ? r.exitCode : -1;
  run.output = r.output;
  // Under the sanitizers the leak checker's own tracer now and then crashes
  // at the exit of a game that loaded the GL driver (it trips over a thread
  // entry the driver leaves) and ends the process with its own code. The
  // game said what it was ending with: that counts, and the test says that
  // this run's leaks were not checked.
  const std::string said = "GAME: ends with exit code ";
  const size_t ends = run.output.rfind(said);
  if (run.output.find("Tracer caught signal") != std::string::npos &&
      run.output.find("LeakSanitizer has encountered a fatal error") != std::string::npos && ends != std::string::npos) {
    run.exitCode = std::atoi(run.output.c_str() + ends + said.size());
    std::printf("e2e: the leak checker's tracer crashed at the game's exit; this run's leaks were not checked\n");
  }
  return run;
}

}  // namespace

GameRun RunHeadless(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& input) {
  return Run(folder, {(BinaryDir() / "Game").string(), "--headless", "--fixed-dt", "0.02", "--seed", "1"}, args, input);
}

GameRun RunWindowed(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& input) {
  return Run(folder, {(BinaryDir() / "Game").string(), "--fixed-dt", "0.02", "--seed", "1"}, args, input);
}

void RepackArchive(const fs::path& archive, const std::function<void(const fs::path& files)>& change) {
  fs::path archiver;
  for (const char* name : {"7zz", "7z"})
    if (archiver.empty()) archiver = platform::FindProgram(name);
  ASSERT_FALSE(archiver.empty()) << "7-Zip not found";
  const std::string& password = platform::GetSettings().ArchivePassword;
  const fs::path files = archive.parent_path() / (archive.filename().string() + ".files");
  fs::remove_all(files);
  fs::create_directories(files);
  auto r = platform::RunProcess({archiver.string(), "x", "-y", "-scsUTF-8", "-o" + files.string(), archive.string()},
                                files, password + "\n");
  ASSERT_TRUE(r.started && r.exitCode == 0) << r.output;
  change(files);
  std::vector<std::string> argv{archiver.string(), "a", "-t7z", "-mhe=on", "-p", "-y", "-scsUTF-8",
                                archive.string() + ".new", "--"};
  for (const auto& entry : fs::directory_iterator(files)) argv.push_back(entry.path().filename().string());
  r = platform::RunProcess(argv, files, password + "\n" + password + "\n");
  ASSERT_TRUE(r.started && r.exitCode == 0) << r.output;
  fs::rename(archive.string() + ".new", archive);
  fs::remove_all(files);
}

void EditLevelOneScript(const fs::path& folder, const std::function<bool(std::vector<std::string>& fields)>& edit) {
  RepackArchive(folder / "Levels" / "1.7z", [&](const fs::path& files) {
    const std::string file = (files / "1" / "Levels.Script").string();
    std::vector<std::string> kept;
    for (const std::string& line : platform::ReadTextLines(file)) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
      if (!edit(fields)) continue;
      std::string out;
      for (const std::string& f : fields) out += f + "|";
      kept.push_back(out);
    }
    platform::WriteTextLines(file, kept);
    // The unpacked copy the tests read the points from.
    platform::WriteTextLines((folder / "Levels" / "1" / "Levels.Script").string(), kept);
  });
}

float DesignToScreenX(float x) { return x / 1024.0f * 1280.0f; }
float DesignToScreenY(float y) { return y / 768.0f * 1024.0f; }

long MoveMenuCursor(std::vector<std::string>& input, long frame, float fromX, float fromY, float toX, float toY) {
  // The menu halves the mouse's motion; the virtual mouse goes back to the
  // centre every frame, so keep each step well inside the screen.
  float x = fromX, y = fromY;
  while (std::fabs(toX - x) > 0.5f || std::fabs(toY - y) > 0.5f) {
    const float sx = std::clamp(toX - x, -200.0f, 200.0f);
    const float sy = std::clamp(toY - y, -200.0f, 200.0f);
    const int mx = static_cast<int>(std::lround(sx * 2)), my = static_cast<int>(std::lround(sy * 2));
    input.push_back(std::to_string(frame++) + " move " + std::to_string(mx) + " " + std::to_string(my));
    x += static_cast<float>(mx) / 2.0f;
    y += static_cast<float>(my) / 2.0f;
  }
  return frame;
}

long MenuCursor::ClickAt(std::vector<std::string>& input, long frame, float designX, float designY, long settle) {
  const float tx = DesignToScreenX(designX), ty = DesignToScreenY(designY);
  frame = MoveMenuCursor(input, frame, x, y, tx, ty);
  x = tx;
  y = ty;
  input.push_back(std::to_string(frame + 2) + " click");
  return frame + 2 + settle;
}

}  // namespace e2e
