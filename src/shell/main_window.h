// The main window: every scene component of the game, the start-up sequence,
// the per-frame handler and the window timers.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collision_manager.h"
#include "platform/scene/cadencer.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/scene/particles.h"
#include "platform/scene/sound.h"
#include "platform/scene/sprites.h"
#include "platform/scene/water.h"
#include "commands/commands.h"
#include "base/player_settings.h"
#include "shell/shadows.h"
#include "base/timers.h"

namespace platform {
class Renderer;
}

// The loading screen: a black panel with a picture, a progress bar and a status line.
struct T_LoadingPanel {
  platform::Node* Root = nullptr;  // hidden once the progress bar is full
  platform::HudSprite* Black = nullptr;
  platform::HudSprite* Image1 = nullptr;
  platform::HudSprite* BarBack = nullptr;
  platform::HudSprite* BarFill = nullptr;
  platform::HudText* Label19 = nullptr;
  platform::HudText* Label18 = nullptr;  // the status text
  int Position = 0;
  int Max = 22;
};

// The tool windows the game creates hidden, in their order.
struct T_ToolWindow {
  std::string Class;
  std::string Caption;
  bool Visible = false;
};

struct T_MainWindow {
  std::string Caption = "Borvik";
  int Width = 1280, Height = 1024;
  std::vector<T_ToolWindow> ToolWindows;

  platform::Scene Scene;
  platform::MaterialLibrary GLMatLib2;
  platform::MaterialLibrary GLMatLibGame;
  platform::SoundLibrary GLSoundLib;
  platform::Font HudFont;
  std::unique_ptr<platform::CollisionManager> GLDCEManager1;
  platform::Cadencer GLCadencer1;
  platform::WindowTimer Timer1, TimerActiveShadow, Timer2, AsyncTimer1b;
  platform::RateCounter Frames;

  platform::DummyCube* Link_wForm = nullptr;
  platform::DummyCube* Link_Menu = nullptr;
  platform::DummyCube* GLDummyCube1 = nullptr;
  platform::Camera* GLCamera1 = nullptr;
  platform::SoundEmitter* mm = nullptr;
  platform::DummyCube* LightShadow = nullptr;
  platform::Camera* GLCamera2 = nullptr;
  platform::Light* GLLightSource1 = nullptr;
  platform::SkyBox* GLSkyBox1 = nullptr;
  platform::Sphere* GLSphere1 = nullptr;
  platform::Sphere* GLSphere3 = nullptr;
  platform::Sphere* GLSphere2 = nullptr;
  platform::WaterPlane* GLWaterPlane1 = nullptr;
  platform::Plane* GLPlane1 = nullptr;
  platform::ParticleManager* Bullet_Trail = nullptr;
  platform::ParticleManager* Bullet_Trail_REDx = nullptr;
  platform::ParticleManager* Boom_PFX = nullptr;
  platform::ParticleManager* Boom_Trail = nullptr;
  platform::HudSprite* aim = nullptr;
  platform::HudSprite* Menu_2d = nullptr;
  platform::DummyCube* MenuValues = nullptr;
  platform::Font MenuValueFont{.name = "DejaVu Sans", .size = 20, .height = 26};
  // The shadow choice of the settings as the level last got it.
  T_Shadow_Choice ShadowsApplied = T_Shadow_Choice::Ask;
  platform::HudSprite* Selected_2d = nullptr;
  platform::HudSprite* Mouse_2d = nullptr;
  platform::HudText* GLHUDText1 = nullptr;
  platform::HudText* GLHUDText2 = nullptr;
  T_LoadingPanel Panel3;
  T_Shadows Shadows;
  platform::Renderer* Renderer = nullptr;  // the window's renderer; none in headless runs

  std::vector<std::string> Memo1{"1", "LEVEL1"};  // the console file's lines
  bool CameraIsLight = false;                       // F5 / F6: which camera the viewer uses
  bool SoundActive = false;
  T_Exit_Kind Closing = T_Exit_Kind::None;
  // Started again by the launcher after a hand-over (exit code 3), not by the player.
  bool HandOverStart = false;
};

extern T_MainWindow* Form1;
extern bool GameReady;
extern T_Period_Timer WaterPhaseTimer, WaterWaveTimer, RippleTimerA, RippleTimerB;

// Builds every component with its settings; the window is then "created".
void CreateMainWindow(T_MainWindow& form);
void FormShow(T_MainWindow& form, double now);
void Timer1Timer(T_MainWindow& form);
void InitGame(T_MainWindow& form);
void GLCadencer1Progress(T_MainWindow& form, double dt);
void AsyncTimer1bTimer(T_MainWindow& form, double now);
void Timer2Timer(T_MainWindow& form);
void TimerActiveShadowTimer(T_MainWindow& form);
void FormResize(T_MainWindow& form, int width, int height);
void FormClose(T_MainWindow& form);

// The loading screen's status text and progress, redrawn at once.
void SetLoadingStatus(const std::string& text);
void StepLoadingProgress(int amount);
// Called to redraw the window between start-up steps (set by the frame loop).
extern void (*RedrawNow)();
// Points the command interpreter at this window (console memo, closing).
void BindCommandHost(T_MainWindow& form);
