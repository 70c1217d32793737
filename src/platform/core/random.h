// The one random generator the whole game shares. In a fixed-seed run every
// draw, reseeding included, repeats from run to run.
#pragma once
#include <cstdint>

namespace platform {

// 0 <= result < n (0 when n <= 0).
int Random(int n);
// 0 <= result < 1.
double Random();
// from <= result < to (the bounds are swapped when given the other way round).
int RandomRange(int from, int to);
// Reseeds from the clock; in fixed-seed mode from the seed and a reseed counter.
void Randomize();
// Fixed-seed mode: reseeds now and makes Randomize deterministic.
void SetFixedSeed(std::uint32_t seed);

}  // namespace platform
