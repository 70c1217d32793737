// The frame loop: events (or the input script), window timers, the cadencer
// with the per-frame handler and the scene update, then drawing.
#include "shell/app.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ui/settings_commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/scene_sound.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/render/tools_ui.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "shell/frame_times.h"
#include "scripts/script_points.h"
#include "shell/input_script.h"
#include "shell/leftovers.h"
#include "shell/main_window.h"
#include "base/player_settings.h"
#include "editors/tool_windows.h"
#include "shots/bullet_pool.h"

std::function<void(long, platform::Renderer&)> AfterFrameHook;

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct T_RunOptions {
  bool Headless = false;
  bool HandOver = false;  // started again by the launcher after exit code 3
  long Frames = -1;
  double FixedDt = 0;
  std::optional<unsigned> Seed;
  std::string InputFile, RecordFile, LogFile, Layout = "us";
  std::optional<platform::DialogAnswer> Answer;
  std::map<long, std::string> Screenshots;
  platform::WindowOptions Window;
};

T_RunOptions ParseOptions(std::vector<std::string>& args) {
  T_RunOptions o;
  platform::ParseWindowOptions(args, o.Window);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--headless") o.Headless = true;
    else if (a == "--frames") o.Frames = std::stol(value());
    else if (a == "--fixed-dt") o.FixedDt = std::stod(value());
    else if (a == "--seed") o.Seed = static_cast<unsigned>(std::stoul(value()));
    else if (a == "--input") o.InputFile = value();
    else if (a == "--record") o.RecordFile = value();
    else if (a == "--log") o.LogFile = value();
    else if (a == "--layout") o.Layout = value();
    else if (a == "--handover") o.HandOver = true;
    else if (a == "--answer-dialogs") o.Answer = platform::ParseDialogAnswer(value());
    else if (a == "--screenshot") {
      const std::string v = value();
      const size_t colon = v.find(':');
      if (colon == std::string::npos) throw std::invalid_argument("--screenshot needs FRAME:FILE");
      o.Screenshots[std::stol(v.substr(0, colon))] = v.substr(colon + 1);
    } else {
      throw std::invalid_argument("unknown option " + a);
    }
  }
  if (o.Headless && o.FixedDt <= 0) o.FixedDt = 0.02;
  return o;
}

// The sizes a window can have here: the display's and the usual ones that
// fit on it.
std::vector<std::pair<int, int>> WindowSizesFor(std::vector<std::pair<int, int>> display) {
  int most_w = 0, most_h = 0;
  for (const auto& [w, h] : display) most_w = std::max(most_w, w), most_h = std::max(most_h, h);
  for (const auto& size : UsualWindowSizes())
    if (size.first <= most_w && size.second <= most_h) display.push_back(size);
  std::erase_if(display, [](const auto& size) { return size.first < 320 || size.second < 240; });
  std::sort(display.begin(), display.end());
  display.erase(std::unique(display.begin(), display.end()), display.end());
  return display.empty() ? UsualWindowSizes() : display;
}

// One line of state for tests and bug reports: the game's, then the settings.
void PrintState(const T_MainWindow& form) {
  const T_Player_smd& hero = Engine.Hero;
  const int w = hero.CurrentWeapon >= 0 && hero.CurrentWeapon < 5 ? hero.CurrentWeapon : 0;
  const glm::vec4 at = HeroPosition(hero);
  const glm::vec3 look = hero.Body ? HeroAimVector(hero) : glm::vec3(0.0f);
  std::printf("STATE hero=%.1f,%.1f,%.1f look=%.3f,%.3f,%.3f hit=%.1f,%.1f,%.1f ", at.x, at.y, at.z, look.x, look.y,
              look.z, LastHitPoint.x, LastHitPoint.y, LastHitPoint.z);
  int alive = 0;
  for (const auto& bot : Engine.Bots) alive += bot.Health > 0 ? 1 : 0;
  int active = 0;
  for (int n = 1; n <= PointCount; ++n) active += ScriptPoints[static_cast<size_t>(n)].Active ? 1 : 0;
  std::printf("ready=%d paused=%d menu=%d page=%s level=%s health=%.0f cash=%.0f weapon=%d ammo=%.0f bots=%d alive=%d "
              "keys=%d ",
              GameReady ? 1 : 0, Engine.Paused ? 1 : 0, Engine.Menu.Active ? 1 : 0, Engine.Menu.PageFile.c_str(),
              LastLoadLevel.LevelFolder.c_str(), hero.Health, hero.Cash, hero.CurrentWeapon,
              static_cast<double>(hero.Weapons[static_cast<size_t>(w)].Ammo), Engine.BotCount, alive,
              Engine.KeysLeft);
  std::printf("points=%d active=%d arms=%.0f/%.0f/%.0f/%.0f bonus=%.0f", PointCount, active,
              static_cast<double>(hero.Weapons[1].Ammo), static_cast<double>(hero.Weapons[2].Ammo),
              static_cast<double>(hero.Weapons[3].Ammo), static_cast<double>(hero.Weapons[4].Ammo),
              static_cast<double>(hero.Bonus));
  for (const std::string& key : SettingKeys()) std::printf(" %s=%s", key.c_str(), SettingValue(PlayerSettings, key).c_str());
  std::printf("\n");
  std::printf("CONSOLE %s | %s\n", form.Memo1.size() > 0 ? form.Memo1[0].c_str() : "",
              form.Memo1.size() > 1 ? form.Memo1[1].c_str() : "");
  std::fflush(stdout);
}

// An error out of a frame step, a timer or a command is reported and the game goes on.
template <class F>
void Guarded(const char* where, bool windowed, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    platform::Log("ERROR", std::string(where) + ": " + e.what());
    if (windowed) platform::ShowMessage(e.what(), "Borvik");
  }
}

}  // namespace

// What a run keeps from its opening to its closing, in the order it is made;
// what is left of it at the end goes in the opposite order.
struct T_GameRunParts {
  T_RunOptions Options;
  T_InputScript Script;
  std::unique_ptr<InputRecorder> Recorder;
  std::unique_ptr<T_MainWindow> Form;
  std::unique_ptr<platform::Window> Window;
  std::unique_ptr<platform::Renderer> Renderer;
  std::unique_ptr<platform::AudioDevice> Audio;
  // The level designer's tool windows (F9, F10); no drawing at all while closed.
  T_ToolWindows Tools;
  std::unique_ptr<platform::ToolsUi> ToolsUi;
  std::unique_ptr<platform::SceneSound> Sound;
  // What the window and the sound were last given of the settings.
  T_Player_Settings Applied;
  T_Exit_Kind Ended = T_Exit_Kind::None;
  // Frames of play for the exit summary: once the game is ready, leaving out
  // the frames that ran the one-off events (start-up, shadow question, water
  // check), which wait for the archiver or the player.
  T_Frame_Times Played;
  double FrameStart = 0;  // when this frame began (steady clock)
  double LastPaced = 0;   // when the frame limiter last let a frame go (game clock)
  bool Opened = false;    // the whole set-up ran: closing takes the game down
  bool Stopped = false;   // the window was closed or the game ended: no more frames
};

namespace {

// The run whose window the start-up redraws between its steps (RedrawNow
// takes no arguments).
T_GameRunParts* RedrawnRun = nullptr;

const platform::ViewSettings kView{.background = {0.0f, 0.5f, 0.75f, 1.0f},  // 12615680 as RGB
                                   .fog = true, .fogStart = 1.0f, .fogEnd = 3000.0f,
                                   .fogColor = {0.0f, 0.5f, 0.75f, 1.0f}, .motionBlur = 0.19f};

void DrawFrame(T_GameRunParts& p) {
  if (!p.Renderer) return;
  T_MainWindow& form = *p.Form;
  // Behind a menu or while paused the world stands still, and blurring a
  // still picture over itself changes nothing: the blur's pass is spared.
  platform::ViewSettings frame_view = kView;
  if (Engine.Paused || Engine.Menu.Active || !PlayerSettings.MotionBlur) frame_view.motionBlur = 0.0f;
  frame_view.renderScale = static_cast<float>(PlayerSettings.RenderScale) / 100.0f;
  p.Renderer->BeginFrame(form.Width, form.Height, frame_view);
  platform::Camera* camera = form.CameraIsLight ? form.GLCamera2 : form.GLCamera1;
  p.Renderer->DrawScene(form.Scene, *camera);
  p.Renderer->FinishScene();
  if (p.ToolsUi && AnyToolOpen(p.Tools)) {
    p.ToolsUi->NewFrame();
    DrawToolWindows(p.Tools, Engine);
    p.ToolsUi->Render();
  }
}

// The start-up redraws the loading screen between its steps.
void RedrawBetweenSteps() {
  T_GameRunParts& p = *RedrawnRun;
  if (!p.Window) return;
  p.Window->PumpEvents();
  DrawFrame(p);
  p.Window->Present();
}

void SyncTools(T_GameRunParts& p) {
  SyncToolPause(p.Tools, Engine, p.Form->GLCadencer1, [&](bool free) {
    if (p.Window) p.Window->SetMouseFree(free);
    if (p.ToolsUi) p.ToolsUi->visible = p.ToolsUi->ownsMouse = free;
  });
}

// The settings the player changed since the last frame, to the window and the sound.
void ApplySettings(T_GameRunParts& p) {
  const T_Player_Settings& now = PlayerSettings;
  if (p.Sound) p.Sound->SetVolumes(static_cast<float>(now.MusicVolume) / 100.0f, static_cast<float>(now.EffectsVolume) / 100.0f);
  if (!p.Window) return;
  if (now.FullScreen != p.Applied.FullScreen || (!now.FullScreen && (now.WindowWidth != p.Applied.WindowWidth ||
                                                                      now.WindowHeight != p.Applied.WindowHeight)))
    p.Window->SetMode(now.FullScreen, now.WindowWidth, now.WindowHeight);
  if (now.VSync != p.Applied.VSync) p.Window->SetVSync(now.VSync);
  p.Applied = now;
}

// What a set-up that did not finish made goes, and the run stays closed.
void DropParts(T_GameRun& run) {
  if (RedrawnRun == run.Parts.get()) {
    RedrawNow = nullptr;
    RedrawnRun = nullptr;
  }
  if (Form1 && Form1 == run.Parts->Form.get()) Form1 = nullptr;
  run.Parts.reset();
}

bool FailOpen(T_GameRun& run, int code) {
  DropParts(run);
  run.ExitCode = code;
  return false;
}

}  // namespace

T_GameRun::T_GameRun() = default;
T_GameRun::~T_GameRun() = default;

bool OpenGame(T_GameRun& run, std::vector<std::string> args) {
  if (run.Parts) throw std::logic_error("OpenGame: the run is open already");
  run.Frame = 0;
  run.ExitCode = kExitGameOver;
  run.Parts = std::make_unique<T_GameRunParts>();
  T_GameRunParts& p = *run.Parts;
  T_RunOptions& o = p.Options;
  std::filesystem::path settings_folder;
  std::vector<std::string> setting_overrides;
  try {
    settings_folder = SettingsFolder(args);
    setting_overrides = TakeSettingOverrides(args);
    o = ParseOptions(args);
    platform::SetKeyboardLayout(o.Layout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Game: %s\n", e.what());
    return FailOpen(run, kExitBadOptions);
  }
  if (!o.LogFile.empty()) platform::SetLogFile(o.LogFile);
  try {
    LoadPlayerSettings(settings_folder, setting_overrides);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Game: %s\n", e.what());
    return FailOpen(run, kExitBadOptions);
  }
  if (o.Window.width > 0) {
    // A size on the command line is for this run: a window, not saved.
    OverridePlayerSetting("window", std::to_string(o.Window.width) + "x" + std::to_string(o.Window.height));
    OverridePlayerSetting("fullscreen", "off");
  } else if (!PlayerSettings.FullScreen) {
    o.Window.width = PlayerSettings.WindowWidth;
    o.Window.height = PlayerSettings.WindowHeight;
  }
  o.Window.vsync = PlayerSettings.VSync;
  // Runs that were killed leave half-written files and scratch folders.
  RemoveStaleLeftovers(platform::CurrentFolder());
  // Paths in the game's data resolve here, wherever a loader stands later.
  platform::SetGameFolder(platform::CurrentFolder());
  if (o.Seed) platform::SetFixedSeed(*o.Seed);
  if (o.FixedDt > 0) platform::UseVirtualClock(true);
  if (o.Answer) platform::SetDialogPolicy(*o.Answer);

  if (!o.InputFile.empty()) {
    try {
      p.Script = LoadInputScript(o.InputFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Game: %s\n", e.what());
      return FailOpen(run, kExitBadOptions);
    }
  }
  if (!o.RecordFile.empty()) p.Recorder = std::make_unique<InputRecorder>(o.RecordFile);

  p.Form = std::make_unique<T_MainWindow>();
  T_MainWindow& form = *p.Form;
  form.HandOverStart = o.HandOver;
  Form1 = &form;
  if (!o.Headless) {
    try {
      p.Window = platform::Window::Open(o.Window);
      p.Renderer = std::make_unique<platform::Renderer>();
      p.Renderer->SetMaterials(&form.GLMatLib2);
      form.Width = p.Window->Width();
      form.Height = p.Window->Height();
      WindowSizeChoices = WindowSizesFor(p.Window->DisplaySizes());
    } catch (const std::exception& e) {
      platform::Log("GAME", std::string("cannot open the window: ") + e.what());
      std::fprintf(stderr, "Game: cannot open the window (%s); try --headless\n", e.what());
      return FailOpen(run, 1);
    }
    p.Audio = platform::AudioDevice::Open();
    form.SoundActive = p.Audio && !p.Audio->Silent();
  }
  if (p.Window) {
    try {
      p.ToolsUi = platform::ToolsUi::Create(*p.Window);
      p.ToolsUi->visible = false;
    } catch (const std::exception& e) {
      platform::Log("TOOLS", e.what());
    }
  }
  if (form.SoundActive) p.Sound = std::make_unique<platform::SceneSound>(*p.Audio);
  CreateMainWindow(form);
  form.Renderer = p.Renderer.get();
  BindCommandHost(form);
  FormResize(form, form.Width, form.Height);
  RedrawnRun = &p;
  RedrawNow = RedrawBetweenSteps;

  form.Timer1.onTimer = [&p] { Guarded("start-up", p.Window != nullptr, [&p] { Timer1Timer(*p.Form); }); };
  form.TimerActiveShadow.onTimer = [&p] {
    Guarded("shadow question", p.Window != nullptr, [&p] { TimerActiveShadowTimer(*p.Form); });
  };
  form.Timer2.onTimer = [&p] { Guarded("water", p.Window != nullptr, [&p] { Timer2Timer(*p.Form); }); };
  form.AsyncTimer1b.onTimer = [&p] { AsyncTimer1bTimer(*p.Form, platform::ClockSeconds()); };
  form.GLCadencer1.onProgress = [&p](double dt, double) {
    Guarded("frame", p.Window != nullptr, [&] { GLCadencer1Progress(*p.Form, dt); });
  };
  FormShow(form, platform::ClockSeconds());
  platform::Log("GAME", o.Headless ? "headless run" : "window " + std::to_string(form.Width) + "x" + std::to_string(form.Height));

  p.Applied = PlayerSettings;
  if (o.Window.width > 0 && p.Window) p.Applied.FullScreen = false;
  p.FrameStart = SteadySeconds();
  p.Opened = true;
  return true;
}

bool StepGame(T_GameRun& run) {
  if (!run.Parts || !run.Parts->Opened || run.Parts->Stopped) return false;
  T_GameRunParts& p = *run.Parts;
  const T_RunOptions& o = p.Options;
  T_MainWindow& form = *p.Form;
  const long frame = run.Frame;
  if (o.Frames >= 0 && frame >= o.Frames) return false;
  platform::BeginInputFrame();
  if (p.Window) {
    if (!p.Window->PumpEvents() || p.Window->CloseRequested()) {
      p.Ended = T_Exit_Kind::Exit;
      p.Stopped = true;
      return false;
    }
    if (p.Window->Width() != form.Width || p.Window->Height() != form.Height)
      FormResize(form, p.Window->Width(), p.Window->Height());
  }
  PlayInputFrame(p.Script, frame);
  if (p.Recorder) p.Recorder->Capture(frame);
  ApplySettings(p);
  StepToolKeys(p.Tools, LevelInPlay(Engine, GameReady));
  SyncTools(p);

  const double now = platform::ClockSeconds();
  const bool ready_before = GameReady;
  bool one_off = false;
  for (auto* t : {&form.Timer1, &form.TimerActiveShadow, &form.Timer2}) one_off |= t->Fire(now);
  form.AsyncTimer1b.Fire(now);
  if (form.Closing == T_Exit_Kind::None) form.GLCadencer1.Tick(now);
  if (p.Sound) Guarded("sound", false, [&] { p.Sound->Sync(form.Scene, form.GLCamera1); });
  if (p.Recorder) p.Recorder->AfterFrame();
  form.Frames.CountFrame();
  if (p.Window) {
    p.Window->SetCaption(form.Caption == "close" ? "Borvik" : form.Caption);
    Guarded("draw", false, [&] { DrawFrame(p); });
    SyncTools(p);
    if (const auto shot = o.Screenshots.find(frame); shot != o.Screenshots.end())
      Guarded("screenshot", false, [&] { p.Renderer->SaveScreenshot(shot->second); });
    p.Window->Present();
    if (AfterFrameHook) AfterFrameHook(frame, *p.Renderer);
  }
  const double work_end = SteadySeconds();
  if (form.Closing != T_Exit_Kind::None) {
    p.Ended = form.Closing;
    p.Stopped = true;
    return false;
  }
  if (o.FixedDt > 0) {
    platform::AdvanceVirtualClock(o.FixedDt);
  } else {
    // No vsync under Xvfb: keep to about 60 frames a second.
    const double spent = platform::ClockSeconds() - p.LastPaced;
    if (spent < 1.0 / 60) platform::SleepMs(static_cast<int>((1.0 / 60 - spent) * 1000));
    p.LastPaced = platform::ClockSeconds();
  }
  const double frame_end = SteadySeconds();
  if (p.Window && ready_before && !one_off) AddFrameTime(p.Played, work_end - p.FrameStart, frame_end - p.FrameStart);
  p.FrameStart = frame_end;
  ++run.Frame;
  return o.Frames < 0 || run.Frame < o.Frames;
}

int CloseGame(T_GameRun& run) {
  if (!run.Parts) return run.ExitCode;
  if (!run.Parts->Opened) {  // its set-up threw
    DropParts(run);
    return run.ExitCode;
  }
  T_GameRunParts& p = *run.Parts;
  if (p.Window) platform::Log("FPS", FrameTimeSummary(p.Played));

  if (p.Recorder) Guarded("record", false, [&] { p.Recorder->Save(); });
  if (p.Options.Headless) PrintState(*p.Form);
  FormClose(*p.Form);
  RedrawNow = nullptr;
  RedrawnRun = nullptr;
  Form1 = nullptr;
  p.Form->Renderer = nullptr;
  p.ToolsUi.reset();
  p.Renderer.reset();
  p.Sound.reset();
  p.Form.reset();
  p.Window.reset();
  run.ExitCode = p.Ended == T_Exit_Kind::Restart ? kExitRestart : kExitGameOver;
  platform::Log("GAME", "ends with exit code " + std::to_string(run.ExitCode));
  run.Parts.reset();
  return run.ExitCode;
}

int RunGame(std::vector<std::string> args) {
  T_GameRun run;
  if (OpenGame(run, std::move(args)))
    while (StepGame(run)) {
    }
  return CloseGame(run);
}
