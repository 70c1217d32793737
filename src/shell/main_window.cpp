// The main window's handlers: start-up sequence, game initialisation,
// per-frame handler, frame-rate display, water check, resize and close.
#include "shell/main_window.h"

#include <cstdio>

#include "base/host.h"
#include "characters/catalogue.h"
#include "ui/settings_commands.h"
#include "engine/engine.h"
#include "engine/level_loading.h"
#include "platform/core/clock.h"
#include "platform/core/error.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/freeform.h"
#include "platform/window/dialogs.h"
#include "platform/window/input.h"
#include "base/archives.h"
#include "base/fields.h"
#include "shots/blasts.h"
#include "shots/bullet_pool.h"
#include "scripts/script_points.h"

T_MainWindow* Form1 = nullptr;
bool GameReady = false;
T_Period_Timer WaterPhaseTimer, WaterWaveTimer, RippleTimerA, RippleTimerB;
void (*RedrawNow)() = nullptr;

namespace {

void LayoutLoadingPanel(T_MainWindow& f) {
  T_LoadingPanel& p = f.Panel3;
  const float w = static_cast<float>(f.Width), h = static_cast<float>(f.Height);
  p.Black->width = w;
  p.Black->height = h;
  p.Black->SetPosition({w / 2, h / 2, 0});
  p.Image1->width = w;
  p.Image1->height = h - 90;
  p.Image1->SetPosition({w / 2, (h - 90) / 2, 0});
  const float bar_w = w - 40, bar_y = h - 30;
  p.BarBack->width = bar_w;
  p.BarBack->height = 20;
  p.BarBack->SetPosition({w / 2, bar_y, 0});
  const float share = p.Max > 0 ? std::min(1.0f, static_cast<float>(p.Position) / static_cast<float>(p.Max)) : 1.0f;
  p.BarFill->width = bar_w * share;
  p.BarFill->height = 16;
  p.BarFill->SetPosition({20 + p.BarFill->width / 2, bar_y, 0});
  p.Label19->SetPosition({20, h - 80, 0});
  p.Label18->SetPosition({320, h - 80, 0});
}

void Redraw() {
  if (Form1) LayoutLoadingPanel(*Form1);
  if (RedrawNow) RedrawNow();
}

void CloseMainWindow(T_Exit_Kind kind) {
  if (!Form1) return;
  Form1->GLCadencer1.Reset();
  Form1->GLCadencer1.SetEnabled(false);
  Form1->Closing = kind;
}

// The level world (catalogue, hero, weapons), behind the loading screen.
void MakeWorld() {
  if (!Form1) return;
  T_LoadingPanel& panel = Form1->Panel3;
  if (panel.Position >= panel.Max) {
    panel.Position = 0;
    if (panel.Root) panel.Root->SetVisible(true);
  }
  SetLoadingStatus("Загрузка Ботв...");
  StepLoadingProgress(1);
  LoadLevelWorld(Engine);
  SetLoadingStatus("Инициализация");
  StepLoadingProgress(1);
  ClearBullets(BulletPool);
  StepLoadingProgress(100);
}

// A shadow choice made in the settings while a level is on screen takes
// effect at once; "ask" keeps what the level has (the question comes at the start).
void ApplyShadowChoice(T_MainWindow& f) {
  const T_Shadow_Choice wanted = PlayerSettings.Shadows;
  if (wanted == f.ShadowsApplied || f.TimerActiveShadow.Enabled()) return;
  f.ShadowsApplied = wanted;
  if (wanted == T_Shadow_Choice::On && !f.Shadows.GLSLShader1.enabled && !Engine.LevelMeshes.empty()) SetupShadows(f);
  if (wanted == T_Shadow_Choice::Off) ShadowsOff(f);
}

void MenuBackgroundOpaque() {
  if (!Form1) return;
  // The next draw decodes the page picture again, now without the black key.
  if (platform::Material* m = Form1->GLMatLib2.Find("Menu_2d"); m && m->imageAlpha != platform::ImageAlpha::Default) {
    m->imageAlpha = platform::ImageAlpha::Default;
    platform::MaterialLibrary::Forget(*m);
  }
}

}  // namespace

void SetLoadingStatus(const std::string& text) {
  if (!Form1) return;
  Form1->Panel3.Label18->text = text;
  platform::Log("LOADING", text);
  Redraw();
}

void StepLoadingProgress(int amount) {
  if (!Form1) return;
  Form1->Panel3.Position = std::min(Form1->Panel3.Max, Form1->Panel3.Position + amount);
  Redraw();
}

void FormShow(T_MainWindow& f, double now) { f.Timer1.SetEnabled(true, now); }

void Timer1Timer(T_MainWindow& f) {
  const double now = platform::ClockSeconds();
  // The start-up runs once, even when it stops half way.
  f.Timer1.SetEnabled(false, now);
  try {
    f.Memo1 = ReadConsoleFile("Console");
  } catch (const std::exception& e) {
    platform::Log("START", std::string("cannot read the console file: ") + e.what());
    platform::ShowMessage("Нет файла Console: " + std::string(e.what()), "Borvik");
    return;
  }
  if (!f.Memo1.empty() && f.Memo1[0] == "0") {
    // A quit ends the hand-over chain; a start by the player after a quit
    // opens the main menu instead of closing again (the file is left as it is).
    if (f.HandOverStart) {
      RunCommand("ВЫХОД=ДА");
      return;
    }
    platform::Log("START", "the last run was quit: starting at the main menu");
    if (f.Memo1.size() < 2) f.Memo1.resize(2);
    f.Memo1[1] = "ГЛАВНОЕ МЕНЮ";
  }
  // The old pages go only once the new ones are unpacked: a wrong password or
  // a broken archive keeps the menus. A page the designer saved with the
  // editor wins over the archive's copy.
  UnpackGameArchive(platform::CurrentFolder().string(), [](const std::filesystem::path& unpacked) {
    std::error_code ec;
    if (platform::FileExists(kEditorPage)) std::filesystem::rename(platform::ResolvePath(kEditorPage), unpacked / kEditorPage, ec);
    DeleteMenuFiles();
  });
  InitGame(f);
  f.TimerActiveShadow.SetEnabled(true, now);
  f.GLCadencer1.SetEnabled(true);
}

void InitGame(T_MainWindow& f) {
  InitMenu(Engine.Menu, f.Mouse_2d, f.Selected_2d, f.Menu_2d, f.Width, f.Height);
  Engine.Menu.Materials = &f.GLMatLib2;
  Engine.GameInterface.Materials = &f.GLMatLib2;
  BulletPool.WorldRoot = f.Link_wForm;
  BulletPool.SpriteMaterials = &f.GLMatLib2;
  DebrisPool.WorldRoot = f.Link_wForm;
  DebrisPool.SpriteMaterials = &f.GLMatLib2;
  LoadAssetList(Engine.Assets, "M_Patch.Game");
  InitEngine(Engine);
  T_EngineComponents c;
  c.HudFont = &f.HudFont;
  c.Camera = f.GLCamera1;
  c.BoomTrail = f.Boom_Trail;
  c.BoomPFX = f.Boom_PFX;
  c.RedTrail = f.Bullet_Trail_REDx;
  c.Trail = f.Bullet_Trail;
  c.SoundLibrary = &f.GLSoundLib;
  c.GameMaterials = &f.GLMatLibGame;
  c.SkinMaterials = &f.GLMatLib2;
  c.LinkMenu = f.Link_Menu;
  c.LinkWorld = f.Link_wForm;
  c.DCEManager = f.GLDCEManager1.get();
  c.MusicEmitter = f.mm;
  c.SoundActive = f.SoundActive;
  BindEngineComponents(Engine, c);
  // Every shot slot's scene objects are made now, so that shots in play add
  // none; the ricochet emitters also bring the sound library to the audio
  // sync at once, which decodes it before play.
  PrepareShotSlots(BulletPool);
  PrepareShotSlots(DebrisPool);
  PrepareRicochets(BulletPool);

  SetLoadingStatus("Загрузка Уровня...");
  StepLoadingProgress(1);
  const std::string start = RunStartCommand(f.Memo1);
  // A level that failed to load left the main menu open: no hero is made
  // into that empty world ("Играть" makes him with level 1).
  if (start == "ГЛАВНОЕ МЕНЮ" || Engine.Menu.Active) {
    platform::ShowCursor(false);
    GameReady = true;
    StepLoadingProgress(100);
    return;
  }
  MakeWorld();
  platform::ShowCursor(false);
  GameReady = true;
}

void GLCadencer1Progress(T_MainWindow& f, double dtd) {
  const float dt = static_cast<float>(dtd);
  if (f.Panel3.Position >= f.Panel3.Max) f.Panel3.Root->SetVisible(false);
  if (f.Caption == "close") RunCommand("ВЫХОД=ДА");
  if (!GameReady) return;

  f.GLSphere1->Turn(-0.6f * dt);
  f.GLSphere3->Turn(0.7f * dt);

  using platform::Key;
  if (platform::KeyHeld(Key::F5)) f.CameraIsLight = false;
  if (platform::KeyHeld(Key::F6)) f.CameraIsLight = true;
  if (platform::KeyHeldChar(U'c') && Engine.Hero.Body) {
    Engine.Hero.Body->SetAbsolutePosition(f.GLSphere2->AbsolutePosition());
    if (!Engine.LevelMeshes.empty() && Engine.LevelMeshes[0].SceneMesh) Engine.LevelMeshes[0].SceneMesh->StructureChanged();
  }
  if (platform::KeyHeldChar(U'z')) {
    for (int i = 1; i <= 4; ++i) Engine.Hero.Weapons[static_cast<size_t>(i)].Ammo = 100;
    Engine.Hero.Health = 9999;
    Engine.Hero.Cash = 9999;
    if (platform::KeyHeld(Key::Shift)) Engine.KeysLeft -= 2;
  }

  TimerTick(WaterPhaseTimer, dt, 3.0f);
  if (TimerTick(WaterWaveTimer, dt, 0.3f) == 0) {
    for (int i = 0; i <= 200; ++i) {
      if (TimerTick(RippleTimerA, dt, 0.1f) == 0) {
        const int h = static_cast<int>(WaterPhaseTimer.Elapsed * 10);
        f.GLWaterPlane1->CreateRipple(i, h + 40);
        f.GLWaterPlane1->CreateRipple(i + 1, h + 41);
      }
      if (TimerTick(RippleTimerB, dt, 0.1f) == 0) {
        const int h = static_cast<int>(WaterPhaseTimer.Elapsed * 10);
        f.GLWaterPlane1->CreateRipple(i, h + 10);
      }
    }
  }

  if (Engine.Hero.Body) MoveShadowLight(f, Engine.Hero.Body->AbsolutePosition(), dt);
  f.GLCamera2->PointTo(f.LightShadow->AbsolutePosition(), {0, 1, 0});
  f.aim->SetVisible(!Engine.Paused);
  Engine.Menu.ScreenWidth = f.Width;
  Engine.Menu.ScreenHeight = f.Height;
  f.GLDCEManager1->Step(dt);
  StepSettingsInput(Engine.Menu);
  UpdateEngine(Engine, dt);
  UpdateSettingValues(Engine.Menu, f.MenuValues, f.MenuValueFont);
  ApplyShadowChoice(f);
  Engine.WindowWidth = f.Width;
  Engine.WindowHeight = f.Height;
  f.aim->SetPosition({f.Width / 2.0f, f.Height / 2.0f, 0});
  char line[96];
  std::snprintf(line, sizeof line, " Process Time: %.0f\r\n Num_BOT: %d", dt * 1000.0, Engine.BotCount);
  f.GLHUDText2->text = line;
}

void AsyncTimer1bTimer(T_MainWindow& f, double now) {
  if (!f.GLCadencer1.Enabled()) return;
  char line[96];
  std::snprintf(line, sizeof line, "FPS: %.2fnew buttons F1, F5, F10", f.Frames.PerSecond(now));
  f.GLHUDText1->text = line;
  f.Frames.Reset(now);
}

void Timer2Timer(T_MainWindow& f) {
  f.Timer2.SetEnabled(false, platform::ClockSeconds());
  if (LevelDigit(LastLoadLevel.LevelFolder) == "1") f.GLWaterPlane1->SetVisible(true);
}

void TimerActiveShadowTimer(T_MainWindow& f) {
  if (Engine.Paused) return;
  const double now = platform::ClockSeconds();
  f.TimerActiveShadow.SetEnabled(false, now);
  RefreshWorld(Engine);
  f.GLSkyBox1->SetVisible(true);
  f.ShadowsApplied = PlayerSettings.Shadows;
  const bool shadows = PlayerSettings.Shadows == T_Shadow_Choice::Ask ? platform::AskOkCancel("Включить тени?", "Borvik")
                                                                       : PlayerSettings.Shadows == T_Shadow_Choice::On;
  if (shadows) {
    SetupShadows(f);
    f.Timer2.SetEnabled(true, now);
    platform::SleepMs(100);
    platform::SleepMs(100);
  }
  // Whatever the answer (and even when the shadows fail), the level's bots come.
  SpawnScriptBots(Engine);
}

void FormResize(T_MainWindow& f, int width, int height) {
  f.Width = width;
  f.Height = height;
  platform::SetCursorBounds(width, height);
  if (f.GLCamera1) f.GLCamera1->focalLength = static_cast<float>(width) / 20.0f;
}

void FormClose(T_MainWindow& f) {
  platform::SleepMs(1000);
  try {
    f.GLCadencer1.SetEnabled(false);
    // Bodies refer to the nodes they move: drop them before the nodes go.
    f.GLDCEManager1.reset();
    ClearDynamicRoot(Engine);
  } catch (const std::exception& e) {
    platform::Log("CLOSE", e.what());
  }
}

void BindCommandHost(T_MainWindow& f) {
  CommandHost.Memo = &f.Memo1;
  CommandHost.CloseMainWindow = CloseMainWindow;
  CommandHost.MenuBackgroundOpaque = MenuBackgroundOpaque;
  CommandHost.MakeWorld = MakeWorld;
  ConnectGameHost();
  GameHost.SetLoadingStatus = SetLoadingStatus;
  GameHost.StepLoadingProgress = StepLoadingProgress;
}
