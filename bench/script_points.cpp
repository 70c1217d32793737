// The level-script pass per frame: points processed per second and the cost
// of UpdateScriptPoints, at 60 frames a second, for a level's 24 points and
// for a full table; heap allocations counted after a warm-up.
//
//   bench_script_points [--seconds S]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "commands/game_state.h"
#include "engine/engine.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/objects.h"
#include "scripts/script_points.h"

#include "alloc_counter.h"

namespace {

// A level's mix of points around the hero; a few within reach (without the
// use key, so pick-ups stay) and the rest spread over 4000 units.
void Fill(int count) {
  const char* actions[] = {"АПТЕЧКА>15>", "БАКСЫ>40>", "ПАТРОНЫ>5>", "БОТ>1>", "GameKey>*>", "МАГАЗИН>>", "GameEnd>>"};
  for (auto& p : ScriptPoints) p = T_Script_point{};
  PointCount = 0;
  for (int n = 0; n < count; ++n) {
    const float x = static_cast<float>((n * 797) % 4000 - 2000), z = static_cast<float>((n * 331) % 4000 - 2000);
    AddScriptPoint(Engine, {x, 40, z, 0}, actions[n % 7], "models\\none.3DS", 10, 200, 6);
  }
  Engine.KeysLeft = 1000;  // the exit stays locked, the keys stay
}

void Measure(int count, double seconds) {
  Fill(count);
  const float dt = 1.0f / 60.0f;
  for (int f = 0; f < 120; ++f) UpdateScriptPoints(Engine, dt);  // warm-up: every point processed
  std::vector<float> before(static_cast<size_t>(count) + 1);
  for (int n = 1; n <= count; ++n) before[static_cast<size_t>(n)] = ScriptPoints[static_cast<size_t>(n)].Countdown;

  const int frames = static_cast<int>(seconds * 60);
  std::vector<double> us;
  us.reserve(static_cast<size_t>(frames));
  AllocCounter.allocations = 0;
  AllocCounter.counting = true;
  for (int f = 0; f < frames; ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    UpdateScriptPoints(Engine, dt);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  AllocCounter.counting = false;
  // A point's countdown falls by the time processed: about every 0.2 s.
  double processed = 0;
  for (int n = 1; n <= count; ++n)
    processed += (before[static_cast<size_t>(n)] - ScriptPoints[static_cast<size_t>(n)].Countdown) / SCRIPT_PERIOD;
  std::sort(us.begin(), us.end());
  std::printf("%4d points: %7.1f processed/s (%.2f per point per second), per frame median %.2f us, p99 %.2f us, "
              "max %.2f us, allocations %lld in %d frames\n",
              count, processed / (frames * dt), processed / (frames * dt) / count, us[us.size() / 2],
              us[us.size() * 99 / 100], us.back(), AllocCounter.allocations, frames);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
  platform::Scene scene;
  Engine.DynamicRoot = &scene.AddChild<platform::DummyCube>("DynamicRoot");
  Engine.Hero.Body = &Engine.DynamicRoot->AddChild<platform::DummyCube>("HeroBody");
  Engine.Hero.Body->SetPosition(0, 100, 0);
  for (int count : {24, 200, SCRIPT_MAX_POINTS}) Measure(count, seconds);
  ResetGameState();
  return 0;
}
