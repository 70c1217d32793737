// Shared generator: a 32-bit Mersenne Twister behind the classic Random API.
#include "platform/core/random.h"

#include <chrono>
#include <optional>
#include <random>

namespace platform {
namespace {
struct RandomState {
  std::mt19937 engine{12345u};
  std::optional<std::uint32_t> fixed_seed;
  std::uint32_t reseeds = 0;
};
// A single generator for the whole program, built on first use; until Randomize or SetFixedSeed
// runs, it draws from its fixed start seed.
RandomState& State() {
  static RandomState s;
  return s;
}
}  // namespace

int Random(int n) {
  // uniform_int_distribution needs a lower bound no greater than its upper bound, so zero or a
  // negative n returns 0 without drawing.
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(State().engine);
}

double Random() { return std::uniform_real_distribution<double>(0.0, 1.0)(State().engine); }

int RandomRange(int from, int to) {
  // Swapped bounds give the same range: RandomRange(5, 2) draws 2 + Random(3), so 2, 3 or 4. Equal
  // bounds give from, since Random(0) is 0.
  if (from > to) std::swap(from, to);
  return from + Random(to - from);
}

void Randomize() {
  auto& s = State();
  if (s.fixed_seed) {
    // The counter rises before use, so the first reseed after SetFixedSeed(s) adds the constant
    // once and the second adds it twice; the unsigned sum wraps modulo 2^32.
    s.engine.seed(*s.fixed_seed + 0x9E3779B9u * ++s.reseeds);
  } else {
    s.engine.seed(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  }
}

void SetFixedSeed(std::uint32_t seed) {
  auto& s = State();
  s.fixed_seed = seed;
  s.reseeds = 0;
  s.engine.seed(seed);
}

}  // namespace platform
