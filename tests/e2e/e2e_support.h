// Support for headless end-to-end games: a fresh copy of the generated game
// folder per test, a run of the real Game program, and what it left behind.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together: log lines and the STATE line
  std::string State(const std::string& key) const;  // a field of the STATE line
  bool Logged(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// A fresh copy of the demo game folder (generated once per build and kept).
fs::path FreshGameFolder(const std::string& testName);
// Writes the console file (code page 1251, CR LF).
void WriteConsole(const fs::path& folder, const std::vector<std::string>& lines);
std::vector<std::string> ReadConsole(const fs::path& folder);
// Runs "Game --headless --fixed-dt 0.02 --seed 1" plus args in folder, with
// the input script given as lines.
GameRun RunHeadless(const fs::path& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& input = {});
// The same with a window (SDL's offscreen driver in the tests' environment).
GameRun RunWindowed(const fs::path& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& input = {});

// Unpacks an archive of the game folder (with the game's password) into a
// scratch folder, lets change() alter the files there, and packs them again
// in its place as the demo generator does. Test failures are reported.
void RepackArchive(const fs::path& archive, const std::function<void(const fs::path& files)>& change);

// Rewrites level 1's script in the level's archive and beside it: edit()
// gets each point's fields, in the file's order, and says whether to keep it.
void EditLevelOneScript(const fs::path& folder, const std::function<bool(std::vector<std::string>& fields)>& edit);

// Input lines that move the menu cursor from (fromX, fromY) to (toX, toY)
// screen pixels starting at frame, one step per frame; returns the next free frame.
long MoveMenuCursor(std::vector<std::string>& input, long frame, float fromX, float fromY, float toX, float toY);
// The menu cursor of a run (screen pixels; it starts at the top left).
struct MenuCursor {
  float x = 0, y = 0;
  // Input lines that move it to a hot spot (design pixels) from frame on and
  // click there; returns the frame settle frames after the click.
  long ClickAt(std::vector<std::string>& input, long frame, float designX, float designY, long settle = 28);
};
// The screen centre of a hot spot given in 1024 x 768 design pixels on the 1280 x 1024 headless screen.
float DesignToScreenX(float x);
float DesignToScreenY(float y);

}  // namespace e2e
