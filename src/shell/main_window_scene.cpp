// The main window's components with their settings: cameras, light, sky,
// sea and water, sprites and texts, particle managers, material and sound
// libraries, the collision manager, the cadencer and the timers.
#include "shell/main_window.h"

namespace {

// Builds one entry of a particle manager's life-colour list; only the first entry of Boom_PFX
// passes a rotate value (2), so every other entry keeps 0.
platform::LifeColor Life(const glm::vec4& inner, const glm::vec4& outer, float life, float size, float rotate = 0) {
  platform::LifeColor c;
  c.inner = inner;
  c.outer = outer;
  c.lifeTime = life;
  c.sizeScale = size;
  c.rotateAngle = rotate;
  return c;
}

// One particle manager of the window: its name in the scene, the member that
// points to it, and its settings.
struct ParticleManagerRow {
  const char* name;
  // A pointer to a T_MainWindow member: AddParticleManagers writes each new manager's address
  // through it, so one table fills the four window pointers Bullet_Trail, Bullet_Trail_REDx,
  // Boom_PFX and Boom_Trail.
  platform::ParticleManager* T_MainWindow::*member;
  glm::vec3 acceleration;
  float friction;
  platform::ParticleBlending blending;
  int texMapSize;
  float smoothness, gamma, noiseScale, noiseAmplitude;
  float particleSize;
  glm::vec4 colorInner;
  // Copied whole into the manager's lifeColors; the entries are listed in the order a particle
  // passes through them, with growing lifeTime values, such as 0.1, 0.2, 0.3, 0.5, 0.9 and 1.4 for
  // Boom_PFX.
  std::vector<platform::LifeColor> lifeColors;
};

// The window's particle managers, added to the scene in this order: the
// shots' two trails, a blast's smoke and its debris. Every one shines at full
// brightness.
void AddParticleManagers(T_MainWindow& f) {
  using platform::ParticleBlending;
  // White with zero alpha: an entry that uses it as inner or outer fades to nothing on that side.
  const glm::vec4 clear_white(1, 1, 1, 0);
  const ParticleManagerRow rows[] = {
      {.name = "Bullet_Trail", .member = &T_MainWindow::Bullet_Trail,
       .acceleration = {0, 0, 0}, .friction = 1.0f, .blending = ParticleBlending::Additive,
       .texMapSize = 4, .smoothness = 2.0f, .gamma = 1.0f, .noiseScale = 22.0f, .noiseAmplitude = 100.0f,
       .particleSize = 0.1f, .colorInner = {0, 1, 1, 1},
       .lifeColors = {Life(clear_white, {1, 1, 1, 1}, 1.0f, 0.5f)}},
      {.name = "Bullet_Trail_REDx", .member = &T_MainWindow::Bullet_Trail_REDx,
       .acceleration = {0, 0, 0}, .friction = 1.0f, .blending = ParticleBlending::Additive,
       .texMapSize = 4, .smoothness = 2.0f, .gamma = 1.0f, .noiseScale = 22.0f, .noiseAmplitude = 100.0f,
       .particleSize = 0.1f, .colorInner = {0.922f, 0.62f, 0.996f, 1},
       .lifeColors = {Life({1, 0.588f, 0.176f, 1}, clear_white, 0.3f, 1.0f),
                      Life(clear_white, {1, 1, 1, 1}, 1.0f, 0.1f)}},
      {.name = "Boom_PFX", .member = &T_MainWindow::Boom_PFX,
       .acceleration = {0, 1, 0}, .friction = 0.5f, .blending = ParticleBlending::Transparency,
       .texMapSize = 3, .smoothness = 2.0f, .gamma = 1.0f, .noiseScale = 11.0f, .noiseAmplitude = 50.0f,
       .particleSize = 17.0f, .colorInner = {1, 1, 1, 1},
       .lifeColors = {Life({1, 0.808f, 0.141f, 1}, clear_white, 0.1f, 1, 2),
                      Life({0.976f, 0.455f, 0.024f, 0.5f}, clear_white, 0.2f, 2),
                      Life({0.957f, 0.71f, 0.557f, 0.7f}, clear_white, 0.3f, 3),
                      Life({0.749f, 0.71f, 0.616f, 1}, clear_white, 0.5f, 6),
                      Life({0.62f, 0.62f, 0.62f, 0.8f}, clear_white, 0.9f, 11),
                      Life({0.737f, 0.737f, 0.737f, 0}, clear_white, 1.4f, 11)}},
      {.name = "Boom_Trail", .member = &T_MainWindow::Boom_Trail,
       .acceleration = {0, 6, 0}, .friction = 1.0f, .blending = ParticleBlending::Transparency,
       .texMapSize = 4, .smoothness = 4.0f, .gamma = 3.0f, .noiseScale = 100.0f, .noiseAmplitude = 50.0f,
       .particleSize = 8.0f, .colorInner = {0.961f, 0.902f, 0.706f, 1},
       .lifeColors = {Life({1, 1, 1, 1}, clear_white, 0.1f, 11),
                      Life({0.996f, 0.894f, 0.004f, 0.7f}, clear_white, 0.3f, 6),
                      Life({1, 0.455f, 0.09f, 0.5f}, clear_white, 0.4f, 5),
                      Life(clear_white, clear_white, 1.0f, 6)}},
  };
  // Each row becomes a direct child of the scene, and scene order is drawing order: the managers
  // follow the world and come before the screen-space sprites that CreateMainWindow adds after
  // them.
  for (const ParticleManagerRow& row : rows) {
    auto& m = f.Scene.AddChild<platform::ParticleManager>(row.name);
    // Without this the window's pointer stays null, and InitGame would pass that null in
    // T_EngineComponents.
    f.*row.member = &m;
    m.acceleration = row.acceleration;
    m.friction = row.friction;
    m.blending = row.blending;
    m.texMapSize = row.texMapSize;
    m.smoothness = row.smoothness;
    m.gamma = row.gamma;
    m.noiseScale = row.noiseScale;
    m.noiseAmplitude = row.noiseAmplitude;
    m.particleSize = row.particleSize;
    m.colorInner = row.colorInner;
    m.lifeColors = row.lifeColors;
    m.brightness = 1.0f;
  }
}

// Fills GLMatLib2, the library for the menu, the HUD sprites, the loading screen, the skins and
// the shot sprites. Materials are found by name, so each name must match a sprite's or an object's
// material field exactly.
void SetupMaterials(T_MainWindow& f) {
  auto& lib = f.GLMatLib2;
  // Texture files are looked up under "textures", so "Hit.jpg" resolves to "textures/Hit.jpg"
  // there.
  lib.texturePaths = "textures";
  auto add = [&](const char* name, const char* file, platform::Blending blending,
                 platform::ImageAlpha alpha = platform::ImageAlpha::Default) -> platform::Material& {
    platform::Material& m = lib.Add(name, file);
    m.blending = blending;
    m.imageAlpha = alpha;
    return m;
  };
  using platform::Blending;
  using platform::ImageAlpha;
  add("Hit", "Hit.jpg", Blending::Additive);
  add("3q.jpg", "3q.jpg", Blending::Additive);
  add("2q.jpg", "2q.jpg", Blending::Additive);
  // Made with no file and texturing off: only the shadow setup uses it, and it has no picture.
  add("ShadowMapped", "", Blending::Opaque).textureEnabled = false;
  add("Checkers", "Checkers.jpg", Blending::Opaque);
  add("SkyA", "sky.jpg", Blending::Opaque).textureMode = platform::TextureMode::Replace;
  add("up", "up.jpg", Blending::Additive);
  // The window's own sprites.
  add("aim", "aim.bmp", Blending::Additive);
  // No file yet, and drawn with black keyed out. MenuBackgroundOpaque in main_window.cpp later
  // sets imageAlpha back to Default and makes the library forget the decoded picture, so the next
  // draw decodes it again with black kept.
  add("Menu_2d", "", Blending::Transparency, ImageAlpha::SuperBlackTransparent);
  add("Selected_2d", "selected.bmp", Blending::Additive);
  add("Mouse_2d", "cursor.bmp", Blending::Transparency, ImageAlpha::SuperBlackTransparent);
  add("Sea", "sea.jpg", Blending::Opaque);
  // The three loading-panel materials have no picture and show only their diffuse colour; the loop
  // below turns their texturing off.
  add("Panel_Black", "", Blending::Opaque).diffuse = {0, 0, 0, 1};
  add("Panel_Bar", "", Blending::Opaque).diffuse = {0.25f, 0.25f, 0.3f, 1};
  add("Panel_Fill", "", Blending::Opaque).diffuse = {0.2f, 0.6f, 1.0f, 1};
  add("Panel_Image", "loading.jpg", Blending::Opaque);
  // Each material with an empty textureFile has texturing turned off, for example Menu_2d,
  // Panel_Black, Panel_Bar and Panel_Fill, so none of them samples a missing image.
  for (size_t i = 0; i < lib.Count(); ++i)
    if (lib.At(i).textureFile.empty()) lib.At(i).textureEnabled = false;
  f.GLMatLibGame.texturePaths = "";
}

// Each sound is registered under its short name, and only the file path gets the folder prefix and
// an extension.
void SetupSounds(T_MainWindow& f) {
  for (const char* name : {"SG_MediumExplode.wav", "AUG-1.WAV", "Pistol-01.wav", "RicStone01", "RicStone02",
                           "RicStone03", "RicStone04", "GL_ExplodeSmoke.wav", "Скрипт.wav"}) {
    std::string file = std::string("Sounds\\Samples\\") + name;
    // Adds ".wav" only when the name ends in neither ".wav" nor ".WAV": "RicStone01" becomes
    // "Sounds\Samples\RicStone01.wav", while "AUG-1.WAV" is left as it is.
    if (file.size() < 4 || (file.substr(file.size() - 4) != ".wav" && file.substr(file.size() - 4) != ".WAV"))
      file += ".wav";
    f.GLSoundLib.Add(name, file);
  }
}

// The sprite is owned by parent's child list, and the returned reference is what the window stores
// as a raw pointer.
platform::HudSprite& AddHudSprite(platform::Node& parent, const char* name, float w, float h, const char* material) {
  auto& s = parent.AddChild<platform::HudSprite>(name);
  s.width = w;
  s.height = h;
  s.material = material;
  return s;
}

// Every part hangs under one root, so GLCadencer1Progress can hide the whole loading screen with a
// single SetVisible once Position reaches Max.
void SetupLoadingPanel(T_MainWindow& f) {
  auto& root = f.Scene.AddChild<platform::DummyCube>("Panel3");
  T_LoadingPanel& p = f.Panel3;
  p.Root = &root;
  // The 1x1 sizes are placeholders. LayoutLoadingPanel sets the real ones on each Redraw: for a
  // 1280x1024 window the bar is 1240 wide at y 994, and at Position 11 of Max 22 the fill is 620
  // wide, centred at x 330.
  p.Black = &AddHudSprite(root, "Panel3", 1, 1, "Panel_Black");
  p.Image1 = &AddHudSprite(root, "Image1", 1, 1, "Panel_Image");
  // The parts are added back to front, following the scene's drawing order, so the fill lies over
  // the bar's background.
  p.BarBack = &AddHudSprite(root, "ProgressBar1", 1, 1, "Panel_Bar");
  p.BarFill = &AddHudSprite(root, "ProgressBar1.Fill", 1, 1, "Panel_Fill");
  p.Label19 = &root.AddChild<platform::HudText>("Label19");
  p.Label19->text = "Процесс загрузки:";
  p.Label19->font = &f.HudFont;
  // Label18 is the status line that SetLoadingStatus overwrites. Label19 keeps its fixed caption.
  p.Label18 = &root.AddChild<platform::HudText>("Label18");
  p.Label18->text = "Настройка игры";
  p.Label18->font = &f.HudFont;
}

}  // namespace

// Must run before FormShow: Timer1Timer and InitGame read the pointers set here and do not check
// them for null.
void CreateMainWindow(T_MainWindow& f) {
  // Only records of the tool windows, all hidden; nothing here opens them.
  f.ToolWindows = {{"TForm3", "Loading...", false},
                   {"TForm2", "Тест Окно!!!", false},
                   {"TfrmScriptED", "Редактор Сценариев Игры", false},
                   {"TForm4", "Инструкция", false},
                   {"TForm5", "Добавить скрипт:", false}};
  // One font shared by both HUD texts and both loading-panel labels, since each stores a pointer
  // to this member.
  f.HudFont.height = 29;
  // Owned by the window. FormClose resets it before ClearDynamicRoot, because its bodies refer to
  // scene nodes.
  f.GLDCEManager1 = std::make_unique<platform::CollisionManager>();
  f.GLDCEManager1->gravity = -800.0f;
  f.GLDCEManager1->worldScale = 10.0f;
  f.GLDCEManager1->movementScale = 100.0f;
  SetupMaterials(f);
  SetupSounds(f);

  platform::Scene& s = f.Scene;
  // Order matters to the renderer: the light rig, the sky, the world, then
  // the screen-space layer (crosshair, menu, texts, loading screen on top).
  f.LightShadow = &s.AddChild<platform::DummyCube>("LightShadow");
  f.LightShadow->cubeSize = 222;
  f.GLSkyBox1 = &s.AddChild<platform::SkyBox>("GLSkyBox1");
  // Stays hidden through loading. TimerActiveShadowTimer shows it after RefreshWorld.
  f.GLSkyBox1->SetVisible(false);
  f.GLSphere1 = &f.GLSkyBox1->AddChild<platform::Sphere>("GLSphere1");
  f.GLSphere1->radius = 66;
  f.GLSphere3 = &f.GLSkyBox1->AddChild<platform::Sphere>("GLSphere3");
  f.GLSphere3->radius = 63;
  // The two sky spheres, with radii 66 and 63, are seen from inside. GLCadencer1Progress turns
  // them opposite ways each frame, at -0.6 and 0.7 times dt.
  for (auto* sky : {f.GLSphere1, f.GLSphere3}) {
    sky->material = "SkyA";
    sky->normalsInside = true;
  }
  // The world root. Shot pools, the engine's LinkWorld and the shadow depth pass all use it, and
  // CreateShadowHooks places its shadow-program hook under it.
  f.Link_wForm = &s.AddChild<platform::DummyCube>("Link_wForm");
  f.GLDummyCube1 = &f.Link_wForm->AddChild<platform::DummyCube>("GLDummyCube1");
  // The focal length of 50 holds only until FormResize sets it to width / 20, which is 64 for a
  // 1280-wide window.
  f.GLCamera1 = &f.GLDummyCube1->AddChild<platform::Camera>("GLCamera1");
  f.GLCamera1->depthOfView = 90000;
  f.GLCamera1->focalLength = 50;
  f.GLCamera1->nearPlaneBias = 30;
  f.mm = &f.GLCamera1->AddChild<platform::SoundEmitter>("mm");
  // Hangs under the light rig, so it moves with LightShadow. The light below hangs under it, so
  // the light moves with it too. Each frame GLCadencer1Progress points it at the rig's position.
  f.GLCamera2 = &f.LightShadow->AddChild<platform::Camera>("GLCamera2");
  f.GLCamera2->depthOfView = 10000;
  f.GLCamera2->focalLength = 100;
  f.GLCamera2->nearPlaneBias = 3000;
  f.GLCamera2->target = f.Link_wForm;
  f.GLCamera2->SetPosition({0, 3000, 1500});
  f.GLLightSource1 = &f.GLCamera2->AddChild<platform::Light>("GLLightSource1");
  // A hidden marker. Holding 'c' moves the hero's body to its position.
  f.GLSphere2 = &f.Link_wForm->AddChild<platform::Sphere>("GLSphere2");
  f.GLSphere2->radius = 33;
  f.GLSphere2->SetVisible(false);
  f.GLSphere2->SetPosition({500, 300, 500});

  f.Link_Menu = &s.AddChild<platform::DummyCube>("Link_Menu");
  // Hidden until Timer2Timer shows it on a level whose folder digit is "1". Each frame
  // GLCadencer1Progress makes ripples on it at indices 0 to 201.
  f.GLWaterPlane1 = &f.Link_Menu->AddChild<platform::WaterPlane>("GLWaterPlane1");
  f.GLWaterPlane1->SetResolution(128);
  f.GLWaterPlane1->rainForce = 5000;
  f.GLWaterPlane1->viscosity = 0.95f;
  f.GLWaterPlane1->elastic = 27;
  f.GLWaterPlane1->simulationFrequency = 35;
  f.GLWaterPlane1->maximumCatchupIterations = 11;
  f.GLWaterPlane1->SetVisible(false);
  f.GLPlane1 = &f.Link_Menu->AddChild<platform::Plane>("GLPlane1");
  f.GLPlane1->width = 39000;
  f.GLPlane1->height = 39000;
  f.GLPlane1->material = "Sea";
  f.GLPlane1->SetVisible(false);

  AddParticleManagers(f);

  f.aim = &AddHudSprite(s, "aim", 66, 66, "aim");
  // Hidden at creation; the menu code shows it with its page picture.
  f.Menu_2d = &AddHudSprite(s, "Menu_2d", 1024, 768, "Menu_2d");
  f.Menu_2d->SetVisible(false);
  // The values of a settings page's lines, over its picture, under the cursor.
  f.MenuValues = &s.AddChild<platform::DummyCube>("MenuValues");
  f.MenuValues->SetVisible(false);
  f.Selected_2d = &AddHudSprite(s, "Selected_2d", 100, 40, "Selected_2d");
  f.Mouse_2d = &AddHudSprite(s, "Mouse_2d", 160, 160, "Mouse_2d");
  // GLHUDText1 gets the FPS line once a second from AsyncTimer1bTimer. GLHUDText2 gets the frame
  // time and bot count every frame.
  f.GLHUDText1 = &s.AddChild<platform::HudText>("GLHUDText1");
  f.GLHUDText1->font = &f.HudFont;
  f.GLHUDText1->SetPosition({10, 10, 0});
  f.GLHUDText1->SetScale(0.6f);
  f.GLHUDText2 = &s.AddChild<platform::HudText>("GLHUDText2");
  f.GLHUDText2->font = &f.HudFont;
  f.GLHUDText2->SetPosition({10, 40, 0});
  f.GLHUDText2->SetScale(0.6f);
  // Added after every other screen-space object, so the loading screen is drawn over all of them.
  SetupLoadingPanel(f);
  // Needs Link_wForm already in the scene: the hook that prepares shadow mapping takes the index
  // Link_wForm holds, and the shadow-program node is added under Link_wForm.
  CreateShadowHooks(f);

  f.GLCadencer1.maxDeltaTime = 0.024;
  f.GLCadencer1.scene = &f.Scene;
  // Enabled here, but CloseMainWindow resets and disables it, and Timer1Timer enables it again
  // once start-up is done.
  f.GLCadencer1.SetEnabled(true);
  // Of these timers, only AsyncTimer1b starts enabled. FormShow enables Timer1, which runs once
  // and disables itself. Timer1Timer enables TimerActiveShadow when start-up ends.
  // TimerActiveShadowTimer enables Timer2 when shadows are turned on.
  f.Timer1.SetInterval(500, 0);
  f.TimerActiveShadow.SetInterval(2000, 0);
  f.Timer2.SetInterval(2000, 0);
  f.AsyncTimer1b.SetInterval(1000, 0);
  f.AsyncTimer1b.SetEnabled(true, 0);
}
