// Frames per second of the real game at 1280x1024, offscreen: the game's own
// frame loop (RunGame) on the demo data, measured through its after-frame
// hook with glFinish every frame, beside a calibration pass in the same
// process (one full-screen textured quad). Cases: the main menu, level 1
// standing, level 1 walking a fixed route with mouse turns, level 1 with
// shadows on, level 1 with bots in view, and the walk with the settings of a
// slow machine (no motion blur, no shadows, the scene at 75 %). Each case runs in a child
// process of its own (the game's state is global) and may be repeated; the
// table gives medians. Ratios to the calibration pass are what to compare.
//
//   bench_game_fps [--data FOLDER] [--frames N] [--repeat R] [--split] [--case NAME]... [--set KEY=VALUE]...
//   bench_game_fps --compare BEFORE.png AFTER.png   (screenshots, block by block)
//
// --data    a game folder made by make-gamedata (default: one is made in /tmp)
// --frames  measured frames per case (default 120)
// --repeat  runs of each case (default 1); the table shows the medians
// --split   also time each pass (sky, level, characters...) in extra frames
//           that wait for the rasterizer at every change of pass
// --case    run only these cases (menu, standing, walking, shadows, bots, low)
// --set     a player's setting for every case (KEY=VALUE, as the game's --set)
//
// For steady figures: a Release build, LP_NUM_THREADS=1, nothing else running.
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "make_all.h"
#include "platform/core/process.h"
#include "platform/core/texts.h"
#include "platform/render/calibration.h"
#include "platform/render/renderer.h"
#include "platform/scene/image.h"
#include "platform/scene/objects.h"
#include "shell/app.h"
#include "shell/main_window.h"

// GAME_FPS_TRACE_ALLOCS=N: the call stacks of N counted allocations go to stderr.
#include "alloc_counter.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* startCommand;  // the console file's second line
  bool shadows;              // the shadow question answered OK
  long firstFrame;           // measuring starts here (start-up, question and water check are over)
  bool walks = false;        // the walking route
  const char* settings = "";  // the player's settings of the run, "key=value" apart by blanks
};

// At a fixed 0.02 s a frame: the start-up runs at frame 25, the shadow question
// near 125, the water check of level 1 near 225.
const Case kCases[] = {
    {"menu", "ГЛАВНОЕ МЕНЮ", false, 60},
    {"standing", "LEVEL1", false, 250},
    {"walking", "LEVEL1", false, 250, true},
    {"shadows", "LEVEL1", true, 250},
    {"bots", "LEVEL1", false, 250},
    // What a player on a slow machine chooses: the walk with less picture.
    {"low", "LEVEL1", false, 250, true, "motion_blur=off shadows=off render_scale=75"},
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// The walking route: forward from the first measured frames on, with the
// mouse turning one way and then the other, and looking a little up and down.
std::string WalkingScript(long from, long frames) {
  std::ostringstream s;
  s << from - 20 << " down W\n";
  for (long f = from - 20; f < from + frames; ++f) {
    const long leg = (f - from + 20) / 60;
    s << f << " move " << (leg % 2 ? -9 : 9) << " " << ((f / 30) % 2 ? 1 : -1) << "\n";
  }
  return s.str();
}

// ---- One case in this process ------------------------------------------------

struct Sums {
  long frames = 0;
  double wall = 0, cpu = 0;
  long long draws = 0, triangles = 0, allocs = 0, depthPasses = 0;
  double passCpu[platform::kRenderPassCount] = {};
  double passWall[platform::kRenderPassCount] = {};
};

// Puts three bots close in front of the hero (full detail) and the rest
// between one and two detail ranges away, all inside the view.
int PlaceBots() {
  const glm::vec3 hero = glm::vec3(HeroPosition(Engine.Hero));
  glm::vec3 ahead = Engine.Hero.Body ? HeroAimVector(Engine.Hero) : glm::vec3(0, 0, 1);
  ahead.y = 0;
  ahead = glm::length(ahead) > 0.01f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
  const glm::vec3 side(-ahead.z, 0, ahead.x);
  int placed = 0;
  for (auto& bot : Engine.Bots) {
    if (!bot.Body) continue;
    const int i = placed++;
    const float d = i < 3 ? 450.0f + 120.0f * static_cast<float>(i) : 1800.0f + 70.0f * static_cast<float>(i - 3);
    const float across = i < 3 ? (static_cast<float>(i) - 1.0f) * 150.0f : (static_cast<float>((i - 3) % 5) - 2.0f) * d * 0.15f;
    bot.Body->SetAbsolutePosition(hero + ahead * d + side * across);
  }
  return placed;
}

int RunCase(const Case& c, const fs::path& data, long frames, bool split, const std::vector<std::string>& extra) {
  const fs::path folder = fs::temp_directory_path() / ("game_fps_" + std::string(c.name) + "_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::copy(data, folder, fs::copy_options::recursive, ec);
  if (ec) {
    std::printf("SKIP case=%s reason=cannot copy the game folder: %s\n", c.name, ec.message().c_str());
    return 1;
  }
  std::ofstream(folder / "Console") << "1\r\n" << platform::Utf8ToCp1251(c.startCommand) << "\r\n";
  const fs::path script = folder / "bench_input.txt";
  std::ofstream(script) << (c.walks ? WalkingScript(c.firstFrame, 2 * frames) : "");
  fs::current_path(folder);

  std::unique_ptr<platform::CalibrationPass> calibration;
  double calibWall = 0, calibCpu = 0;
  int calibFrames = 0;
  auto calibrate = [&](platform::Renderer& r) {
    if (!calibration) calibration = std::make_unique<platform::CalibrationPass>();
    r.Finish();
    for (int i = 0; i < 60; ++i) {
      const double w = WallSeconds(), cpu = CpuSeconds();
      calibration->Draw(r.Width(), r.Height());
      r.Finish();
      calibWall += WallSeconds() - w;
      calibCpu += CpuSeconds() - cpu;
      ++calibFrames;
    }
  };

  Sums plain, passes;
  std::string skip;
  double lastWall = 0, lastCpu = 0;
  const long lastFrame = c.firstFrame + (split ? 2 : 1) * frames;
  AfterFrameHook = [&](long frame, platform::Renderer& r) {
    AllocCounter.counting = false;
    r.Finish();
    const double wall = WallSeconds(), cpu = CpuSeconds();
    if (frame == 0) calibrate(r);
    if (frame > c.firstFrame && frame <= lastFrame) {
      Sums& s = frame <= c.firstFrame + frames ? plain : passes;
      const platform::FrameStats& st = r.Stats();
      ++s.frames;
      s.wall += wall - lastWall;
      s.cpu += cpu - lastCpu;
      s.draws += st.drawCalls;
      s.triangles += st.triangles;
      s.allocs += AllocCounter.allocations;
      s.depthPasses += st.depthPasses;
      for (int p = 0; p < platform::kRenderPassCount; ++p) s.passCpu[p] += st.passCpu[p], s.passWall[p] += st.passWall[p];
    }
    // The question came near frame 125: by 150 the shadows draw and the bots stand.
    if (frame == 150 && std::string(c.name) == "bots" && Engine.Bots.empty())
      skip = "no bots were spawned (the bot code is absent in this build)";
    if (frame == 150 && c.shadows && r.Stats().depthPasses == 0)
      skip = "no shadow pass was drawn (the shadow code is absent in this build)";
    if (frame == c.firstFrame - 1 && std::string(c.name) == "bots")
      std::printf("NOTE case=bots placed %d bots in view\n", PlaceBots());
    if (!skip.empty() && Form1) Form1->Closing = T_Exit_Kind::Exit;
    if (frame == lastFrame) calibrate(r);
    r.SetPassTiming(split && frame >= c.firstFrame + frames && frame < lastFrame);
    AllocCounter.allocations = 0;
    lastWall = WallSeconds();
    lastCpu = CpuSeconds();
    AllocCounter.counting = frame >= c.firstFrame;
  };
  // A settings folder of the run's own: the player's are never read.
  std::vector<std::string> args = {"--window", "1280x1024", "--fixed-dt", "0.02", "--seed", "1", "--frames",
                                   std::to_string(lastFrame + 1), "--answer-dialogs", c.shadows ? "ok" : "cancel",
                                   "--input", script.string(), "--settings-dir", (folder / "player-settings").string()};
  fs::create_directories(folder / "player-settings", ec);
  std::istringstream settings(c.settings);
  for (std::string s; settings >> s;) args.insert(args.end(), {"--set", s});
  for (const std::string& s : extra) args.insert(args.end(), {"--set", s});
  const int rc = RunGame(args);
  AllocCounter.counting = false;
  AfterFrameHook = nullptr;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder, ec);
  if (!skip.empty()) {
    std::printf("SKIP case=%s reason=%s\n", c.name, skip.c_str());
    return 0;
  }
  if (plain.frames == 0 || calibFrames == 0) {
    std::printf("SKIP case=%s reason=the game ended early (exit code %d)\n", c.name, rc);
    return 1;
  }
  auto list = [](const double* v, double n) {
    std::string out;
    for (int p = 0; p < platform::kRenderPassCount; ++p) out += (p ? "," : "") + std::to_string(1000.0 * v[p] / n);
    return out;
  };
  const double n = static_cast<double>(plain.frames);
  std::printf("RESULT case=%s frames=%ld wall=%.3f cpu=%.3f calib_wall=%.3f calib_cpu=%.3f draws=%.1f tris=%.0f "
              "allocs=%.2f depth=%.2f",
              c.name, plain.frames, 1000 * plain.wall / n, 1000 * plain.cpu / n, 1000 * calibWall / calibFrames,
              1000 * calibCpu / calibFrames, static_cast<double>(plain.draws) / n, static_cast<double>(plain.triangles) / n,
              static_cast<double>(plain.allocs) / n, static_cast<double>(plain.depthPasses) / n);
  if (passes.frames > 0) {
    const double m = static_cast<double>(passes.frames);
    std::printf(" pass_cpu=%s pass_wall=%s split_wall=%.3f", list(passes.passCpu, m).c_str(),
                list(passes.passWall, m).c_str(), 1000 * passes.wall / m);
  }
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}

// ---- The table ------------------------------------------------------------------

using Fields = std::map<std::string, std::string>;

Fields ParseLine(const std::string& line) {
  Fields f;
  std::istringstream in(line);
  std::string token;
  in >> token;  // RESULT or SKIP
  while (in >> token) {
    const size_t eq = token.find('=');
    if (eq != std::string::npos) f[token.substr(0, eq)] = token.substr(eq + 1);
  }
  if (line.rfind("SKIP", 0) == 0) f["reason"] = line.substr(line.find("reason=") + 7);
  return f;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

std::vector<double> SplitList(const std::string& s) {
  std::vector<double> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atof(item.c_str()));
  return out;
}

// Two screenshots of the same size compared in blocks of 32 x 32 pixels: the
// mean colour of each block, and the share of pixels that differ visibly.
int Compare(const std::string& before, const std::string& after) {
  platform::Image a, b;
  try {
    a = platform::LoadImage(before);
    b = platform::LoadImage(after);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "game_fps: %s\n", e.what());
    return 1;
  }
  if (a.width != b.width || a.height != b.height) {
    std::printf("compare: sizes differ (%dx%d, %dx%d)\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  constexpr int kBlock = 32;
  int blocks = 0, moved = 0, worstX = 0, worstY = 0;
  double worst = 0;
  long long pixels = 0, changed = 0;
  for (int by = 0; by < a.height; by += kBlock)
    for (int bx = 0; bx < a.width; bx += kBlock) {
      double sum[2][3] = {};
      int n = 0;
      for (int y = by; y < std::min(by + kBlock, a.height); ++y)
        for (int x = bx; x < std::min(bx + kBlock, a.width); ++x, ++n) {
          const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
          int most = 0;
          for (int c = 0; c < 3; ++c) {
            sum[0][c] += a.rgba[i + c];
            sum[1][c] += b.rgba[i + c];
            most = std::max(most, std::abs(a.rgba[i + c] - b.rgba[i + c]));
          }
          ++pixels;
          changed += most > 8;
        }
      double d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(sum[0][c] - sum[1][c]) / n);
      ++blocks;
      moved += d > 2.0;
      if (d > worst) worst = d, worstX = bx, worstY = by;
    }
  std::printf("compare: %d of %d blocks (32x32) differ by more than 2 levels in mean colour; the worst by %.1f at "
              "(%d, %d); %.2f %% of pixels differ by more than 8 levels\n",
              moved, blocks, worst, worstX, worstY, 100.0 * static_cast<double>(changed) / static_cast<double>(pixels));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path data;
  long frames = 120;
  int repeat = 1;
  bool split = false;
  std::vector<std::string> only;
  std::vector<std::string> extra;  // settings of every case
  std::string childCase;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool more = i + 1 < args.size();
    if (a == "--data" && more) data = args[++i];
    else if (a == "--frames" && more) frames = std::max(10L, std::stol(args[++i]));
    else if (a == "--repeat" && more) repeat = std::max(1, std::stoi(args[++i]));
    else if (a == "--split") split = true;
    else if (a == "--set" && more) extra.push_back(args[++i]);
    else if (a == "--case" && more) only.push_back(args[++i]);
    else if (a == "--run-case" && more) childCase = args[++i];
    else if (a == "--compare" && i + 2 < args.size()) return Compare(args[i + 1], args[i + 2]);
    else {
      std::fprintf(stderr, "usage: bench_game_fps [--data FOLDER] [--frames N] [--repeat R] [--split] [--case NAME]... [--set KEY=VALUE]...\n");
      return 2;
    }
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);

  if (const char* trace = std::getenv("GAME_FPS_TRACE_ALLOCS")) AllocCounter.traceLeft = std::atoi(trace);
  if (!childCase.empty()) {
    for (const Case& c : kCases)
      if (childCase == c.name) return RunCase(c, fs::absolute(data), frames, split, extra);
    std::fprintf(stderr, "game_fps: no case %s\n", childCase.c_str());
    return 2;
  }

  fs::path made;
  if (data.empty()) {
    made = fs::temp_directory_path() / ("game_fps_data_" + std::to_string(::getpid()));
    std::printf("game_fps: making the demo game folder in %s\n", made.c_str());
    std::fflush(stdout);
    try {
      gamedata::MakeGameFolder(made);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "game_fps: %s\n", e.what());
      return 1;
    }
    data = made;
  }
  data = fs::absolute(data);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("game_fps: 1280x1024 offscreen, LP_NUM_THREADS=%s, %ld frames a case, %d run(s); load %s\n",
              threads ? threads : "(unset)", frames, repeat, LoadAverage().c_str());
  std::fflush(stdout);

  std::vector<std::pair<std::string, std::vector<Fields>>> results;
  for (const Case& c : kCases) {
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    auto& runs = results.emplace_back(c.name, std::vector<Fields>{}).second;
    for (int r = 0; r < repeat; ++r) {
      std::vector<std::string> argv = {self.string(), "--run-case", c.name, "--data", data.string(), "--frames",
                                       std::to_string(frames)};
      if (split) argv.push_back("--split");
      for (const std::string& e : extra) argv.insert(argv.end(), {"--set", e});
      const platform::ProcessResult p = platform::RunProcess(argv, fs::temp_directory_path(), std::nullopt, 0);
      std::istringstream out(p.output);
      std::string line;
      bool got = false;
      while (std::getline(out, line))
        if (line.rfind("RESULT ", 0) == 0 || line.rfind("SKIP ", 0) == 0) {
          runs.push_back(ParseLine(line));
          got = true;
        }
      if (!got) {
        std::printf("game_fps: case %s gave no result (exit %d):\n%s\n", c.name, p.exitCode, p.output.c_str());
        runs.push_back({{"reason", "the run failed"}});
      }
      const Fields& last = runs.back();
      if (last.count("reason")) break;  // skipped: repeating will not help
      std::printf("game_fps: %s run %d: %.1f ms a frame, calibration %.2f ms\n", c.name, r + 1,
                  std::atof(last.at("wall").c_str()), std::atof(last.at("calib_wall").c_str()));
      std::fflush(stdout);
    }
  }

  auto median = [](const std::vector<Fields>& runs, const std::string& key) {
    std::vector<double> v;
    for (const Fields& f : runs)
      if (f.count(key)) v.push_back(std::atof(f.at(key).c_str()));
    return Median(v);
  };
  std::printf("\n%-9s %6s %8s %6s %8s %6s %6s %9s %7s\n", "case", "FPS", "ms", "ratio", "CPU ms", "ratio", "draws",
              "triangles", "allocs");
  for (const auto& [name, runs] : results) {
    if (runs.empty() || runs.front().count("reason")) {
      std::printf("%-9s skipped: %s\n", name.c_str(), runs.empty() ? "no run" : runs.front().at("reason").c_str());
      continue;
    }
    const double wall = median(runs, "wall"), cpu = median(runs, "cpu");
    std::vector<double> wallRatio, cpuRatio;
    for (const Fields& f : runs) {
      wallRatio.push_back(std::atof(f.at("wall").c_str()) / std::atof(f.at("calib_wall").c_str()));
      cpuRatio.push_back(std::atof(f.at("cpu").c_str()) / std::atof(f.at("calib_cpu").c_str()));
    }
    std::printf("%-9s %6.1f %8.1f %6.2f %8.1f %6.2f %6.0f %9.0f %7.2f\n", name.c_str(), 1000.0 / wall, wall,
                Median(wallRatio), cpu, Median(cpuRatio), median(runs, "draws"), median(runs, "tris"),
                median(runs, "allocs"));
  }
  std::vector<double> calibWall, calibCpu;
  for (const auto& [name, runs] : results)
    for (const Fields& f : runs)
      if (f.count("calib_wall")) calibWall.push_back(std::atof(f.at("calib_wall").c_str())),
            calibCpu.push_back(std::atof(f.at("calib_cpu").c_str()));
  std::printf("calibration (one full-screen textured quad): %.2f ms, %.2f CPU ms (median of %zu runs)\n",
              Median(calibWall), Median(calibCpu), calibWall.size());
  // The slow machine's settings against the full picture, in this run.
  const std::vector<Fields>* walking = nullptr;
  const std::vector<Fields>* low = nullptr;
  for (const auto& [name, runs] : results) {
    if (runs.empty() || runs.front().count("reason")) continue;
    if (name == "walking") walking = &runs;
    if (name == "low") low = &runs;
  }
  if (walking && low)
    std::printf("low / walking: %.2f of the frame's CPU time, %.2f of its wall time (the aim: at most 0.60)\n",
                median(*low, "cpu") / median(*walking, "cpu"), median(*low, "wall") / median(*walking, "wall"));
  if (split) {
    std::printf("\nms of CPU a frame by pass (frames that wait at every change of pass)\n%-9s", "case");
    for (int p = 0; p < platform::kRenderPassCount; ++p)
      std::printf(" %11s", platform::RenderPassName(static_cast<platform::RenderPass>(p)));
    std::printf("\n");
    for (const auto& [name, runs] : results) {
      if (runs.empty() || runs.front().count("reason")) continue;
      std::vector<std::vector<double>> per(platform::kRenderPassCount);
      for (const Fields& f : runs)
        if (f.count("pass_cpu")) {
          const std::vector<double> v = SplitList(f.at("pass_cpu"));
          for (size_t p = 0; p < v.size() && p < per.size(); ++p) per[p].push_back(v[p]);
        }
      std::printf("%-9s", name.c_str());
      for (const auto& v : per) std::printf(" %11.1f", Median(v));
      std::printf("\n");
    }
  }
  std::printf("\nload afterwards %s\n", LoadAverage().c_str());
  if (!made.empty()) fs::remove_all(made);
  return 0;
}
