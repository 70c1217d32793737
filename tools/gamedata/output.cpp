// The output folder and the generator's own random numbers.
#include <system_error>

#include "gamedata.h"
#include "platform/core/error.h"
#include "platform/core/files.h"

namespace gamedata {

namespace fs = std::filesystem;

// Joins the backslash path onto root and creates its parent folders before returning, so the
// writers below never meet a missing folder. Folders that already exist are not an error; a
// failure throws LoadError naming the folder.
fs::path Output::Path(std::string_view windowsPath) const {
  const fs::path p = root / platform::SlashPath(windowsPath);
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  if (ec) throw platform::LoadError(p.parent_path().string(), "cannot create folder: " + ec.message());
  return p;
}

void Output::WriteText(std::string_view windowsPath, const std::vector<std::string>& lines) const {
  platform::WriteTextLines(Path(windowsPath).string(), lines);
}

void Output::WriteBytes(std::string_view windowsPath, std::string_view bytes) const {
  platform::WriteFileAtomic(Path(windowsPath).string(), bytes);
}

// Each call advances state_ by a fixed constant and scrambles the sum with shifts and multiplies,
// so the whole sequence depends only on the starting state.
std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits of Next(), so the result lies in [0, 1) and never reaches 1.
double Rng::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

// For n <= 0 this returns 0 without calling Next, so the sequence does not advance.
int Rng::Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

// With Unit() at 0.25, Range(2, 6) gives 2 + 0.25 * 4 = 3.
float Rng::Range(float from, float to) { return from + static_cast<float>(Unit()) * (to - from); }

}  // namespace gamedata
