// Depth-map shadows: setting them up on the player's OK, and the hooks the
// renderer calls each frame, in scene order: the depth map (drawn from the
// light's camera), PrepareShadowMapping (the eye-to-light matrix), then the
// level drawn through the shadow program.
#include "shell/shadows.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/engine.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/render/depth_map.h"
#include "platform/render/renderer.h"
#include "platform/scene/freeform.h"
#include "platform/scene/material.h"
#include "platform/scene/objects.h"
#include "platform/window/dialogs.h"
#include "shell/main_window.h"

namespace {

// Applied only during the depth-map pass, from ShadowBeforeRender to ShadowAfterRender. Pushing
// the stored depths back keeps lit surfaces from shadowing themselves.
constexpr float kPolygonOffsetFactor = 2, kPolygonOffsetUnits = 2;  // against shadow acne
// A view matrix whose determinant is below this is treated as not invertible, and
// PrepareShadowMappingRender uses the identity in its place.
constexpr float kSingularDeterminant = 1e-40f;

// Every material the level meshes draw with, once each.
std::vector<platform::Material*> LevelMaterials(const T_GameEngine_01& engine) {
  std::vector<platform::Material*> found;
  // The set only removes duplicates; found keeps the order in which each material is first met.
  std::set<const platform::Material*> seen;
  for (const T_Level_Mesh& entry : engine.LevelMeshes) {
    const platform::FreeForm* mesh = entry.SceneMesh;
    // Level entries with no scene mesh, or with no material library, add nothing.
    if (!mesh || !mesh->materials) continue;
    for (const platform::MeshPart& part : mesh->Mesh().parts)
      if (platform::Material* m = mesh->materials->Find(part.material); m && seen.insert(m).second) found.push_back(m);
  }
  return found;
}

}  // namespace

// Also requires GameReady, so the render hooks do nothing while loading even when the program is
// enabled.
bool ShadowsActive(const T_MainWindow& f) { return GameReady && f.Shadows.GLSLShader1.enabled; }

void CreateShadowHooks(T_MainWindow& f) {
  T_Shadows& s = f.Shadows;
  platform::Node& root = f.Scene;
  s.Initialize = &root.AddChild<platform::DirectRender>("Initialize");
  // Index 0 makes this hook run before everything else in the scene. CreateShadowRenderer later
  // puts the depth map at index 1, right after it.
  s.Initialize->SetIndex(0);
  s.PrepareShadowMapping = &root.AddChild<platform::DirectRender>("PrepareShadowMapping");
  s.PrepareShadowMapping->SetIndex(f.Link_wForm ? f.Link_wForm->Index() : root.ChildCount() - 1);
  if (f.Link_wForm) s.GLDirectOpenGL1 = &f.Link_wForm->AddChild<platform::DirectRender>("GLDirectOpenGL1");
  // The hooks capture the window by reference, and the window owns the scene they sit in.
  s.Initialize->render = [&f] { InitializeRender(f); };
  s.PrepareShadowMapping->render = [&f] { PrepareShadowMappingRender(f); };
  // Starts off. Only SetupShadows turns the program on, and only after its files load.
  s.GLSLShader1.enabled = false;
  s.GLSLShader1.onApply = [&f](platform::ShaderProgram& shader) { GLSLShader1Apply(f, shader); };
}

// Safe to call again: the renderer and the light camera are made only once, while the camera
// settings, root and focus are set again on every call.
platform::DepthMapRenderer& CreateShadowRenderer(T_MainWindow& f) {
  T_Shadows& s = f.Shadows;
  if (!s.ShadowRenderer) {
    s.ShadowRenderer = &f.Scene.AddChild<platform::DepthMapRenderer>("ShadowRenderer");
    // Right after Initialize: the map is drawn before PrepareShadowMapping and the world.
    s.ShadowRenderer->SetIndex(1);
  }
  platform::DepthMapRenderer& r = *s.ShadowRenderer;
  // With no GLCamera2 there is no light camera, and the depth renderer's camera stays null.
  if (!s.LightCamera && f.GLCamera2) s.LightCamera = &f.GLCamera2->AddChild<platform::Camera>("ShadowCamera");
  if (s.LightCamera) {
    platform::Camera& c = *s.LightCamera;
    c.focalLength = SHADOW_FOCAL_LENGTH;
    c.nearPlaneBias = SHADOW_NEAR;
    c.depthOfView = SHADOW_FAR;
    // A still view (the rig's centre seen from the light): the map follows
    // the hero by its focus, in whole texels, not by turning.
    c.target = f.LightShadow;
  }
  r.camera = s.LightCamera;
  r.root = f.Link_wForm;  // the world, the hero and the bots cast shadows
  if (Engine.Hero.Body) r.focus = Engine.Hero.Body->AbsolutePosition();
  return r;
}

// When the program files fail to load, it logs, tells the player, leaves shadows off and returns
// false before any renderer or material is touched.
bool SetupShadows(T_MainWindow& f) {
  T_Shadows& s = f.Shadows;
  try {
    s.GLSLShader1.LoadFromFiles(SHADOW_VERTEX_FILE, SHADOW_FRAGMENT_FILE);
  } catch (const std::exception& e) {
    s.GLSLShader1.enabled = false;
    const std::string files = std::string(SHADOW_VERTEX_FILE) + ", " + SHADOW_FRAGMENT_FILE;
    platform::Log("SHADOWS", "shadows stay off, the shadow program (" + files + ") failed: " + e.what());
    platform::ShowMessage("Тени выключены: программа теней (" + files + ") не загружена.\n" + e.what(), "Ошибки!!!");
    return false;
  }

  platform::DepthMapRenderer& r = CreateShadowRenderer(f);
  r.width = SHADOW_MAP_SIZE;
  r.height = SHADOW_MAP_SIZE;
  r.SetVisible(true);
  r.beforeRender = [&f](const glm::mat4& view, const glm::mat4& projection) { ShadowBeforeRender(f, view, projection); };
  r.afterRender = [&f] { ShadowAfterRender(f); };
  // Maps clip-space -1..1 to texture-space 0..1 by x' = 0.5x + 0.5: -1 becomes 0, 0 becomes 0.5,
  // and 1 becomes 1.
  s.BiasMatrix = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));

  const std::vector<platform::Material*> materials = LevelMaterials(Engine);
  // Without a renderer (a headless run) no material is switched, but the program is still marked
  // enabled.
  if (f.Renderer)
    for (platform::Material* m : materials) f.Renderer->SetMaterialProgram(*m, &s.GLSLShader1);
  s.GLSLShader1.enabled = true;
  platform::Log("SHADOWS", "on: " + std::to_string(SHADOW_MAP_SIZE) + "x" + std::to_string(SHADOW_MAP_SIZE) +
                               " depth map, " + std::to_string(materials.size()) + " level materials shadowed");
  return true;
}

// Does nothing if shadows are already off. The depth renderer is only hidden, so a later
// SetupShadows reuses it.
void ShadowsOff(T_MainWindow& f) {
  T_Shadows& s = f.Shadows;
  if (!s.GLSLShader1.enabled) return;
  if (f.Renderer)
    for (platform::Material* m : LevelMaterials(Engine)) f.Renderer->SetMaterialProgram(*m, nullptr);
  s.GLSLShader1.enabled = false;
  if (s.ShadowRenderer) s.ShadowRenderer->SetVisible(false);
  platform::Log("SHADOWS", "off");
}

void MoveShadowLight(T_MainWindow& f, const glm::vec3& hero, float dt) {
  T_Shadows& s = f.Shadows;
  if (f.LightShadow) {
    glm::vec3 rig = f.LightShadow->AbsolutePosition();
    const float away = glm::length(hero - rig);
    // Snaps on the first call, or when the hero jumped farther than SHADOW_LIGHT_TELEPORT since
    // the last call. The rig jumps to the hero only if he is beyond SHADOW_LIGHT_REACH; otherwise
    // it stays put.
    if (!s.HeroSeen || glm::length(hero - s.LastHero) > SHADOW_LIGHT_TELEPORT) {
      // A new level or a hero put elsewhere: nothing on screen to keep still.
      if (away > SHADOW_LIGHT_REACH) rig = hero;
      s.LightGliding = false;
    } else {
      // Gliding starts once the hero is beyond reach and continues until the rig is within 1 unit.
      // For example, with away 10 and step 4, the rig covers 40% of the gap and away drops to 6.
      if (away > SHADOW_LIGHT_REACH) s.LightGliding = true;
      if (s.LightGliding) {
        // Clamping to away keeps the rig from overshooting the hero, and a negative dt counts as
        // 0.
        const float step = std::min(away, SHADOW_LIGHT_GLIDE_SPEED * std::max(dt, 0.0f));
        if (away > 0.0f) rig += (hero - rig) * (step / away);
        if (away - step < 1.0f) s.LightGliding = false;
      }
    }
    if (rig != f.LightShadow->AbsolutePosition()) f.LightShadow->SetAbsolutePosition(rig);
  }
  s.HeroSeen = true;
  s.LastHero = hero;
  // The depth map's focus follows the hero every frame, even while the rig stays still.
  if (s.ShadowRenderer) s.ShadowRenderer->focus = hero;
}

// Keeps the light's matrices from the depth pass so PrepareShadowMappingRender can build
// EyeToLight later in the same frame.
void ShadowBeforeRender(T_MainWindow& f, const glm::mat4& view, const glm::mat4& projection) {
  f.Shadows.LightModelView = view;
  f.Shadows.LightProjection = projection;
  if (f.Renderer) f.Renderer->SetPolygonOffset(true, kPolygonOffsetFactor, kPolygonOffsetUnits);
}

void ShadowAfterRender(T_MainWindow& f) {
  if (f.Renderer) f.Renderer->SetPolygonOffset(false);
}

void InitializeRender(T_MainWindow& f) {
  if (!ShadowsActive(f)) return;
  // Runs once: the depth map's compare texture is made by its own first pass.
  f.Shadows.Initialize->SetVisible(false);
}

void PrepareShadowMappingRender(T_MainWindow& f) {
  if (!ShadowsActive(f) || !f.Renderer) return;
  T_Shadows& s = f.Shadows;
  const glm::mat4& view = f.Renderer->ViewMatrix();
  // Eye space back to world space. An almost singular view matrix falls back to the identity
  // rather than being inverted.
  s.CameraInverse = std::abs(glm::determinant(view)) < kSingularDeterminant ? glm::mat4(1.0f) : glm::inverse(view);
  // Takes an eye-space point to world space, then to the light's view and clip space, then through
  // BiasMatrix to shadow-map coordinates in 0..1.
  s.EyeToLight = s.BiasMatrix * s.LightProjection * s.LightModelView * s.CameraInverse;
}

void GLSLShader1Apply(T_MainWindow& f, platform::ShaderProgram& shader) {
  const T_Shadows& s = f.Shadows;
  // The depth texture is bound only once the depth renderer exists; the matrix is set on every
  // apply.
  if (s.ShadowRenderer) shader.SetTexture("ShadowMap", SHADOW_MAP_UNIT, s.ShadowRenderer->DepthTexture());
  shader.SetMat4("EyeToLightMatrix", s.EyeToLight);
}
