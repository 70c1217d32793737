// The level preview: the frames chosen for a level follow each other every
// 14 s (or sooner on a click), then the console names the level and the
// program ends so that the next start opens it.
#include "base/host.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/scene/material.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#include "ui/interface.h"

namespace {

constexpr float kFramePeriod = 14.0f;  // seconds a frame stays on screen
constexpr float kIdlePeriod = 4.0f;    // while idle, the preview sprites are hidden this often
constexpr double kClickCut = 0.3;      // a click brings the next frame this much later
constexpr int kClickWaitMs = 350;

}  // namespace

void StartSplash(T_Game_Interface& gi, const std::string& levelName) {
  T_Frame_Zastavka& s = gi.Splash;
  s.Running = true;
  s.LevelName = levelName;
  s.CurrentFrame = 1;
  s.FramesEnd = 1;
}

void AddSplashFrame(T_Game_Interface& gi, const std::string& picture, const std::string& overlay) {
  T_Frame_Zastavka& s = gi.Splash;
  if (s.FramesEnd > SPLASH_FRAMES) return;
  if (!platform::FileExists(picture) || !platform::FileExists(overlay)) return;
  s.Pictures[static_cast<size_t>(s.FramesEnd)] = picture;
  s.Overlays[static_cast<size_t>(s.FramesEnd)] = overlay;
  ++s.FramesEnd;
}

void RepeatLastSplashFrame(T_Game_Interface& gi) {
  T_Frame_Zastavka& s = gi.Splash;
  if (s.FramesEnd <= 1) {
    // Nothing to show: no preview, no hand-over; the menu stays.
    if (s.Running) platform::Log("PREVIEW", "no preview frames for " + s.LevelName + "; staying in the menu");
    s.Running = false;
    return;
  }
  if (s.FramesEnd > SPLASH_FRAMES) return;
  const auto last = static_cast<size_t>(s.FramesEnd - 1);
  s.Pictures[last + 1] = s.Pictures[last];
  s.Overlays[last + 1] = s.Overlays[last];
  ++s.FramesEnd;
}

void ShowSplashFrame(T_Game_Interface& gi, const std::string& picture, const std::string& overlay) {
  // The names are taken before loading, so that a broken picture is
  // reported once rather than on every frame of its 14 s.
  if (picture != gi.ShownPicture && gi.SplashPicture) {
    gi.ShownPicture = picture;
    // The new picture fades in again.
    if (platform::Material* m = gi.Materials ? gi.Materials->Find(gi.SplashPicture->material) : nullptr)
      m->diffuse.a = 0.0f;
    LoadSpritePicture(gi, *gi.SplashPicture, picture);
  }
  if (overlay != gi.ShownOverlay && gi.SplashOverlay) {
    gi.ShownOverlay = overlay;
    LoadSpritePicture(gi, *gi.SplashOverlay, overlay);
  }
}

void UpdateSplash(T_Game_Interface& gi, T_Play_State play) {
  T_Frame_Zastavka& s = gi.Splash;
  const float dt = play.FrameTime;
  if (s.Running && s.CurrentFrame == 1) {
    ShowSplash(gi);
    ShowSplashFrame(gi, s.Pictures[1], s.Overlays[1]);
  }
  if (s.Running && s.CurrentFrame <= s.FramesEnd && s.CurrentFrame <= SPLASH_FRAMES &&
      TimerTick(s.Timer, dt, kFramePeriod) == 0) {
    play.Paused = true;
    ShowSplash(gi);
    HideHud(gi);
    play.MenuActive = false;
    ShowSplashFrame(gi, s.Pictures[static_cast<size_t>(s.CurrentFrame)], s.Overlays[static_cast<size_t>(s.CurrentFrame)]);
    platform::Beep();
    ++s.CurrentFrame;
  }
  if (s.Timer.Remaining == 0 && s.Running && s.CurrentFrame >= s.FramesEnd) {
    platform::Log("PREVIEW", "end of the preview; the next start opens " + s.LevelName);
    GameHost.HandOver(s.LevelName);
    play.Paused = false;
    s.Running = false;
    HideSplash(gi);
  }
  if (!s.Running && TimerTick(s.Timer, dt, kIdlePeriod) == 0) HideSplash(gi);
  if (s.Running && platform::KeyHeld(platform::Key::MouseLeft)) {
    platform::SleepMs(kClickWaitMs);
    platform::Beep();
    s.Timer.Remaining = kClickCut;
  }
}
