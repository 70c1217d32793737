// Time of UpdateBlasts per frame with eight bursts at once (the explosive
// gun's pellets at a wall): debris launched every frame for half a second,
// smoke switched on and set, the debris ring flown, over the whole second a
// burst lasts. The scene's own update (particles) is not counted.
//
//   bench_blasts [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "platform/scene/scene.h"
#include "shots/blasts.h"

int main(int argc, char** argv) {
  int rounds = 50;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::stoi(argv[i + 1]));

  platform::Scene scene;
  auto& world = scene.AddChild<platform::DummyCube>("Link_wForm");
  auto& dynamicRoot = world.AddChild<platform::DummyCube>("DynamicRoot");
  auto& smoke = scene.AddChild<platform::ParticleManager>("Boom_PFX");
  auto& debris = scene.AddChild<platform::ParticleManager>("Boom_Trail");
  T_Nucleus_Bullets pool;
  pool.WorldRoot = &world;
  for (int i = 0; i < 4; ++i) {
    T_Player_smd_Proxy bot;
    bot.Name = "bot";
    bot.Health = 100;
    Engine.Bots.push_back(bot);
  }

  constexpr float kDt = 1.0f / 60;  // 60 frames a second: some 30 pieces of debris a burst
  constexpr int kFramesPerBurst = 61;
  double worst = 0, total = 0;
  long frames = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 8; ++i) {
      SpawnSpriteShot(pool, &dynamicRoot, "2q.jpg", 44, "Player1");
      AimShot(pool, {30.0f * i, 0, 1000}, {0, 0, 1}, 0);
      ArmShot(pool, SHOT_PELLET, 100, 1);
      CheckBlast(pool.Bullets[static_cast<size_t>(pool.Current)]);
    }
    for (int f = 0; f < kFramesPerBurst; ++f) {
      const auto start = std::chrono::steady_clock::now();
      UpdateBlasts(pool, &dynamicRoot, &smoke, &debris, kDt);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      if (round > 0) {  // the first round makes the debris ring's objects
        total += us;
        worst = std::max(worst, us);
        ++frames;
      }
      smoke.Clear();
      debris.Clear();
    }
  }
  std::printf("blasts: UpdateBlasts with 8 bursts at once, %ld frames: %.1f us a frame on average, %.1f us at worst\n",
              frames, frames ? total / frames : 0.0, worst);
  return 0;
}
