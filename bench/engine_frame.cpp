// Time and heap allocations of the engine's frame update (UpdateEngine, no
// drawing) on demo level 1 with 100 living bots spread over the level: the
// level's own bot points plus bots spawned on a grid, three of them in full
// detail and the rest far; the hero holds the rifle's trigger all along, so
// the bullet ring stays full, and the level's script points are there. The
// collision step and the scene update that surround the frame update in the
// game are measured apart.
//
//   bench_engine_frame [--data GAME_FOLDER] [--frames N] [--warmup N] [--seed N]
//
// GAME_FOLDER is a folder made by make-gamedata (default: the e2e-data folder
// of the build this program belongs to). It is copied to a temporary folder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <time.h>
#include <unistd.h>

#include "characters/bot_behaviour.h"
#include "characters/bot_body.h"
#include "engine/engine.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/geom/octree.h"
#include "platform/scene/actor.h"
#include "platform/scene/freeform.h"
#include "platform/physics/collision_manager.h"
#include "platform/scene/actor_proxy.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "scripts/script_points.h"
#include "shell/main_window.h"
#include "shots/bullet_pool.h"

#include "alloc_counter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLiveBots = 100;
constexpr float kHeroHealth = 1e6f;
constexpr double kDt = 0.02;

// The thread's own processor time, which other programs on the machine do
// not inflate (wall time does, when they take the cores).
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Series {
  std::vector<double> ms, cpu;
  std::vector<long long> allocs;
  void Add(double t, double c, long long a) {
    ms.push_back(t);
    cpu.push_back(c);
    allocs.push_back(a);
  }
  static double Quantile(const std::vector<double>& v, double q) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0.0 : s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
  }
  double AllocsPerFrame() const {
    long long sum = 0;
    for (long long a : allocs) sum += a;
    return allocs.empty() ? 0.0 : static_cast<double>(sum) / static_cast<double>(allocs.size());
  }
  long long FramesWithAllocs() const {
    return std::count_if(allocs.begin(), allocs.end(), [](long long a) { return a > 0; });
  }
};

// Runs one step, timing it and counting its allocations.
template <class F>
void Measure(Series& s, F&& step) {
  AllocCounter.allocations = 0;
  AllocCounter.counting = true;
  const double c0 = ThreadMs();
  const auto t0 = std::chrono::steady_clock::now();
  step();
  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = ThreadMs();
  AllocCounter.counting = false;
  s.Add(std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0, AllocCounter.allocations);
}

void Report(const char* what, const Series& s) {
  std::printf("engine_frame: %-16s wall median %.3f ms p99 %.3f ms max %.3f ms | processor median %.3f ms p99 %.3f ms "
              "max %.3f ms | allocations %.2f/frame (%lld of %zu frames)\n",
              what, Series::Quantile(s.ms, 0.5), Series::Quantile(s.ms, 0.99), Series::Quantile(s.ms, 1.0),
              Series::Quantile(s.cpu, 0.5), Series::Quantile(s.cpu, 0.99), Series::Quantile(s.cpu, 1.0),
              s.AllocsPerFrame(), s.FramesWithAllocs(), s.ms.size());
}

// The level's triangles as a plain list, to be tested one by one rather than
// through the game's octree.
struct LevelTriangles {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;
  explicit LevelTriangles(const platform::Octree& octree) {
    for (std::uint32_t t = 0; t < octree.TriangleCount(); ++t)
      for (const glm::vec3& c : octree.Triangle(t)) {
        indices.push_back(static_cast<std::uint32_t>(positions.size()));
        positions.push_back(c);
      }
  }
  // Whether a face lies on the stretch, a little short of both ends.
  bool Cross(const glm::vec3& a, const glm::vec3& b) const {
    const glm::vec3 d = b - a;
    const auto hit = platform::RayCastTriangles(positions, indices, a + 0.01f * d, d, false);
    return hit && hit->distance < 0.98f * glm::length(d);
  }
};

// Per bot: the start of its current stretch of walking.
struct WalkWatch {
  glm::vec3 from{0.0f};
  double time = 0;
  float farthest = 0;  // from `from`, flat: a bot that walked off and came back is not stuck
};

fs::path DefaultData(const char* argv0) {
  std::error_code ec;
  const fs::path self = fs::canonical(fs::path(argv0), ec);
  return self.parent_path().parent_path() / "e2e-data";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path data = DefaultData(argv[0]);
  int frames = 1500, warmup = 1500;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--data") data = argv[i + 1];
    else if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    else if (a == "--warmup") warmup = std::max(0, std::atoi(argv[i + 1]));
    else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  if (!fs::exists(data / "1-Game-1.7z")) {
    std::fprintf(stderr, "engine_frame: no game folder at %s (make one with make-gamedata, pass --data)\n",
                 data.c_str());
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("engine_frame_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::copy(data, folder, fs::copy_options::recursive);
  fs::current_path(folder);
  platform::WriteTextLines("Console", {"1", "LEVEL1"});
  static int fallenOut = 0;
  platform::SetLogSink([](std::string_view line) {
    if (line.find("fell out of the level") != std::string_view::npos) ++fallenOut;
  });
  platform::SetFixedSeed(seed);
  platform::UseVirtualClock(true);
  platform::SetDialogPolicy(platform::DialogAnswer::Ok);

  int code = 0;
  {
    auto form = std::make_unique<T_MainWindow>();
    Form1 = form.get();
    CreateMainWindow(*form);
    BindCommandHost(*form);
    FormResize(*form, 1280, 1024);
    Timer1Timer(*form);             // the start-up: level 1, catalogue, hero
    TimerActiveShadowTimer(*form);  // the level's bot points
    T_Player_smd& hero = Engine.Hero;
    if (!GameReady || !hero.Body || Engine.Storage.Entries.empty()) {
      std::fprintf(stderr, "engine_frame: the level did not start\n");
      code = 1;
    } else {
      const int fromScript = Engine.BotCount;
      // The rest on a grid over the harbour's ground, kinds in turn.
      for (int n = 0; Engine.BotCount < kLiveBots; ++n) {
        const float x = -1000.0f + 400.0f * static_cast<float>(n % 11);
        const float z = -1000.0f + 330.0f * static_cast<float>((n / 11) % 11);
        SpawnBot(Engine, n % KIND_COUNT, {x, 120.0f, z, 0.0f});
      }
      hero.CurrentWeapon = WEAPON_RIFLE;
      platform::SetKeyHeld(platform::Key::MouseLeft, true);
      // Steady play: the hero is kept alive and loaded (what the bots' shots
      // take is summed), and the bots his rifle hits are healed again, so
      // that no death (loot, log lines) falls into the measured frames.
      double healthLost = 0;
      long long botHits = 0;
      std::vector<float> startHealth;
      for (const auto& bot : Engine.Bots) startHealth.push_back(bot.Health);
      auto keepHeroGoing = [&] {
        // Health is a float: at 1e9 a hit of 10 would be lost in rounding.
        healthLost += kHeroHealth - hero.Health;
        hero.Weapons[WEAPON_RIFLE].Ammo = 1e9f;
        hero.Health = kHeroHealth;
        for (size_t b = 0; b < Engine.Bots.size(); ++b)
          if (Engine.Bots[b].Health < startHealth[b]) {
            ++botHits;
            Engine.Bots[b].Health = startHealth[b];
          }
      };
      auto frame = [&](Series* physics, Series* update, Series* scene) {
        keepHeroGoing();
        platform::AdvanceVirtualClock(kDt);
        if (physics) Measure(*physics, [&] { form->GLDCEManager1->Step(kDt); });
        else form->GLDCEManager1->Step(kDt);
        if (update) Measure(*update, [&] { UpdateEngine(Engine, static_cast<float>(kDt)); });
        else UpdateEngine(Engine, static_cast<float>(kDt));
        if (scene) Measure(*scene, [&] { form->Scene.Update(kDt); });
        else form->Scene.Update(kDt);
      };
      for (int f = 0; f < warmup; ++f) frame(nullptr, nullptr, nullptr);
      if (const char* trace = std::getenv("ENGINE_FRAME_TRACE_ALLOCS")) AllocCounter.traceLeft = std::atoi(trace);

      Series physics, update, scene;
      healthLost = 0;
      botHits = 0;
      int full = 0, far = 0, alive = 0, shots = 0, awakeNear = 0;
      std::vector<WalkWatch> watch(Engine.Bots.size());
      std::vector<bool> stuck(Engine.Bots.size(), false);
      long long throughWalls = 0;
      const unsigned long long hitsBefore = CharacterHits.Count;
      const LevelTriangles level(Engine.LevelMeshes[0].SceneMesh->GetOctree());
      const int fallenBefore = fallenOut;
      for (int f = 0; f < frames; ++f) {
        const unsigned long long hitsSeen = CharacterHits.Count;
        frame(&physics, &update, &scene);
        const glm::vec3 heroAt = glm::vec3(HeroPosition(hero));
        for (size_t b = 0; b < Engine.Bots.size(); ++b) {
          const auto& bot = Engine.Bots[b];
          full += bot.Model && bot.Model->Visible() ? 1 : 0;
          far += bot.FarModel && bot.FarModel->Visible() ? 1 : 0;
          alive += bot.Health > 0 ? 1 : 0;
          const bool awake = bot.Health > 0 && bot.Collider && bot.Collider->active;
          const glm::vec3 at = BotPosition(bot);
          awakeNear += awake && glm::distance(at, heroAt) <= 1700.0f ? 1 : 0;
          // Walking: awake and playing its walk (standing to fire is not).
          WalkWatch& w = watch[b];
          if (!awake || !bot.Model || bot.Model->Animation() != BOT_WALK) {
            w = {at, 0, 0};
            continue;
          }
          w.time += kDt;
          w.farthest = std::max(w.farthest, std::hypot(at.x - w.from.x, at.z - w.from.z));
          if (w.time < 2.0) continue;
          if (w.farthest < BOT_BODY_WIDTH) stuck[b] = true;
          w = {at, 0, 0};
        }
        for (unsigned long long h = hitsSeen; h < CharacterHits.Count; ++h) {
          const T_Hit_Stretch& s = CharacterHits.Last[h % CharacterHits.Last.size()];
          throughWalls += level.Cross(s.From, s.To) ? 1 : 0;
        }
        for (const auto& slot : BulletPool.Bullets) shots += slot.Life > 0 ? 1 : 0;
      }
      const long long stuckBots = std::count(stuck.begin(), stuck.end(), true);
      const double n = frames;
      std::printf("engine_frame: level 1, %d bots (%d from the level script), %d script points, %d warm-up and %d "
                  "measured frames of %.0f ms\n",
                  Engine.BotCount, fromScript, PointCount, warmup, frames, kDt * 1000);
      std::printf("engine_frame: per frame on average %.1f living bots, %.1f in full detail, %.1f far, %.1f of %d "
                  "bullet slots flying; the bots' hits took %.0f of the hero's health, the rifle hit bots %lld times\n",
                  alive / n, full / n, far / n, shots / n, BULLET_SLOTS, healthLost, botHits);
      std::printf("engine_frame: fair fight: %lld bots stuck (walking 2 s without ever getting %.0f units away), %d fell out "
                  "of the level, %lld of %llu character hits through a wall; %.1f bots awake within 1700 of the hero "
                  "on average\n",
                  stuckBots, BOT_BODY_WIDTH, fallenOut - fallenBefore, throughWalls, CharacterHits.Count - hitsBefore,
                  awakeNear / n);
      Report("UpdateEngine", update);
      Report("collision step", physics);
      Report("scene update", scene);
      if (Engine.Paused || Engine.Menu.Active) {
        std::fprintf(stderr, "engine_frame: the world was paused: the figures are not of play\n");
        code = 1;
      }
    }
    platform::SetKeyHeld(platform::Key::MouseLeft, false);
    FormClose(*form);
    Form1 = nullptr;
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder);
  return code;
}
